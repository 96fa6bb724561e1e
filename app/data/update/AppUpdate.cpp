/*
 * Finds out whether a newer app version is offered and decides if the update card may show. A
 * check runs as a chain of futures: detect the store, read the installed version, load the stored
 * settings once, and, when a day has passed since the last successful lookup, ask the store and
 * write the answer back. The version rules in UpdateCheck are free functions without state, and
 * changed() tells listeners when the object's state may have moved.
 */
#include "app/data/update/AppUpdate.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>

#include "app/core/AppDevice.h"
#include "app/data/device/FileMemory.h"
#include "platform/json/Json.h"
#include "platform/json/JsonMillis.h"

namespace vamsu::app {

namespace UpdateCheck {

// A missing text is treated as an empty one, which the pattern refuses. "1.10.2" gives {1, 10, 2}.
std::optional<std::vector<std::int64_t>> parts(const std::optional<QString>& text) {
  // ASCII digits only: one to nine per part, so a part always fits.
  static const QRegularExpression valid(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
  const QString trimmed = text.value_or(QString()).trimmed();
  if (!valid.match(trimmed).hasMatch()) return std::nullopt;
  std::vector<std::int64_t> out;
  for (const QString& part : trimmed.split(QLatin1Char('.'))) out.push_back(part.toLongLong());
  return out;
}

std::optional<std::int64_t> compare(const std::optional<QString>& a, const std::optional<QString>& b) {
  const auto pa = parts(a);
  const auto pb = parts(b);
  if (!pa || !pb) return std::nullopt;
  // Parts are compared as numbers from the left: "1.10" against "1.9" gives 10 - 9 = 1, and "1.2"
  // equals "1.2.0". Nine digits per part keep the difference well inside 64 bits.
  for (std::size_t i = 0; i < std::max(pa->size(), pb->size()); ++i) {
    const std::int64_t x = i < pa->size() ? (*pa)[i] : 0;
    const std::int64_t y = i < pb->size() ? (*pb)[i] : 0;
    if (x != y) return x - y;
  }
  return 0;
}

// A version that cannot be read compares as equal here, so it never counts as newer.
bool isNewer(const std::optional<QString>& a, const std::optional<QString>& b) { return compare(a, b).value_or(0) > 0; }

bool due(std::optional<std::int64_t> lastMillis, std::int64_t nowMillis) {
  // A clock set back before the last lookup makes a check due at once; otherwise the stored time
  // could block lookups until the clock caught up.
  if (!lastMillis || nowMillis < *lastMillis) return true;
  return nowMillis - *lastMillis >= std::chrono::milliseconds(kEvery).count();
}

bool show(const std::optional<QString>& newest, const std::optional<QString>& dismissed,
          const std::optional<QString>& installed, bool inFocus) {
  if (inFocus || !isNewer(newest, installed)) return false;
  // With nothing dismissed there is no comparison and the card shows. After dismissing 1.4, 1.4
  // stays hidden and 1.5 shows again.
  const auto against = compare(newest, dismissed);
  return !against || *against > 0;
}

}  // namespace UpdateCheck

QString macVersion(const QByteArray& feed) {
  try {
    const Json map = Json::parse(feed.toStdString());
    const auto it = map.is_object() ? map.find("versie") : map.end();
    if (map.is_object() && it != map.end() && it->is_string()) {
      const QString text = QString::fromStdString(it->get<std::string>());
      if (UpdateCheck::parts(text)) return text.trimmed();
    }
  } catch (const Json::exception&) {
  }
  throw UpdateFormatError("geen versie");
}

AppUpdate::AppUpdate(FileMemory& memory, Clock& clock, TimerSource& timers, QUrl site, QObject* parent)
    : QObject(parent), memory_(memory), clock_(clock), timers_(timers), site_(std::move(site)) {
  detect_ = [] {
    return AppDevice::info().then([](const std::optional<DeviceFacts>& facts) -> std::optional<UpdateStore> {
      if (!facts) return std::nullopt;
      return UpdateStore::Mac;
    });
  };
  ownVersion_ = [](UpdateStore store) {
    return AppDevice::info().then([store](const std::optional<DeviceFacts>& facts) -> std::optional<QString> {
      if (!facts) return std::nullopt;
      return store == UpdateStore::Play ? facts->build : facts->version;
    });
  };
  lookup_ = [this](UpdateStore store) -> Future<std::optional<QString>> {
    switch (store) {
      case UpdateStore::Mac: return lookupMac();
      case UpdateStore::Play: return AppDevice::playUpdate();
      case UpdateStore::AppStore: break;
    }
    // No phone store's lookup is configured on this platform.
    return Future<std::optional<QString>>::failedWith(std::runtime_error("App Store: not configured"));
  };
}

AppUpdate::~AppUpdate() = default;

void AppUpdate::notify() {
  if (!disposed_) emit changed();
}

// Silences changed() and stops a check at its start or right after detection; a check past that
// point still runs on and stores its answer.
void AppUpdate::dispose() { disposed_ = true; }

QString AppUpdate::page(UpdateStore store) const {
  // Only the computer's page exists here; the phone stores' pages belong
  // to their builds.
  (void)store;
  return site_.resolved(QUrl(QStringLiteral("mac/"))).toString();
}

bool AppUpdate::visible(bool inFocus) const {
  return store_.has_value() && UpdateCheck::show(newest_, dismissed_, installed_, inFocus);
}

Future<Done> AppUpdate::check() {
  if (running_) return *running_;
  // A failed step ends as a normal Done, so callers of check() don't see lookup errors.
  Future<Done> run = runCheck().recover(this, [](std::exception_ptr) { return Done{}; });
  // Set before listening, so that the reset comes after this assignment even if the run has
  // already finished.
  running_ = run;
  run.listen(this, [this](const Done*, std::exception_ptr) { running_.reset(); });
  return run;
}

Future<Done> AppUpdate::runCheck() {
  if (disposed_) return done();
  auto found = store_ ? Future<std::optional<UpdateStore>>::ready(store_) : detect_();
  return found.then(this, [this](const std::optional<UpdateStore>& store) -> Future<Done> {
    // Without a store the next check detects again.
    if (!store || disposed_) return done();
    store_ = store;
    Future<Done> own = done();
    // A version that came back as none is asked for again at the next check.
    if (!installed_) {
      own = ownVersion_(*store).then(this, [this](const std::optional<QString>& version) {
        installed_ = version;
        return Done{};
      });
    }
    return own.then(this, [this](const Done&) -> Future<Done> {
      // This must come before the due test, which needs the stored lookup time. The notify lets a
      // newer version found in an earlier run show without a new lookup.
      if (!settingsRead_) {
        settingsRead_ = true;
        readSettings();
        notify();
      }
      const std::int64_t now = clock_.nowMillis();
      if (!UpdateCheck::due(lastLookup_, now)) return done();
      return lookup_(*store_).then(this, [this, now](const std::optional<QString>& newest) {
        // Reached only when the lookup succeeds, so a failure leaves the old time in place. The
        // time is the one taken before the request: a lookup started at 1,000,000 ms makes the
        // next one due from 87,400,000 ms.
        lastLookup_ = now;
        newest_ = newest;
        Future<Done> written = writeSettings();
        notify();
        return written;
      });
    });
  });
}

// A failed read or an entry that is no object leaves the fields untouched; a missing or non-text
// version becomes none.
void AppUpdate::readSettings() {
  std::optional<Json> entry;
  try {
    entry = memory_.read("update");
  } catch (...) {
    return;
  }
  if (!entry || !entry->is_object()) return;
  const auto op = entry->find("op");
  lastLookup_ = op != entry->end() ? roundedMillis(*op) : std::nullopt;
  const auto text = [&](const char* key) -> std::optional<QString> {
    const auto it = entry->find(key);
    if (it == entry->end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
  };
  newest_ = text("versie");
  dismissed_ = text("weg");
}

Future<Done> AppUpdate::writeSettings() {
  // Unset values are left out rather than written as null, and readSettings turns the missing keys
  // back into none.
  Json entry = Json::object();
  if (lastLookup_) entry["op"] = *lastLookup_;
  if (newest_) entry["versie"] = newest_->toStdString();
  if (dismissed_) entry["weg"] = dismissed_->toStdString();
  Future<Done> written;
  memory_.write("update", std::move(entry), [written] { written.complete(Done{}); });
  return written;
}

Future<Done> AppUpdate::dismiss() {
  dismissed_ = newest_;
  // Listeners are told before the write, so the card can go without waiting for storage.
  notify();
  return writeSettings();
}

Future<std::optional<QString>> AppUpdate::lookupMac() {
  // Created at the first lookup, so an object whose lookup is replaced needs no network manager.
  if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
  Future<std::optional<QString>> result;
  QNetworkRequest request(site_.resolved(QUrl(QString::fromLatin1(kFeedPath))));
  QPointer<QNetworkReply> reply = network_->get(request);
  const TimerId limit = timers_.start(kLookupLimit, [result, reply] {
    // Fails before aborting, because abort() makes the reply emit finished, and the handler below
    // would then report its own error first. The QPointer covers a reply that is already gone.
    result.fail(std::make_exception_ptr(std::runtime_error("update feed: no answer within 15 s")));
    if (reply) reply->abort();
  });
  connect(reply.data(), &QNetworkReply::finished, this, [this, result, reply, limit] {
    timers_.cancel(limit);
    if (!reply) return;
    // The reply is still emitting its signal here, so it is deleted later from the event loop.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, so the network's own error text is used. A 404 also
    // sets an error but carries a status, and is reported by that number below.
    if (reply->error() != QNetworkReply::NoError && status == 0) {
      result.fail(std::make_exception_ptr(std::runtime_error(reply->errorString().toStdString())));
      return;
    }
    if (status != 200) {
      result.fail(std::make_exception_ptr(std::runtime_error("update feed: status " + std::to_string(status))));
      return;
    }
    try {
      result.complete(macVersion(reply->readAll()));
    } catch (...) {
      // Turns a format error from macVersion into a failed future instead of letting it escape the
      // slot.
      result.fail(std::current_exception());
    }
  });
  return result;
}

}  // namespace vamsu::app
