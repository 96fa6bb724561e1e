/*
 * Guards parent mode with a code kept as a salted digest, with a rescue code and a mailed code as
 * other ways to prove oneself, and mails strikes to the parent. Everything that must outlast a
 * restart sits in one record, read by `load` and rewritten whole by `save`. The checks share a
 * path: digest on the pool, compare, update the common failure count, save, then tell `changed`.
 * Strikes are queued in the record first and leave it once the mail service has answered for them.
 */
#include "app/data/store/parent/ParentMode.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "app/core/PoolTask.h"
#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/store/parent/MailService.h"
#include "app/data/store/parent/ParentSecrets.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

const char* const kKey = "oudermodus";

std::optional<QString> textAt(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return QString::fromStdString(it->get<std::string>());
}

// Reads a number of any JSON kind as a whole one: 12.9 gives 12 and -12.9 gives -12. The negated
// comparison also turns NaN away, and the bound keeps the cast from double within range; an
// unsigned value too large for the signed type becomes its maximum.
std::optional<std::int64_t> wholeAt(const Json& map, const char* key) {
  const auto it = map.find(key);
  if (it == map.end() || !it->is_number()) return std::nullopt;
  if (it->is_number_float()) {
    const double v = std::trunc(it->get<double>());
    if (!(std::abs(v) < 9e15)) return std::nullopt;
    return std::int64_t(v);
  }
  if (it->is_number_unsigned()) return std::int64_t(std::min<std::uint64_t>(it->get<std::uint64_t>(), INT64_MAX));
  return it->get<std::int64_t>();
}

Moment ofMillis(std::int64_t ms) { return momentOfMicros(ms * 1000); }

QString onlyDigits(const QString& text) {
  QString out;
  for (QChar c : text) {
    if (c >= u'0' && c <= u'9') out += c;
  }
  return out;
}

std::string utf8(const QString& s) { return s.toStdString(); }

// Pads to two digits for dates and times: 7 becomes "07".
QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

ParentMode::ParentMode(FileMemory& memory, Clock& clock, MailService& mail, QObject* parent)
    : QObject(parent), memory_(memory), clock_(clock), mail_(mail) {
  load();
}

ParentMode::~ParentMode() = default;

Moment ParentMode::now() const { return momentOfMicros(clock_.nowMicros()); }

void ParentMode::load() {
  std::optional<Json> record;
  try {
    record = memory_.read(kKey);
  } catch (...) {
  }
  if (!record || !record->is_object()) return;
  const Json& r = *record;
  const auto salt = textAt(r, "zout");
  const auto code = textAt(r, "code");
  // Without both salt and code there is no parent mode to restore, and the fields stay as they
  // were.
  if (!salt || !code) return;
  salt_ = salt;
  codeDigest_ = code;
  rescueDigest_ = textAt(r, "herstel");
  email_ = textAt(r, "mail");
  mailCodeDigest_ = textAt(r, "mailcode");
  const auto until = wholeAt(r, "mailtot");
  mailCodeUntil_ = until ? std::optional<Moment>(ofMillis(*until)) : std::nullopt;
  const auto waitMs = wholeAt(r, "wacht");
  waitUntil_ = waitMs ? std::optional<Moment>(ofMillis(*waitMs)) : std::nullopt;
  // The clamp keeps the count within int and the wait that `failed` derives from it bounded.
  failures_ = int(std::clamp<std::int64_t>(wholeAt(r, "fout").value_or(0), 0, 1'000'000));
  strikes_.clear();
  if (const auto it = r.find("strikes"); it != r.end() && it->is_array()) {
    for (const Json& s : *it) {
      if (!s.is_object()) continue;
      const auto op = wholeAt(s, "op");
      const auto kind = textAt(s, "soort");
      // A strike needs its moment and kind to be sent and recognised; the device may be absent or
      // of another type, which `sendFrom` copes with.
      if (!op || !kind) continue;
      Json entry = Json::object({{"soort", utf8(*kind)}, {"op", *op}});
      if (const auto d = s.find("toestel"); d != s.end()) entry["toestel"] = *d;
      strikes_.push_back(std::move(entry));
    }
  }
  reported_.clear();
  if (const auto it = r.find("gemeld"); it != r.end() && it->is_array()) {
    for (const Json& v : *it) {
      if (!v.is_number()) continue;
      // Wrapped in an object so that `wholeAt` can apply its number rules to a bare array element.
      const Json one = Json::object({{"v", v}});
      if (const auto n = wholeAt(one, "v")) reported_.push_back(*n);
    }
  }
  emit changed();
}

