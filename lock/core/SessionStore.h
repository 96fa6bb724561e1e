#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lock/core/ZuveziDefaults.h"
#include "lock/rules/ZuveziRules.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

// The running session as its keys hold it, rebuilt at every call: nothing of
// a session lives in memory. The readers over one snapshot let an operation
// read everything it needs from one version of the file, and the change
// makers let it join its keys to another operation's single write.
class SessionStore {
 public:
  using Snapshot = ZuveziDefaults::Snapshot;
  using Changes = ZuveziDefaults::Changes;

  explicit SessionStore(ZuveziDefaults& defaults);
  SessionStore(const SessionStore&) = delete;
  SessionStore& operator=(const SessionStore&) = delete;

  // None unless a session is active with a start.
  std::optional<Session> session() const;
  // The running session's rules, else the planned ones.
  ZuveziRules rules() const;
  // The rules for the next session, from the defaults; never a release rule.
  ZuveziRules planRules() const;
  std::optional<Date> start() const;
  std::optional<Date> stopAsked() const;
  std::optional<Date> partStart() const;
  // The breaks taken; entries that are not [from, until] with until later
  // than from are skipped.
  std::vector<Break> breaks() const;
  // Keeps the breaks that last; removes the key when none do.
  void saveBreaks(const std::vector<Break>& breaks);
  // When the choice between a break and stopping was offered in this session.
  std::optional<Date> choiceAt() const;
  // The id under which the own session is known to the other devices.
  std::optional<std::string> sharedSessionId() const;
  // Keeps the running session's block and pause when the defaults change.
  void freezeSessionLength();

  static std::optional<Session> session(const Snapshot& stored);
  static ZuveziRules rules(const Snapshot& stored);
  static ZuveziRules planRules(const Snapshot& stored);
  static std::vector<Break> breaks(const Snapshot& stored);
  static std::optional<Date> choiceAt(const Snapshot& stored);
  static std::optional<std::string> sharedSessionId(const Snapshot& stored);

  // A session without its own length takes the planned one.
  static void freezeChanges(const Snapshot& stored, Changes& changes);
  static void breaksChanges(const std::vector<Break>& breaks, Changes& changes);
  // The keys a finished session leaves behind, removed.
  static void clearSession(Changes& changes);

 private:
  ZuveziDefaults& defaults_;
};

}  // namespace vamsu::lock
