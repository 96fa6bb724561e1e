// A second process that writes the study through its own backend:
//   study_writer <data folder> many   commits rows one after another for
//                                     ever, printing "ok <id>" after each
//                                     commit that succeeded;
//   study_writer <data folder> one <id>   commits one row and ends;
//   study_writer <data folder> hold   takes the study's lock, as a writer
//                                     does before its temporary file,
//                                     prints "vast" and holds it until
//                                     it is ended.
#include <cstdlib>
#include <QCoreApplication>

#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"
#include "platform/json/Json.h"

using namespace vamsu;
using namespace vamsu::app;

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 3) return 2;
  BackendServices services;
  services.files = &FileSystem::real();
  services.clock = &Clock::system();
  services.timers = &TimerSource::system();
  services.nudge = &DownloadNudge::processWide();
  services.dataFolder = QString::fromLocal8Bit(argv[1]);
  services.support = services.dataFolder;
  services.cloudAllowed = false;
  const std::string mode = argv[2];
  if (mode == "hold") {
    const std::shared_ptr<void> held = FileSystem::real().lockExclusive(services.dataFolder + "/.vamsu.json.lock");
    std::printf("vast\n");
    std::fflush(stdout);
    for (;;) ::pause();
  }
  // "rows N PREFIX": N commits of one row each, with the pool thread the
  // app uses, then exits; for writers racing each other.
  const bool rows = mode == "rows" && argc > 4;
  services.offThread = rows;
  const std::string payload(1500, 'x');

  std::shared_ptr<LocalBackend> backend;
  std::function<void(int)> next = [&](int n) {
    const std::string id = "rij-" + std::to_string(n);
    backend->insert("study_sessions", Json{{"id", id}, {"minutes", n}, {"notes", payload}})
        .listen([&, id, n](const Done*, std::exception_ptr error) {
          if (error) {
            std::printf("fout %s\n", id.c_str());
            std::fflush(stdout);
            QCoreApplication::exit(1);
            return;
          }
          std::printf("ok %s\n", id.c_str());
          std::fflush(stdout);
          next(n + 1);
        });
  };
  LocalBackend::open(services).listen([&](const std::shared_ptr<LocalBackend>* opened, std::exception_ptr) {
    if (!opened || (*opened)->readError()) {
      QCoreApplication::exit(1);
      return;
    }
    backend = *opened;
    if (rows) {
      const int count = std::atoi(argv[3]);
      const std::string prefix = argv[4];
      auto commit = std::make_shared<std::function<void(int)>>();
      *commit = [&, count, prefix, commit](int n) {
        if (n == count) {
          QCoreApplication::exit(0);
          return;
        }
        backend->insert("study_sessions", Json{{"id", prefix + "-" + std::to_string(n)}, {"minutes", n}})
            .listen([commit, n](const Done*, std::exception_ptr error) {
              if (error) {
                QCoreApplication::exit(1);
                return;
              }
              (*commit)(n + 1);
            });
      };
      (*commit)(0);
    } else if (mode == "many") {
      next(0);
    } else if (argc > 3) {
      backend->insert("study_sessions", Json{{"id", argv[3]}, {"minutes", 1}})
          .listen([](const Done*, std::exception_ptr error) { QCoreApplication::exit(error ? 1 : 0); });
    }
  });
  return QCoreApplication::exec();
}
