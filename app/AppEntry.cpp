#include "app/AppEntry.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QPointer>
#include <QVBoxLayout>

#include <utility>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/paint/LogoPainter.h"
#include "app/ui/root/OpenFailedApp.h"
#include "app/ui/root/Screenshot.h"
#include "app/ui/root/SystemTextScale.h"
#include "app/ui/theme/AppFonts.h"
#include "app/ui/theme/SystemType.h"
#include "platform/textscale/RunTextScale.h"

namespace vamsu::app {
namespace {

// Puts a new app in the content view in place of the one that ran there.
void runAs(QWidget* contentView, AppContainer* app) {
  auto* layout = contentView->layout();
  if (!layout) {
    layout = new QVBoxLayout(contentView);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  for (auto* old : contentView->findChildren<AppContainer*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (old == app) continue;
    // The old app's retry button may be what runs this start.
    old->hide();
    layout->removeWidget(old);
    old->setParent(nullptr);
    old->deleteLater();
  }
  layout->addWidget(app);
  app->show();
}

// Runs `next` once the content view has drawn its first frame, so that
// reading a large study never holds the window's first frame back; at the
// latest after a second, for a window that is not drawn (on another
// desktop, say).
class AfterFirstFrame : public QObject {
 public:
  static constexpr std::chrono::seconds kLatest{1};

  AfterFirstFrame(QWidget* view, std::function<void()> next) : QObject(view), next_(std::move(next)) {
    view->installEventFilter(this);
    latest_ = TimerSource::system().start(kLatest, [this] { go(); });
  }
  ~AfterFirstFrame() override { TimerSource::system().cancel(latest_); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // After the frame, not inside it.
    if (event->type() == QEvent::Paint && next_) {
      QMetaObject::invokeMethod(this, [this] { go(); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  void go() {
    if (!next_) return;
    std::exchange(next_, nullptr)();
    deleteLater();
  }

  std::function<void()> next_;
  TimerId latest_ = 0;
};

}  // namespace

void chooseStartLanguage() { useAppLocale(appLocaleFor(systemLanguages())); }

AppContainer* runningApp(QWidget* contentView) {
  return contentView->findChild<AppContainer*>(QString(), Qt::FindDirectChildrenOnly);
}

void runApp(QWidget* contentView) {
  // Before anything is built: every text is chosen in the language of the
  // moment it is made, and every style names the app's own faces.
  loadAppFonts();
  // A control styled before it has a parent keeps the font it was polished
  // with, the application's: that must be the app's face as well.
  QFont face = QApplication::font();
  face.setFamily(QString::fromLatin1(SystemType::kTextFace));
  QApplication::setFont(face);
  chooseStartLanguage();
  // The desktop's text scale is asked for now at the latest (the
  // executable asks before it makes the window, whose menus take it), so
  // that its answer is in when the first page is built, while the window
  // draws its first frame and the study is read.
  StartServices services;
  services.root.textScale = pagesTextScale();
  auto start = bound(contentView, [contentView, services] { startApp(contentView, services); });
  if (contentView->isVisible()) {
    new AfterFirstFrame(contentView, start);
  } else {
    start();
  }
}

Future<Done> startApp(QWidget* contentView, StartServices services) {
  FileMemory& memory = deviceMemory();
  auto look = std::make_shared<std::unique_ptr<ThemeSetting>>(ThemeSetting::load(memory, startTheme()));

  Future<std::shared_ptr<LocalBackend>> opening;
  try {
    opening = services.openBackend ? services.openBackend()
                                   : LocalBackend::open(BackendServices::standard());
  } catch (...) {
    opening = Future<std::shared_ptr<LocalBackend>>::failed(std::current_exception());
  }

  // The start settles whether or not the content view is still there; the
  // app is built only in one that is.
  Future<Done> started;
  auto failedApp = bound(contentView, [contentView, look, services] {
    auto* app = new OpenFailedApp([contentView, services] { return startApp(contentView, services); },
                                  std::move(*look), contentView, services.root.languages, *services.root.clock,
                                  *services.root.timers);
    app->followTextScale(services.root.textScale);
    runAs(contentView, app);
    // A screenshot run pictures the stand-by app too, or it never ends.
    if (auto path = shotPath()) {
      shoot(app->shotBoundary(), *services.root.timers, shotWait(), shotScale(),
            [path = *path](const QByteArray& png) { saveShot(path, png); });
    }
  });
  auto app = bound(contentView, [contentView, &memory, look, services](std::shared_ptr<LocalBackend> backend,
                                                                       std::optional<ZuveziTap> tap) {
    runAs(contentView, new VamsuApp(backend, memory, std::move(tap), std::move(*look), contentView, services.root));
  });
  opening.listen([failedApp, app, started](const std::shared_ptr<LocalBackend>* backend,
                                           std::exception_ptr) mutable {
    if (!backend || !*backend) {
      failedApp();
      started.complete(Done{});
      return;
    }
    Zuvezi::lastTap([app, started, backend = *backend](std::optional<ZuveziTap> tap) mutable {
      app(backend, std::move(tap));
      started.complete(Done{});
    });
  });
  return started;
}

platform::TextScale* pagesTextScale() {
  static QPointer<platform::RunTextScale> one;
  if (!one) one = new platform::RunTextScale(startTextScale(), systemTextScale(), qApp);
  return one;
}

QIcon appIcon() {
  QIcon icon;
  // The sizes task bars and switchers take; a window carries each of them
  // in its icon property, so the largest installed ones stay out.
  for (const int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(QPixmap::fromImage(appIconImage(size)));
  return icon;
}

}  // namespace vamsu::app
