// A second process that writes the study through its own backend:
//   study_writer <data folder> many   commits rows one after another for
//                                     ever, printing "ok <id>" after each
//                                     commit that succeeded;
//   study_writer <data folder> one <id>   commits one row and ends; with
//                                     STUDY_WRITER_COUNTS set it prints
//                                     "gelezen R tijdelijk T" first: the
//                                     reads of the study and the temporaries
//                                     written for that one commit;
//   study_writer <data folder> hold   takes the study's lock, as a writer
//                                     does before its temporary file,
//                                     prints "vast" and holds it until
//                                     it is ended.
#include <cstdlib>
#include <QCoreApplication>
#include <QFileInfo>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

#include <unistd.h>

#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "platform/files/FileSystem.h"
#include "platform/time/Clock.h"
#include "platform/json/Json.h"
#include "tests/support/ForwardingFiles.h"

using namespace vamsu;
using namespace vamsu::app;

namespace {

// The machine's files, counting what a commit costs: each read of the study
// is a try of its own, each temporary a whole study written.
class CountingFiles final : public testing::ForwardingFiles {
 public:
  std::atomic<int> reads{0};
  std::atomic<int> temporaries{0};

  std::string read(const QString& path, std::int64_t limit) override {
    reads += isStudy(path);
    return ForwardingFiles::read(path, limit);
  }
  void readInPieces(const QString& path, std::int64_t limit, const std::function<void(const ReadSome&)>& reader) override {
    reads += isStudy(path);
    ForwardingFiles::readInPieces(path, limit, reader);
  }
  void readInto(const QString& path, FileBytes& bytes) override {
    reads += isStudy(path);
    ForwardingFiles::readInto(path, bytes);
  }
  void writeFlushed(const QString& path, std::string_view bytes) override {
    temporaries += isTemporary(path);
    ForwardingFiles::writeFlushed(path, bytes);
  }
  void writeFlushedInPieces(const QString& path, const Pieces& pieces) override {
    temporaries += isTemporary(path);
    ForwardingFiles::writeFlushedInPieces(path, pieces);
  }

 private:
  static bool isStudy(const QString& path) { return QFileInfo(path).fileName() == QLatin1String("vamsu.json"); }
  static bool isTemporary(const QString& path) {
    return FileSystem::isTemporaryOf(QFileInfo(path).fileName(), QStringLiteral("vamsu.json"));
  }
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc < 3) return 2;
  CountingFiles files;
  BackendServices services;
  services.files = &files;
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
      files.reads = 0;
      files.temporaries = 0;
      backend->insert("study_sessions", Json{{"id", argv[3]}, {"minutes", 1}})
          .listen([&files](const Done*, std::exception_ptr error) {
            if (std::getenv("STUDY_WRITER_COUNTS")) {
              std::printf("gelezen %d tijdelijk %d\n", files.reads.load(), files.temporaries.load());
              std::fflush(stdout);
            }
            QCoreApplication::exit(error ? 1 : 0);
          });
    }
  });
  return QCoreApplication::exec();
}
