#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/data/study/Study.h"

namespace vamsu::app {

// What the backend offers services this platform does not start (the
// assistant mailbox and the timetable feed), so that they plug in unchanged.

// The mailbox server's base address as identities are matched on it: blanks
// at both ends and every trailing "/" cut off.
std::string trimUrl(std::string_view url);

// The mailbox identity kept in the study table "postbus".
struct PostbusIdentity {
  std::string url, userId, secret;
  static std::optional<PostbusIdentity> of(const Study& study, const std::string& address);
  Json toRow() const;
};
enum class OpOutcome { applied, done, missing, skipped };
struct OpResult {
  OpOutcome outcome = OpOutcome::skipped;
  std::optional<std::string> table;
  std::optional<Study> tables;
};
// Applies one mailbox operation to a study (the mailbox client's part).
using PostbusOpApply = std::function<OpResult(const Study&)>;
// Merges timetable events into a study, given the present moment and an id
// maker (the timetable feed's part).
using RoosterMerge =
    std::function<std::optional<StudyEdit>(const Study&, std::int64_t nowMicros,
                                           const std::function<std::string()>& newId)>;

}  // namespace vamsu::app
