// A small app process for the restart test: opens the study in VAMSU_DATA
// through the real backend and store, starts a focus session on the course
// given as the argument (no focus screen is needed for that) and then keeps
// running, ticking and beating, until it is killed. It prints "gestart"
// once the start has gone through the store.
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <memory>

#include "platform/json/Json.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/LocalBackend.h"

using namespace vamsu;
using namespace vamsu::app;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 2) return 2;
  const QString course = QString::fromLocal8Bit(argv[1]);
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<AppStore> store;
  LocalBackend::open(BackendServices::standard())
      .listen([&](const std::shared_ptr<LocalBackend>* opened, std::exception_ptr) {
        if (!opened || !*opened || (*opened)->readError()) {
          std::fprintf(stderr, "the study cannot be opened\n");
          QCoreApplication::exit(1);
          return;
        }
        backend = *opened;
        store = std::make_unique<AppStore>(*backend, deviceMemory());
        store->loadAll().listen([&, course](const Done*, std::exception_ptr error) {
          if (error || !store->loaded()) {
            std::fprintf(stderr, "the study did not load\n");
            QCoreApplication::exit(1);
            return;
          }
          store->focus().startFocus(course).listen([&](const Done*, std::exception_ptr failed) {
            if (failed || !store->focus().ownSession()) {
              std::fprintf(stderr, "no session started\n");
              QCoreApplication::exit(1);
              return;
            }
            std::printf("gestart %s\n", store->focus().ownSession()->id.toUtf8().constData());
            std::fflush(stdout);
          });
        });
      });
  return QCoreApplication::exec();
}
