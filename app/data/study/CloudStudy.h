#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/core/Future.h"
#include "app/data/study/VamsuStorage.h"

namespace vamsu {
class Clock;
class FileSystem;
}  // namespace vamsu

namespace vamsu::app {

class DownloadNudge;
class FileStorage;

// What App asks of the executable for the cloud study, over
// "vamsu/live_focus".
class CloudHost {
 public:
  virtual ~CloudHost() = default;
  // The study folder in the cloud folder; none when there is no cloud.
  virtual Future<std::optional<QString>> container() = 0;
  // The text of the source record; none when there is none. Fails when the
  // record store could not be read.
  virtual Future<std::optional<std::string>> readSource() = 0;
  // Saves the source record's text; the outcome is not looked at.
  virtual Future<Done> saveSource(const std::string& text) = 0;
};

// The executable's channel; under the test marker there is no cloud and
// nothing is sent.
std::shared_ptr<CloudHost> channelCloudHost();

// Which device last replaced the shared study by joining, and when (in
// milliseconds since 1970).
struct StudySource {
  std::int64_t at = 0;
  QString device;
  bool operator==(const StudySource&) const = default;
};

// The cloud study: its folder, the source record, the kept copies and the
// marker that the study lives in the cloud folder.
class CloudStudy : public std::enable_shared_from_this<CloudStudy> {
 public:
  static constexpr const char* kSourceFile = "bron.json";
  static constexpr const char* kMarker = "icloud-studie";
  static constexpr const char* kKeptFolder = "Reservekopieën";

  // `offThread`: the storage reads, parses, encodes, writes and keeps its
  // backups on a pool thread, as the app runs it.
  CloudStudy(QString container, QString support, std::shared_ptr<CloudHost> host,
             FileSystem& files, Clock& clock, DownloadNudge& nudge, bool offThread = false);

  const QString& container() const { return container_; }
  const QString& support() const { return support_; }

  // The storage over the study folder, made on first use.
  std::shared_ptr<VamsuStorage> storage();

  // The newer of the host's record and "bron.json" (the host's on a tie);
  // none when neither holds one. Fails when either could not be read, so
  // that a failed read is never taken for "no record".
  Future<std::optional<StudySource>> source();
  Future<Done> setSource(const QString& device, std::int64_t micros);

  // Writes a kept copy of the study, without its secret, to the first free
  // name in "Reservekopieën"; answers its path. The name must be a plain
  // file name.
  QString keepCopy(const QString& name, const std::string& text);
  // The marker file that the study lives in the cloud folder.
  void remember(bool on);

  static std::optional<StudySource> sourceOf(const std::string& text);
  static std::string sourceText(const QString& device, std::int64_t millis);

 private:
  QString container_;
  QString support_;
  std::shared_ptr<CloudHost> host_;
  FileSystem& files_;
  Clock& clock_;
  DownloadNudge& nudge_;
  bool offThread_ = false;
  std::weak_ptr<VamsuStorage> storage_;
};

// The storage of the cloud study folder: it checks for a study on its way
// and keeps daily backups.
class CloudFileStorage;

}  // namespace vamsu::app