// Absent values are left out, so `load` reads them back as absent. `unlocked_` is not part of the
// record. The future completes when the write reports back.
Future<Done> ParentMode::save() {
  Json r = Json::object();
  r["zout"] = utf8(salt_.value_or(QString()));
  r["code"] = utf8(codeDigest_.value_or(QString()));
  if (rescueDigest_) r["herstel"] = utf8(*rescueDigest_);
  if (email_) r["mail"] = utf8(*email_);
  if (mailCodeDigest_) r["mailcode"] = utf8(*mailCodeDigest_);
  if (mailCodeUntil_) r["mailtot"] = floorMillis(*mailCodeUntil_);
  if (failures_ > 0) r["fout"] = failures_;
  if (waitUntil_) r["wacht"] = floorMillis(*waitUntil_);
  if (!strikes_.empty()) r["strikes"] = Json(strikes_);
  if (!reported_.empty()) r["gemeld"] = Json(reported_);
  Future<Done> written;
  memory_.write(kKey, std::move(r), [written] { written.complete(Done{}); });
  return written;
}

// The time left, or nothing once the moment has passed; exactly at that moment it is still a zero
// duration.
std::optional<Duration> ParentMode::wait() const {
  if (!waitUntil_) return std::nullopt;
  const Duration left = between(now(), *waitUntil_);
  if (left < Duration::zero()) return std::nullopt;
  return left;
}

bool ParentMode::mailsStrikes() const { return codeDigest_ && email_ && !email_->isEmpty(); }

void ParentMode::lock() {
  if (!unlocked_) return;
  unlocked_ = false;
  emit changed();
}

void ParentMode::failed() {
  ++failures_;
  // Four failures are free. The fifth sets a wait of one minute, the sixth two, the tenth six,
  // until a right answer resets the count.
  if (failures_ >= 5) waitUntil_ = later(now(), times(kMinute, failures_ - 4));
}

// The digest runs on a pool thread so the code pad keeps drawing; a model
// destroyed meanwhile is never called back.
Future<QString> ParentMode::digest(const QString& text) {
  Future<QString> out;
  // Shared by the work and the completion, so either lambda can outlive the other; the salt is
  // copied at the call and later changes to `salt_` do not reach the pool thread.
  auto result = std::make_shared<std::optional<QString>>();
  auto error = std::make_shared<std::exception_ptr>();
  runInPool(
      *this,
      [salt = salt_.value_or(QString()), text, result, error] {
        try {
          *result = parent::slowDigest(salt, text);
        } catch (...) {
          *error = std::current_exception();
        }
      },
      [out, result, error] {
        if (*result) {
          out.complete(**result);
        } else {
          out.fail(*error);
        }
      });
  return out;
}

Future<bool> ParentMode::check(const QString& code) {
  // With no code set anything passes, but nothing is unlocked or saved. During a wait the answer
  // is no without a digest, and the attempt is not counted.
  if (!codeDigest_) return Future<bool>::ready(true);
  if (waiting()) return Future<bool>::ready(false);
  return digest(code).then(this, [this](const QString& d) {
    // Looked at again because the code may have been changed or turned off while the digest ran.
    const bool right = codeDigest_ && d == *codeDigest_;
    if (right) {
      failures_ = 0;
      waitUntil_.reset();
      unlocked_ = true;
    } else {
      failed();
    }
    // Saved before the answer is given, so a restart does not wipe out the failures or the wait.
    return save().then(this, [this, right](const Done&) {
      emit changed();
      return right;
    });
  });
}

Future<Done> ParentMode::setCode(const QString& code) {
  // An existing salt is kept: the rescue and mail digests were made with it and would no longer
  // match under a new one. It must be set before `digest`, which copies it.
  if (!salt_) salt_ = parent::newSalt();
  return digest(code).then(this, [this](const QString& d) {
    codeDigest_ = d;
    failures_ = 0;
    waitUntil_.reset();
    unlocked_ = true;
    return save().then(this, [this](const Done&) {
      emit changed();
      return Done{};
    });
  });
}

// Only the digest is stored, so the returned code cannot be shown again later. The "herstel:"
// prefix gives the same text a different digest here than as a parent code or a mailed code, and
// `checkRescue` must use it too.
Future<QString> ParentMode::newRescue() {
  const QString code = parent::randomRescueCode();
  return digest(QStringLiteral("herstel:") + code).then(this, [this, code](const QString& d) {
    rescueDigest_ = d;
    return save().then([code](const Done&) { return code; });
  });
}

