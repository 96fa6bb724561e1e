/*
 * Builds the app's root widget over a study folder and fake time, and follows the changes a test
 * makes with a run of the event loop, so their effects are in place when the call returns. The
 * start call creates the backend and the root, so it comes before mounting, reloading, look
 * changes and grabs. The folder's fake time serves the root as both clock and timers. Separately,
 * an event filter on the application records paints at and below one widget.
 */
#include "tests/support/ScreenHarness.h"

#include <QApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QWidget>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/setup/SetupStage.h"
#include "app/ui/theme/LookFade.h"

namespace vamsu::testing {

std::string ScreenSetup::name() const {
  const char* size = this->size == kPhoneSize ? "phone" : this->size == kDesktopSize ? "desktop" : "custom";
  const char* shade = look == app::Brightness::Light ? "light" : "dark";
  return std::string(size) + "_" + shade + "_" + language.toStdString();
}

// The look varies fastest and the language slowest: nl and fr give eight setups, beginning phone
// light nl, phone dark nl, desktop light nl.
std::vector<ScreenSetup> screenSetups(const QStringList& languages) {
  std::vector<ScreenSetup> setups;
  for (const QString& language : languages) {
    for (const QSize size : {kPhoneSize, kDesktopSize}) {
      for (const app::Brightness look : {app::Brightness::Light, app::Brightness::Dark}) {
        setups.push_back(ScreenSetup{size, look, language});
      }
    }
  }
  return setups;
}

namespace {

app::ThemeChoice choiceOf(app::Brightness look) {
  return look == app::Brightness::Dark ? app::ThemeChoice::Dark : app::ThemeChoice::Light;
}

}  // namespace

// Members initialise in declaration order, so setup_ has taken over the argument before languages_
// copies the language from it.
ScreenHarness::ScreenHarness(ScreenSetup setup)
    : memory([this] { return folder.dir.path(); }), setup_(std::move(setup)), languages_{setup_.language} {
  // The language the start routine would choose from the system's.
  EXPECT_TRUE(app::useAppLocale(setup_.language)) << setup_.language.toStdString();
}

ScreenHarness::~ScreenHarness() {
  // The root goes first, while the folder, sleep clock and memory it was given still exist.
  root_.reset();
  settle();
  // Dutch, as before any start.
  app::useAppLocale(QStringLiteral("nl"));
}

app::VamsuApp& ScreenHarness::start() {
  backend_ = folder.openBackend();
  app::RootServices services;
  services.clock = &folder.time;
  services.timers = &folder.time;
  services.sleep = &sleep;
  // Reads the member at each call, so a list replaced by setLanguage is seen without new services.
  services.languages = [this] { return languages_; };
  services.textScale = textScale;
  root_ = std::make_unique<app::VamsuApp>(
      backend_, memory, std::nullopt,
      std::make_unique<app::ThemeSetting>(choiceOf(setup_.look), std::nullopt, &memory), nullptr, services);
  root_->resize(setup_.size);
  root_->show();
  settle();
  return *root_;
}

app::AppStore& ScreenHarness::store() const { return root_->store(); }

QWidget* ScreenHarness::place() const {
  const auto* home = root_->findChild<app::Home*>();
  return home ? home->current() : nullptr;
}

void ScreenHarness::mountWidget(QWidget* page) {
  QWidget* at = place();
  EXPECT_EQ(page->parentWidget(), at) << "a page is built inside the place it goes";
  if (!at->layout()) {
    auto* layout = new QVBoxLayout(at);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  // The test's pages take the place of what the app shows there.
  if (!at->property("testPages").toBool()) {
    // The mark stays on the place itself: a second page mounted there leaves the first one
    // visible, while a different place has its own contents hidden.
    at->setProperty("testPages", true);
    for (int i = 0; i < at->layout()->count(); ++i) {
      if (QWidget* shown = at->layout()->itemAt(i)->widget()) shown->hide();
    }
  }
  at->layout()->addWidget(page);
  page->show();
  settle();
}

void ScreenHarness::settle() { spin(); }

void ScreenHarness::advance(std::chrono::milliseconds by) {
  folder.time.advance(by);
  settle();
}

void ScreenHarness::stall(std::chrono::milliseconds by) {
  folder.time.stall(by);
  settle();
}

void ScreenHarness::changeElsewhere(const Json& tables) {
  folder.write(tables);
  EXPECT_TRUE(finish(backend_->load()));
  // Queued announcements must reach the store before the clock moves, or its reload timer might
  // start too late for this advance.
  settle();
  advance(app::AppStore::kReloadDelay);
}

void ScreenHarness::setLook(app::Brightness look) {
  root_->look().choose(choiceOf(look));
  // The change cross-fades on the injected clock: let it end.
  advance(app::LookFade::kDuration);
}

void ScreenHarness::setLanguage(const QString& language) {
  // The new list must be in place before the event, which sendEvent delivers synchronously.
  languages_ = QStringList{language};
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &change);
  settle();
}

QImage ScreenHarness::grab() const { return root_->shotBoundary()->grab().toImage(); }

PaintCounter::PaintCounter(const QWidget* top) : top_(top) { qApp->installEventFilter(this); }

PaintCounter::~PaintCounter() { qApp->removeEventFilter(this); }

bool PaintCounter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && watched->isWidgetType()) {
    const auto* widget = static_cast<const QWidget*>(watched);
    // isAncestorOf is false for the widget itself, hence the separate comparison.
    if (widget == top_ || top_->isAncestorOf(widget)) {
      painted_.insert(widget);
      // A paint region is in the widget's own coordinates: a repaint at (0, 0) in a child placed
      // at (20, 30) counts at (20, 30).
      region_ += static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(top_, QPoint()));
    }
  }
  // False passes the event on, so the widget still paints.
  return false;
}

}  // namespace vamsu::testing
