#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

class QNetworkAccessManager;

namespace vamsu::app {

class FileMemory;
class LocalBackend;

// Keeps a timetable published as an iCalendar link in the study's events:
// a check downloads the calendar, reads it and merges it through the
// backend's commit, then keeps {"link", "op", "fout"} in the device setting
// "rooster". Nothing on this platform makes one; a creator gives the
// backend, the device settings, a ready test, a wake signal and the link.
class RoosterSync : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::seconds kFetchLimit{20};
  static constexpr std::chrono::hours kAfterCheck{3};
  static constexpr std::chrono::minutes kAfterAttempt{15};
  static constexpr const char* kNotACalendar = "Dit is geen agenda.";

  RoosterSync(LocalBackend& backend, FileMemory& memory, Clock& clock, TimerSource& timers,
              std::function<bool()> ready, QObject* wake = nullptr, QObject* parent = nullptr);
  ~RoosterSync() override;

  // The feed the settings list refers to; nothing in this build sets it.
  static RoosterSync*& current();

  void setLink(std::optional<QString> link) { link_ = std::move(link); }
  void setAutomatic(bool on) { automatic_ = on; }
  void setAttached(bool on) { attached_ = on; }
  const std::optional<QString>& link() const { return link_; }
  const std::optional<QString>& error() const { return error_; }
  const std::optional<QDateTime>& lastCheck() const { return lastCheck_; }
  const std::optional<QDateTime>& lastAttempt() const { return lastAttempt_; }

  Future<Done> check(bool force = false);
  void detach();

  // One download and merge of `address` for `link`.
  Future<Done> fetch(const QString& link, const QUrl& address);
  bool due() const;
  void onWake();

 signals:
  void changed();

 private:
  Future<Done> remember();
  Future<Done> afterRunning(bool force);
  QDateTime now() const;

  LocalBackend& backend_;
  FileMemory& memory_;
  Clock& clock_;
  TimerSource& timers_;
  std::function<bool()> ready_;
  QObject* wake_;
  bool automatic_ = false;
  bool attached_ = true;
  std::optional<QString> link_;
  std::optional<QString> error_;
  std::optional<QDateTime> lastCheck_;
  std::optional<QDateTime> lastAttempt_;
  std::optional<Future<Done>> running_;
  std::unique_ptr<QNetworkAccessManager> network_;
};

}  // namespace vamsu::app
