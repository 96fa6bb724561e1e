#pragma once

#include <QString>

#include <functional>
#include <string>

#include "platform/channels/Messenger.h"

namespace vamsu {
class Clock;
class RecordStore;
struct CloudRecord;
}  // namespace vamsu

namespace vamsu::host {

// Serves "vamsu/live_focus": the cloud folder for the study and the study's
// source record, kept in the user's record store. Arguments of the wrong
// shape answer not-implemented, like an unknown method.
class LiveFocusChannel {
 public:
  static constexpr const char* kSourceRecord = "studie-bron";
  static constexpr const char* kRecordType = "Focus";
  // The first day of year 1, for a record that never said when it was saved.
  static constexpr std::int64_t kDistantPastMillis = -62135596800000;

  // `cloudFolder` names the cloud folder; its "Documents" is the study
  // folder, made when missing. Without the cloud folder there is no study
  // folder: the channel never makes the cloud folder itself.
  LiveFocusChannel(RecordStore& records, Clock& clock, std::function<QString()> cloudFolder);

  void install(Messenger& messenger) const;
  void handle(const std::string& method, const Json& arguments, const Responder& respond) const;

  // {"tekst", "op"} of a "Focus" record; null when it holds no text.
  static Json replyOf(const CloudRecord& record);

 private:
  RecordStore& records_;
  Clock& clock_;
  std::function<QString()> cloudFolder_;
};

}  // namespace vamsu::host