Future<bool> ParentMode::checkRescue(const QString& text) {
  if (!codeDigest_ || !rescueDigest_ || waiting()) return Future<bool>::ready(false);
  QString clean;
  // Typed separators and lower case do not matter: "ab12-cd" is compared as "AB12CD".
  for (QChar c : text.toUpper()) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) clean += c;
  }
  return digest(QStringLiteral("herstel:") + clean).then(this, [this](const QString& d) {
    const bool right = rescueDigest_ && d == *rescueDigest_;
    // A right rescue code lifts the wait but, unlike `check`, does not unlock. A wrong one counts
    // towards the same failures as a wrong parent code.
    if (right) {
      failures_ = 0;
      waitUntil_.reset();
    } else {
      failed();
    }
    return save().then(this, [this, right](const Done&) {
      emit changed();
      return right;
    });
  });
}

namespace {

// Nothing means success. A null status is a failed transfer and reads as a failure to send, like
// any status but 200 and 429.
std::optional<QString> outcomeOf(const int* status) {
  if (status && *status == 200) return std::nullopt;
  if (status && *status == 429) return ParentMode::failedTooOften();
  return ParentMode::failedToSend();
}

}  // namespace

Future<std::optional<QString>> ParentMode::sendConfirmCode(const QString& address, const QString& language) {
  const QString code = parent::randomDigits(6);
  const Json body = Json::object(
      {{"email", utf8(address)}, {"code", utf8(code)}, {"taal", utf8(language)}, {"doel", "bevestig"}});
  Future<std::optional<QString>> out;
  mail_.post(QStringLiteral("/api/oudercode"), body).listen(this, [this, out, address, code](const int* status, std::exception_ptr) {
    const auto outcome = outcomeOf(status);
    // The code becomes the pending one only after a 200, so a failed send leaves an earlier
    // pending code as it was. It is held in memory alone and is gone after a restart.
    if (!outcome) {
      pendingEmail_ = address;
      pendingDigest_ = parent::quickDigest(code);
      pendingUntil_ = later(now(), kCodeValid);
      pendingTries_ = 0;
    }
    out.complete(outcome);
  });
  return out;
}

bool ParentMode::confirmCode(const QString& address, const QString& text) {
  // Bound to the address it was sent to. After five wrong tries even the right code is refused
  // until a new one is sent; these tries do not touch `failures_`.
  if (!pendingDigest_ || !pendingEmail_ || address != *pendingEmail_ || pendingTries_ >= 5) return false;
  const bool right = pendingUntil_ && now() < *pendingUntil_ && parent::quickDigest(onlyDigits(text)) == *pendingDigest_;
  if (!right) {
    ++pendingTries_;
    return false;
  }
  // A right code works once. The address is not stored here; `setEmail` does that.
  pendingEmail_.reset();
  pendingDigest_.reset();
  pendingUntil_.reset();
  return true;
}

Future<std::optional<QString>> ParentMode::sendMailCode(const QString& language) {
  using Out = std::optional<QString>;
  if (!codeDigest_ || !email_) return Future<Out>::ready(failedToSend());
  if (waiting()) return Future<Out>::ready(failedTooOften());
  const QString code = parent::randomDigits(6);
  const Json body = Json::object({{"email", utf8(*email_)}, {"code", utf8(code)}, {"taal", utf8(language)}});
  Future<Out> out;
  mail_.post(QStringLiteral("/api/oudercode"), body).listen(this, [this, out, code](const int* status, std::exception_ptr) {
    const auto outcome = outcomeOf(status);
    if (outcome) {
      out.complete(outcome);
      return;
    }
    // Digested and stored only after the service took the mail, so a failed send does not replace
    // the previous code.
    digest(QStringLiteral("mail:") + code).listen(this, [this, out](const QString* d, std::exception_ptr) {
      if (!d) {
        out.complete(failedToSend());
        return;
      }
      mailCodeDigest_ = *d;
      mailCodeUntil_ = later(now(), kCodeValid);
      save().listen(this, [out](const Done*, std::exception_ptr) { out.complete(std::nullopt); });
    });
  });
  return out;
}

Future<bool> ParentMode::checkMailCode(const QString& text) {
  if (!codeDigest_ || !mailCodeDigest_ || !mailCodeUntil_ || waiting()) return Future<bool>::ready(false);
  return digest(QStringLiteral("mail:") + onlyDigits(text)).then(this, [this](const QString& d) {
    // An expired code is wrong even when its digits match, and it counts as a failure.
    const bool right = mailCodeDigest_ && mailCodeUntil_ && now() < *mailCodeUntil_ && d == *mailCodeDigest_;
    if (right) {
      failures_ = 0;
      waitUntil_.reset();
      // Used up by the right answer; a wrong one leaves the code standing for another try.
      mailCodeDigest_.reset();
      mailCodeUntil_.reset();
    } else {
      failed();
    }
    return save().then(this, [this, right](const Done&) {
      emit changed();
      return right;
    });
  });
}

Future<Done> ParentMode::setEmail(const QString& address) {
  email_ = address;
  return save().then(this, [this](const Done&) {
    emit changed();
    return Done{};
  });
}

