#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include "data/device/ThemeSetting.h"

namespace vamsu::app {

class MenuBarLook;
class PhoneFrame;

// The system's preferred languages, most wanted first.
QStringList systemLanguages();

// The system's own look, read from the application palette.
Brightness platformBrightness();

// The root of App inside the host's content view. It owns the screenshot
// boundary (the one widget a screenshot run renders) and the appearance
// setting, puts the theme of the look in effect on everything inside it, and
// rebuilds the page tree when the system's preferred language changes.
class VamsuApp : public QWidget {
  Q_OBJECT

 public:
  explicit VamsuApp(std::unique_ptr<ThemeSetting> look, QWidget* parent = nullptr,
                    std::function<QStringList()> languages = systemLanguages);
  ~VamsuApp() override;

  QWidget* shotBoundary() const { return boundary_; }
  PhoneFrame* frame() const { return frame_; }
  ThemeSetting& look() const { return *look_; }
  // The language the page tree was built in.
  QString pageLanguage() const { return pageLanguage_; }

  // Starts telling the executable the look in effect (not in screenshot
  // runs, which have no menu bar).
  void attachMenuBar();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyTheme();
  void followLanguage();
  void buildPage();

  std::unique_ptr<ThemeSetting> look_;
  std::function<QStringList()> languages_;
  QWidget* boundary_;
  PhoneFrame* frame_ = nullptr;
  QString pageLanguage_;
  MenuBarLook* menuBar_ = nullptr;
};

}  // namespace vamsu::app
