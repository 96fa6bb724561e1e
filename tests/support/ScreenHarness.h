#pragma once

#include <QImage>
#include <QObject>
#include <QRegion>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/data/device/FileMemory.h"
#include "app/data/device/ThemeSetting.h"
#include "tests/support/FakeSleepClock.h"
#include "tests/support/StudyFolder.h"

class QWidget;

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::app {
class AppStore;
class VamsuApp;
}  // namespace vamsu::app

namespace vamsu::testing {

// The two window sizes every screen is looked at: a phone, and the first
// size of the desktop window.
inline constexpr QSize kPhoneSize{390, 844};
inline constexpr QSize kDesktopSize{1200, 800};

// One way to look at a screen.
struct ScreenSetup {
  QSize size = kPhoneSize;
  app::Brightness look = app::Brightness::Light;
  QString language = QStringLiteral("nl");

  // "phone_dark_nl": the name of a parameterised test.
  std::string name() const;
};

// How GoogleTest shows a setup in a test's name and failures.
inline void PrintTo(const ScreenSetup& setup, std::ostream* out) { *out << setup.name(); }

// Both sizes in both looks, in each of `languages`.
std::vector<ScreenSetup> screenSetups(const QStringList& languages = {QStringLiteral("nl")});

// Names parameterised screen tests after their setup:
//   INSTANTIATE_TEST_SUITE_P(All, MyScreen, ::testing::ValuesIn(screenSetups()), ScreenSetupName());
struct ScreenSetupName {
  std::string operator()(const ::testing::TestParamInfo<ScreenSetup>& info) const { return info.param.name(); }
};

// The app as its user sees it, headless: the real root (`VamsuApp`, with its
// theme, store, first screen and snack bars) over a study folder of its own,
// at the setup's size, look and language, on fake time (`FakeTime`: clock,
// timers and sleep move only when the test says so). Tests drive it with
// real input events (QTest) and look at widgets or at `grab()`.
//
//   ScreenHarness screen({kDesktopSize, app::Brightness::Dark, "fr"});
//   screen.study(Json{{"programs", {...}}, {"tasks", {...}}});
//   screen.start();
//   auto* page = screen.mount(new MyPage(screen.place()));
//   QTest::keyClicks(page->field(), "Wiskunde");
//   screen.changeElsewhere(...);
class ScreenHarness {
 public:
  explicit ScreenHarness(ScreenSetup setup = {});
  ~ScreenHarness();

  ScreenHarness(const ScreenHarness&) = delete;
  ScreenHarness& operator=(const ScreenHarness&) = delete;

  const ScreenSetup& setup() const { return setup_; }

  // The study the app finds when it starts: its tables as the study file
  // holds them.
  void study(const Json& tables) { folder.write(tables); }
  // Opens the study, shows the root and lets the first load finish.
  app::VamsuApp& start();

  app::VamsuApp& root() const { return *root_; }
  app::AppStore& store() const;
  // What the first screen shows now: the place of the app's screens once
  // the study has a programme, else the setup's place, the load error view
  // or the loading page.
  QWidget* place() const;
  // Puts a page the test built (a child of `place()`) where the app's
  // screens go, filling it, and shows it.
  template <typename Page>
  Page* mount(Page* page) {
    mountWidget(page);
    return page;
  }

  // Lets posted steps, signals, row reads and paints run; no clock moves.
  void settle();
  // Moves the clock, firing the timers due on the way, then settles.
  void advance(std::chrono::milliseconds by);
  // The UI thread is held up for `by`: the clock moves on, and what fell
  // due meanwhile fires late, at the end (a late frame), then settles.
  void stall(std::chrono::milliseconds by);
  // Another device changes the study: the file is rewritten, the backend
  // reads it (announcing every table, as its watch does), and the store's
  // delayed reload runs.
  void changeElsewhere(const Json& tables);

  // Switches the look as the user does in the settings (and lets its
  // cross-fade end), and the language as the system does (the page tree is
  // then built anew).
  void setLook(app::Brightness look);
  void setLanguage(const QString& language);

  // What the window shows.
  QImage grab() const;

  StudyFolder folder;
  FakeSleepClock sleep;
  app::FileMemory memory;
  // The desktop's text scale the app follows, set before `start`; none: 1.
  platform::TextScale* textScale = nullptr;

 private:
  void mountWidget(QWidget* page);

  ScreenSetup setup_;
  QStringList languages_;
  std::shared_ptr<app::LocalBackend> backend_;
  std::unique_ptr<app::VamsuApp> root_;
};

// Counts paint events below a widget, to show that a change repaints only
// what it changed (a ticking clock repaints the clock alone).
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(const QWidget* top);
  ~PaintCounter() override;

  // The widgets that painted since the last `reset`, and the region they
  // painted in the top widget's coordinates.
  const QSet<const QWidget*>& painted() const { return painted_; }
  const QRegion& region() const { return region_; }
  void reset() {
    painted_.clear();
    region_ = QRegion();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  const QWidget* top_;
  QSet<const QWidget*> painted_;
  QRegion region_;
};

}  // namespace vamsu::testing
