/*
 * Ties a study kept in a cloud folder to the device that last took it over. A host reached over a
 * method channel gives the folder and keeps one source record, and a second record lies as a file
 * in that folder; reading compares the two by time, and saving writes to the host first and the
 * file after it. Storage over the folder is shared while somebody holds it. Kept copies and the
 * marker go to the separate support folder, so they do not depend on the cloud folder.
 */
#include "app/data/study/CloudStudy.h"

#include <cmath>

#include "app/core/RunModes.h"
#include "platform/channels/ChannelNames.h"
#include "platform/channels/MethodChannel.h"
#include "app/data/AppError.h"
#include "app/data/study/FileStorage.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "platform/files/FileSystem.h"
#include "platform/json/SmallJson.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

// Holds its CloudStudy strongly, while CloudStudy remembers the storage only weakly: the study
// lives as long as its storage does, and the two form no ownership cycle.
class CloudFileStorage final : public FileStorage {
 public:
  // The base is initialised before `cloud_`, so `cloud->container()` is read before the pointer is
  // moved from. `nudge` is captured by reference and must outlive the storage.
  CloudFileStorage(std::shared_ptr<CloudStudy> cloud, FileSystem& files, Clock& clock,
                   DownloadNudge& nudge, bool offThread)
      : FileStorage(cloud->container(), files, clock,
                    Options{true, [&nudge](const QString& path) { nudge(path); },
                            QStringLiteral("De cloudmap"), true, offThread}),
        cloud_(std::move(cloud)) {}

  CloudStudy* cloud() const override { return cloud_.get(); }

 private:
  std::shared_ptr<CloudStudy> cloud_;
};

namespace {

class ChannelCloudHost final : public CloudHost {
 public:
  Future<std::optional<QString>> container() override {
    Future<std::optional<QString>> answer;
    // Answered before a channel is made, so a test run gets its result at once.
    if (underTest()) {
      answer.complete(std::nullopt);
      return answer;
    }
    MethodChannel(channels::kLiveFocus).invokeMethod("container", Json(), [answer](const MethodResult& r) {
      // A refusing host, a missing handler and an empty answer all mean:
      // no cloud.
      if (r.ok() && r.value().is_string() && !r.value().get<std::string>().empty()) {
        answer.complete(QString::fromStdString(r.value().get<std::string>()));
      } else {
        answer.complete(std::nullopt);
      }
    });
    return answer;
  }

  Future<std::optional<std::string>> readSource() override {
    Future<std::optional<std::string>> answer;
    if (underTest()) {
      answer.complete(std::nullopt);
      return answer;
    }
    MethodChannel(channels::kLiveFocus).invokeMethod("bronLees", Json(), [answer](const MethodResult& r) {
      // Only an error reply fails the future. Any other reply without a string under "tekst"
      // counts as no record, which lets `source` go on to the file.
      if (r.isError()) {
        answer.fail(std::make_exception_ptr(std::runtime_error("The source record could not be read: " +
                                                               r.error().message)));
        return;
      }
      if (r.ok() && r.value().is_object()) {
        const auto text = r.value().find("tekst");
        if (text != r.value().end() && text->is_string()) {
          answer.complete(text->get<std::string>());
          return;
        }
      }
      answer.complete(std::nullopt);
    });
    return answer;
  }

