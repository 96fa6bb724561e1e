#include "app/AppEntry.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

#include "app/ui/root/OpenFailedApp.h"
#include "app/core/RunModes.h"
#include "app/ui/root/Screenshot.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/study/LocalBackend.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/theme/AppFonts.h"
#include "app/ui/theme/SystemType.h"

#include <utility>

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
  QPointer<QWidget> content(contentView);
  const auto start = [content] {
    if (content) startApp(content);
  };
  if (contentView->isVisible()) {
    new AfterFirstFrame(contentView, start);
  } else {
    start();
  }
}

Future<Done> startApp(QWidget* contentView, StartServices services) {
  QPointer<QWidget> content(contentView);
  FileMemory& memory = deviceMemory();
  auto look = std::make_shared<std::unique_ptr<ThemeSetting>>(ThemeSetting::load(memory, startTheme()));

  Future<std::shared_ptr<LocalBackend>> opening;
  try {
    opening = services.openBackend ? services.openBackend()
                                   : LocalBackend::open(BackendServices::standard());
  } catch (...) {
    opening = Future<std::shared_ptr<LocalBackend>>::failed(std::current_exception());
  }

  Future<Done> started;
  opening.listen([content, &memory, look, services, started](const std::shared_ptr<LocalBackend>* backend,
                                                             std::exception_ptr) {
    if (!content) {
      started.complete(Done{});
      return;
    }
    if (!backend || !*backend) {
      auto* app = new OpenFailedApp([content, services] { return startApp(content, services); },
                                    std::move(*look), content, services.root.languages,
                                    *services.root.clock, *services.root.timers);
      runAs(content, app);
      // A screenshot run pictures the stand-by app too, or it never ends.
      if (auto path = shotPath()) {
        shoot(app->shotBoundary(), *services.root.timers, shotWait(), shotScale(),
              [path = *path](const QByteArray& png) { saveShot(path, png); });
      }
      started.complete(Done{});
      return;
    }
    Zuvezi::lastTap([content, &memory, look, services, started, backend = *backend](std::optional<ZuveziTap> tap) {
      if (content) {
        auto* app = new VamsuApp(backend, memory, std::move(tap), std::move(*look), content, services.root);
        runAs(content, app);
      }
      started.complete(Done{});
    });
  });
  return started;
}

}  // namespace vamsu::app
