#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/Future.h"
#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

// The host could not read a record, or did not answer in time.
class FocusReadFailed : public std::runtime_error {
 public:
  FocusReadFailed() : std::runtime_error("focus record not read") {}
};

// Where the live-focus records live: this device's name, a record's text
// (none when there is none; fails with FocusReadFailed) and the save of a
// text (false when not saved).
class LiveFocusFiles {
 public:
  virtual ~LiveFocusFiles() = default;
  virtual Future<QString> deviceName() = 0;
  virtual Future<std::optional<std::string>> read(const std::string& name) = 0;
  virtual Future<bool> write(const std::string& name, const std::string& text) = 0;
};

// The records through the executable's cloud folder ("wolk" and "bewaar"
// on "vamsu/live_focus"): a read that the host leaves unanswered for
// `kReadLimit` fails, as one it reports failed does; a channel without a
// handler has no record and saves nothing. A reply that comes after the
// files are gone still answers its read.
class CloudFocusFiles final : public QObject, public LiveFocusFiles {
 public:
  static constexpr std::chrono::seconds kReadLimit{6};

  CloudFocusFiles(Clock& clock, TimerSource& timers);
  ~CloudFocusFiles() override;

  Future<QString> deviceName() override;
  Future<std::optional<std::string>> read(const std::string& name) override;
  Future<bool> write(const std::string& name, const std::string& text) override;

 private:
  Clock& clock_;
  TimerSource& timers_;
};

// The record access of this run: none under the test marker and in
// screenshot runs, where nothing is shared.
std::unique_ptr<LiveFocusFiles> cloudFocusFiles(Clock& clock, TimerSource& timers);

}  // namespace vamsu::app