  Future<Done> saveSource(const std::string& text) override {
    Future<Done> answer;
    if (underTest()) {
      answer.complete(Done{});
      return answer;
    }
    // The reply is dropped, so a refused save still completes the future and the caller goes on to
    // write the file.
    MethodChannel(channels::kLiveFocus)
        .invokeMethod("bronBewaar", Json{{"tekst", text}},
                      [answer](const MethodResult&) { answer.complete(Done{}); });
    return answer;
  }
};

QString join(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

}  // namespace

std::shared_ptr<CloudHost> channelCloudHost() { return std::make_shared<ChannelCloudHost>(); }

CloudStudy::CloudStudy(QString container, QString support, std::shared_ptr<CloudHost> host,
                       FileSystem& files, Clock& clock, DownloadNudge& nudge, bool offThread)
    : container_(std::move(container)),
      support_(std::move(support)),
      host_(std::move(host)),
      files_(files),
      clock_(clock),
      nudge_(nudge),
      offThread_(offThread) {}

std::shared_ptr<VamsuStorage> CloudStudy::storage() {
  if (auto made = storage_.lock()) return made;
  // `shared_from_this` needs this object to be owned by a shared_ptr already; one made on the
  // stack would throw here.
  auto made = std::make_shared<CloudFileStorage>(shared_from_this(), files_, clock_, nudge_, offThread_);
  storage_ = made;
  return made;
}

std::optional<StudySource> CloudStudy::sourceOf(const std::string& text) {
  const std::optional<Json> parsed = parseSmallJson(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const Json& record = *parsed;
  const auto device = record.find("toestel");
  const auto at = record.find("op");
  // Both fields must be present and of the right type; a half-filled record counts as none rather
  // than getting a default time that would enter the comparison.
  if (device == record.end() || !device->is_string() || at == record.end() || !at->is_number()) {
    return std::nullopt;
  }
  StudySource source;
  source.device = QString::fromStdString(device->get<std::string>());
  // A time written with a fraction is cut toward zero: 1500.9 gives 1500.
  source.at = at->is_number_float() ? static_cast<std::int64_t>(std::trunc(at->get<double>()))
                                    : at->get<std::int64_t>();
  return source;
}

std::string CloudStudy::sourceText(const QString& device, std::int64_t millis) {
  Json record = Json::object();
  record["toestel"] = device.toStdString();
  record["op"] = millis;
  return encodeJson(record);
}

Future<std::optional<StudySource>> CloudStudy::source() {
  auto self = shared_from_this();
  return host_->readSource().then([self](const std::optional<std::string>& hostText) {
    const std::optional<StudySource> fromHost = hostText ? sourceOf(*hostText) : std::nullopt;
    std::optional<StudySource> fromFile;
    const QString file = join(self->container_, QString::fromLatin1(kSourceFile));
    // The status is asked first so that a missing file means no record, while a failing read still
    // throws out of the continuation.
    if (self->files_.status(file)) fromFile = sourceOf(self->files_.read(file, FileSystem::kMaxRecordBytes));
    if (!fromHost) return fromFile;
    if (!fromFile) return fromHost;
    return fromFile->at > fromHost->at ? fromFile : fromHost;
  });
}

Future<Done> CloudStudy::setSource(const QString& device, std::int64_t micros) {
  auto self = shared_from_this();
  // Rounds down on both sides of zero, where plain division would round negatives up: 1999 gives
  // 1, -1 gives -1, -1000 gives -1 and -1001 gives -2.
  const std::string text = sourceText(device, micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000));
  return host_->saveSource(text).settled().then([self, text](const Done&) {
    const QString file = join(self->container_, QString::fromLatin1(kSourceFile));
    self->files_.replace(file, text, FileSystem::processTemporary(file));
    return Done{};
  });
}

QString CloudStudy::keepCopy(const QString& name, const std::string& text) {
  // Checked before the name is joined to a folder: a slash or ".." could lead the write out of the
  // kept folder.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QChar(u'\0'))) {
    throw AppError(errors::pathOutside());
  }
  const QString folder = join(support_, QString::fromUtf8(kKeptFolder));
  files_.makeFolders(folder);
  const QString path =
      freePath(folder, name, [this](const QString& p) { return files_.status(p).has_value(); });
  // When `withoutSecret` gives no text, the raw text goes through `scrubSecrets` instead, so a
  // copy is written in either case.
  const std::optional<std::string> clean = withoutSecret(text);
  files_.writeFlushed(path, clean ? *clean : scrubSecrets(text));
  return path;
}

// The marker's presence is the whole signal, so its content is empty. Turning it off when there is
// none does nothing.
void CloudStudy::remember(bool on) {
  const QString marker = join(support_, QString::fromLatin1(kMarker));
  if (on) {
    files_.makeFolders(support_);
    files_.writeFlushed(marker, std::string_view());
  } else if (files_.status(marker)) {
    files_.remove(marker);
  }
}

}  // namespace vamsu::app
