#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app/data/device/ThemeSetting.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::app {

class LookFade;
class PhoneFrame;
class StartLogo;

// The system's preferred languages, most wanted first.
QStringList systemLanguages();

// The system's own look, read from the application palette. Nothing in the
// process forces that palette: the executable puts a look it forces on its
// own window, so the system's look stays readable here.
Brightness platformBrightness();

// What every app that runs in the host's content view has: the screenshot
// boundary (the one widget a screenshot run renders) around everything, the
// appearance setting made current and its theme put on everything inside
// (a change of look cross-fades over 200 ms), the text scale (the run's
// fixed one, else the desktop's, followed while the app runs), and the page
// tree, built anew when the system's preferred language changes, with
// the toolkit's own texts in the same language. Subclasses say what the
// page is.
class AppContainer : public QWidget {
  Q_OBJECT

 public:
  ~AppContainer() override;

  QWidget* shotBoundary() const { return boundary_; }
  PhoneFrame* frame() const { return frame_; }
  ThemeSetting& look() const { return *look_; }
  // The language the page tree was built in.
  QString pageLanguage() const { return pageLanguage_; }
  // The fade from the old look to the new one, laid over the boundary.
  LookFade* lookFade() const { return fade_; }
  // Follows the desktop's text scale (none: 1) unless the run fixes one
  // (VAMSU_LETTER): when it changes, every open page is laid out again
  // where it stands.
  void followTextScale(platform::TextScale* desktop);
  // The text scale everything inside takes; none: 1.
  std::optional<double> textScale() const { return textScale_; }

 protected:
  AppContainer(std::unique_ptr<ThemeSetting> look, QWidget* parent,
               std::function<QStringList()> languages, Clock& clock, TimerSource& timers);

  // The page, made in the current language as a child of `parent`, which
  // is already inside the themed tree; called by `buildPage`.
  virtual QWidget* makePage(QWidget* parent) = 0;
  // Builds the page tree; subclasses call it once they are ready.
  void buildPage();
  // Drops the page tree (first step of a subclass's tear-down).
  void dropPage();

  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyTheme();
  void applyTextScale();
  void followLanguage();

  std::unique_ptr<ThemeSetting> look_;
  std::function<QStringList()> languages_;
  QWidget* boundary_;
  LookFade* fade_ = nullptr;
  std::optional<Brightness> shown_;
  QPointer<platform::TextScale> desktopScale_;
  std::optional<double> textScale_;
  StartLogo* logo_ = nullptr;
  PhoneFrame* frame_ = nullptr;
  QString pageLanguage_;
};

}  // namespace vamsu::app
