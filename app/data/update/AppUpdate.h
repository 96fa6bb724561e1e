#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "app/core/Future.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

class QNetworkAccessManager;

namespace vamsu::app {

class FileMemory;

// Where newer versions come from; only the computer's own feed is used on
// this platform.
enum class UpdateStore { AppStore, Play, Mac };

// A feed that names no valid version.
class UpdateFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Version texts and when to look and show.
namespace UpdateCheck {
inline constexpr std::chrono::seconds kEvery{86400};
// The parts of a valid version text ("1.10.2"), trimmed; none otherwise.
std::optional<std::vector<std::int64_t>> parts(const std::optional<QString>& text);
// Below, at or above 0 as a is older, equal or newer; none when either is
// no valid version. A missing part counts as 0.
std::optional<std::int64_t> compare(const std::optional<QString>& a, const std::optional<QString>& b);
bool isNewer(const std::optional<QString>& a, const std::optional<QString>& b);
bool due(std::optional<std::int64_t> lastMillis, std::int64_t nowMillis);
bool show(const std::optional<QString>& newest, const std::optional<QString>& dismissed,
          const std::optional<QString>& installed, bool inFocus);
}  // namespace UpdateCheck

// The version the computer's feed offers, trimmed; throws
// UpdateFormatError when the text holds none.
QString macVersion(const QByteArray& feed);

// Learns at most once a day whether a newer version is offered, keeps what
// it learned in the device setting "update" ({"op", "versie", "weg"}), and
// tells the update card whether to show. Every failure of a lookup leaves
// everything as it was, so the next check tries again; nothing of it is
// shown to the user.
class AppUpdate : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kLookupLimit{15};
  static constexpr const char* kFeedPath = "mac/versie.json";

  using Detect = std::function<Future<std::optional<UpdateStore>>()>;
  using OwnVersion = std::function<Future<std::optional<QString>>(UpdateStore)>;
  using Lookup = std::function<Future<std::optional<QString>>(UpdateStore)>;

  // `site` is the product site's root, ending in "/".
  AppUpdate(FileMemory& memory, Clock& clock, TimerSource& timers, QUrl site, QObject* parent = nullptr);
  ~AppUpdate() override;

  // Replacements for tests.
  void setDetect(Detect detect) { detect_ = std::move(detect); }
  void setOwnVersion(OwnVersion own) { ownVersion_ = std::move(own); }
  void setLookup(Lookup lookup) { lookup_ = std::move(lookup); }

  // Starts a check, or answers the one under way.
  Future<Done> check();
  bool visible(bool inFocus) const;
  // Hides the card for the newest version found; done once written.
  Future<Done> dismiss();
  void dispose();

  std::optional<UpdateStore> store() const { return store_; }
  const std::optional<QString>& newest() const { return newest_; }
  const std::optional<QString>& installed() const { return installed_; }
  // The page that offers the update.
  QString page(UpdateStore store) const;

  // The computer's feed: one GET of "mac/versie.json" under the site,
  // within 15 s; any status but 200 fails.
  Future<std::optional<QString>> lookupMac();

 signals:
  void changed();

 private:
  Future<Done> runCheck();
  void readSettings();
  Future<Done> writeSettings();
  void notify();

  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;
  QUrl site_;
  Detect detect_;
  OwnVersion ownVersion_;
  Lookup lookup_;
  std::unique_ptr<QNetworkAccessManager> network_;

  std::optional<UpdateStore> store_;
  std::optional<QString> installed_;
  std::optional<QString> newest_;
  std::optional<QString> dismissed_;
  std::optional<std::int64_t> lastLookup_;
  bool settingsRead_ = false;
  bool disposed_ = false;
  std::optional<Future<Done>> running_;
};

}  // namespace vamsu::app