Future<Done> ParentMode::turnOff() {
  // Memory is emptied before the write, so a check made meanwhile already finds no code.
  mailCodeDigest_.reset();
  email_.reset();
  mailCodeUntil_.reset();
  waitUntil_.reset();
  rescueDigest_.reset();
  codeDigest_.reset();
  salt_.reset();
  failures_ = 0;
  strikes_.clear();
  reported_.clear();
  unlocked_ = false;
  Future<Done> removed;
  memory_.write(kKey, std::nullopt, [removed] { removed.complete(Done{}); });
  return removed.then(this, [this](const Done&) {
    emit changed();
    return Done{};
  });
}

Future<Done> ParentMode::reportStrike(const QString& kind, Moment moment, const QString& device,
                                      const QString& language) {
  if (!mailsStrikes()) return done();
  const std::int64_t key = floorMillis(moment);
  // A strike is known by its moment in milliseconds. One already mailed or still queued is not
  // added again, whatever its kind or device.
  if (std::find(reported_.begin(), reported_.end(), key) != reported_.end()) return done();
  for (const Json& s : strikes_) {
    if (s.value("op", std::int64_t(-1)) == key) return done();
  }
  strikes_.push_back(Json::object({{"soort", utf8(kind)}, {"op", key}, {"toestel", utf8(device)}}));
  // Saved before sending, so a strike whose mail fails is still there for a later `sendStrikes`.
  return save().then(this, [this, language](const Done&) { return sendStrikes(language); });
}

Future<Done> ParentMode::sendStrikes(const QString& language) {
  if (sending_ || !mailsStrikes() || !email_ || strikes_.empty()) return done();
  sending_ = true;
  // The run works on a copy of the queue; a strike reported meanwhile waits in `strikes_` for a
  // later call. `sending_` keeps two runs from mailing the same strike.
  Future<Done> run = sendFrom(strikes_, 0, language);
  run.listen(this, [this](const Done*, std::exception_ptr) { sending_ = false; });
  return run;
}

// One strike after another; a failure of the transfer, 429 or a server
// error ends the run with the rest still queued.
Future<Done> ParentMode::sendFrom(std::vector<Json> queue, std::size_t i, QString language) {
  if (i >= queue.size() || !email_) return done();
  const Json& entry = queue[i];
  // `entry` points into `queue`, which the listener below takes over, so the moment and the body
  // are copied out first.
  const std::int64_t op = entry.value("op", std::int64_t(0));
  const QDateTime local = QDateTime::fromMSecsSinceEpoch(op);
  const QDate date = local.date();
  const QTime time = local.time();
  const auto device = entry.find("toestel");
  // Text goes as it is, another JSON value as its dump (3 becomes "3"), and a missing or null
  // device as "iphone".
  const std::string deviceText = device != entry.end() && device->is_string() ? device->get<std::string>()
                                 : device != entry.end() && !device->is_null() ? device->dump()
                                                                               : std::string("iphone");
  const Json body = Json::object(
      {{"email", utf8(*email_)},
       {"soort", entry.value("soort", std::string())},
       {"toestel", deviceText},
       {"datum", utf8(QString::number(date.year()) + QLatin1Char('-') + two(date.month()) + QLatin1Char('-') + two(date.day()))},
       {"tijd", utf8(two(time.hour()) + QLatin1Char(':') + two(time.minute()))},
       {"taal", utf8(language)}});
  Future<Done> out;
  mail_.post(QStringLiteral("/api/ouderstrike"), body)
      .listen(this, [this, out, queue = std::move(queue), i, language, op](const int* status, std::exception_ptr) mutable {
        // Ending early still completes normally, so callers do not see a failure. Other statuses,
        // 400 included, take the strike off the queue, so it does not hold up those behind it.
        if (!status || *status == 429 || *status >= 500) {
          out.complete(Done{});
          return;
        }
        // Found by its moment, not by `i`, because `strikes_` may have changed while the mail was
        // under way.
        const auto it = std::find_if(strikes_.begin(), strikes_.end(),
                                     [op](const Json& s) { return s.value("op", std::int64_t(-1)) == op; });
        if (it != strikes_.end()) strikes_.erase(it);
        reported_.push_back(op);
        // Only the newest moments are kept; the oldest go from the front.
        if (reported_.size() > std::size_t(kReportedKept)) {
          reported_.erase(reported_.begin(), reported_.end() - kReportedKept);
        }
        // The record is saved before the next strike is posted, so a restart in between does not
        // mail this one twice.
        save().then(this, [this, queue = std::move(queue), i, language](const Done&) {
          return sendFrom(queue, i + 1, language);
        }).forward(out);
      });
  return out;
}

}  // namespace vamsu::app
