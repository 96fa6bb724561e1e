#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/focusmodel/Moment.h"
#include "app/data/store/lockbridge/TagSwitch.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/Clock.h"

namespace vamsu::app {

class FileMemory;
class MailService;

// Parent mode: a four-digit code that guards the lock settings, kept only
// as a salted slow digest in the device settings ("oudermodus"), with a
// rescue code or a mailed recovery code for a forgotten one, the parent's
// confirmed address, a wait after wrong codes, and the strikes (emergency
// stops, bypasses) mailed to the parent. Results of the mail requests are
// none for success, "te vaak" (the service said 429) or "mislukt".
class ParentMode : public QObject, public TagSwitch::ParentCode {
  Q_OBJECT

 public:
  static constexpr int kReportedKept = 30;
  static constexpr auto kCodeValid = std::chrono::seconds(900);

  // Reads the record at once: no check runs before it is known.
  ParentMode(FileMemory& memory, Clock& clock, MailService& mail, QObject* parent = nullptr);
  ~ParentMode() override;

  // Reads "oudermodus"; tells `changed` only when a record was taken.
  void load();

  bool codeSet() const override { return codeDigest_.has_value(); }
  bool unlocked() const { return unlocked_; }
  const std::optional<QString>& email() const { return email_; }
  bool hasRescue() const { return rescueDigest_.has_value(); }
  int failures() const { return failures_; }
  // The wait still to run after wrong codes; none when there is none.
  std::optional<Duration> wait() const;
  // Strikes are mailed: a code and an address are set.
  bool mailsStrikes() const;
  const std::vector<Json>& strikes() const { return strikes_; }
  const std::vector<std::int64_t>& reported() const { return reported_; }

  // Closes the settings again.
  void lock();

  Future<bool> check(const QString& code);
  Future<Done> setCode(const QString& code);
  // The plain rescue code (8 symbols); only its digest is kept.
  Future<QString> newRescue();
  Future<bool> checkRescue(const QString& text);
  Future<std::optional<QString>> sendConfirmCode(const QString& address, const QString& language);
  bool confirmCode(const QString& address, const QString& text);
  Future<std::optional<QString>> sendMailCode(const QString& language);
  Future<bool> checkMailCode(const QString& text);
  Future<Done> setEmail(const QString& address);
  Future<Done> turnOff();
  Future<Done> reportStrike(const QString& kind, Moment moment, const QString& device, const QString& language);
  Future<Done> sendStrikes(const QString& language);

  static QString failedTooOften() { return QStringLiteral("te vaak"); }
  static QString failedToSend() { return QStringLiteral("mislukt"); }

 signals:
  void changed();

 private:
  Moment now() const;
  bool waiting() const { return wait().has_value(); }
  void failed();
  Future<QString> digest(const QString& text);
  Future<Done> save();
  Future<Done> sendFrom(std::vector<Json> queue, std::size_t i, QString language);

  FileMemory& memory_;
  Clock& clock_;
  MailService& mail_;

  std::optional<QString> salt_, codeDigest_, rescueDigest_, email_, mailCodeDigest_;
  std::optional<Moment> mailCodeUntil_, waitUntil_;
  int failures_ = 0;
  std::vector<Json> strikes_;
  std::vector<std::int64_t> reported_;
  bool unlocked_ = false;
  std::optional<QString> pendingEmail_, pendingDigest_;
  std::optional<Moment> pendingUntil_;
  int pendingTries_ = 0;
  bool sending_ = false;
};

}  // namespace vamsu::app
