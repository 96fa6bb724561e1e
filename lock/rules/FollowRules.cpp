// Following a lock that runs on another device.
#include <algorithm>
#include <cmath>

#include "lock/rules/Minutes.h"
#include "lock/rules/ZuveziRules.h"
#include "platform/json/Json.h"

namespace vamsu::lock {
namespace {

constexpr Seconds day{24.0 * 60.0 * 60.0};

// A JSON null is returned as a value; the typed readers below turn it into nothing, like a missing
// key.
const Json* member(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() ? nullptr : &*it;
}

// Numbers that are not finite carry no meaning in the map and read as absent.
std::optional<double> number(const Json* value) {
  if (value == nullptr || !value->is_number()) return std::nullopt;
  const double d = value->get<double>();
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::optional<std::string> nonEmptyText(const Json* value) {
  if (value == nullptr || !value->is_string()) return std::nullopt;
  auto text = value->get<std::string>();
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<bool> boolean(const Json* value) {
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

// A pair whose end is not after its start yields no break; lead() then skips that entry and keeps
// the rest.
std::optional<Break> breakPair(const Json& entry) {
  if (!entry.is_array() || entry.size() != 2) return std::nullopt;
  const auto from = number(&entry[0]);
  const auto until = number(&entry[1]);
  if (!from || !until || !(*until > *from)) return std::nullopt;
  return Break{dateFromMillis(*from), dateFromMillis(*until)};
}

}  // namespace

std::optional<Lead> ZuveziRules::lead(const Json& session, std::string_view device) {
  if (!session.is_object()) return std::nullopt;
  Lead lead;
  const auto id = nonEmptyText(member(session, "id"));
  const auto start = number(member(session, "start"));
  const auto block = number(member(session, "blok"));
  if (!id || !start || !block) return std::nullopt;
  lead.id = *id;
  lead.start = dateFromMillis(*start);
  lead.block = clampMinutes(*block);  // below 1: one endless block

  const std::int64_t pause = clampMinutes(number(member(session, "pauze")).value_or(0));
  if (const Json* breaks = member(session, "pauzes"); breaks != nullptr && breaks->is_array()) {
    for (const Json& entry : *breaks) {
      if (auto b = breakPair(entry)) lead.breaks.push_back(*b);
    }
  }
  lead.device = nonEmptyText(member(session, "toestel")).value_or(std::string(device));
  // A missing pause, or one below 1, is replaced by pauseFor; an endless block keeps pause 0.
  if (lead.block > 0) lead.pause = pause >= 1 ? pause : pauseFor(lead.block);
  if (const auto stopAt = number(member(session, "stopOp"))) lead.stopAt = dateFromMillis(*stopAt);
  lead.course = nonEmptyText(member(session, "vakId"));
  lead.courseName = nonEmptyText(member(session, "vak"));
  // Without a boolean vast the field stays empty. A missing slot counts as true, so vast true on
  // its own gives true, while vast true with slot false gives false.
  if (const auto fixed = boolean(member(session, "vast"))) {
    lead.fixed = *fixed && boolean(member(session, "slot")).value_or(true);
  }
  return lead;
}

Follow ZuveziRules::follow(const Lead& lead, Date now) {
  // A lead is live from 300 seconds before its start until 24 hours after it, or until stopAt if
  // that comes sooner.
  if (secondsBetween(now, lead.start) > 300.0 || now >= lead.start + day || (lead.stopAt && now >= *lead.stopAt)) return {};
  for (const Break& b : lead.breaks) {
    if (b.runsAt(now)) return {true, false, b.until};
  }
  Date next = lead.start + day;
  if (lead.stopAt) next = earlier(next, *lead.stopAt);
  if (lead.block > 0) {
    double breakTime = 0;
    for (const Break& b : lead.breaks) {
      // Only the part of a break between the start and now counts; a break still to come gives a
      // negative span, held to 0.
      breakTime += std::max(0.0, secondsBetween(later(lead.start, b.from), earlier(now, b.until)));
    }
    const Date shifted = lead.start + Seconds(breakTime);
    const double cycle = static_cast<double>(clampMinutes(lead.block) + clampMinutes(lead.pause)) * 60.0;
    const double blockSeconds = static_cast<double>(clampMinutes(lead.block)) * 60.0;
    // Break time does not use up the cycle. With block 25 and pause 5 the cycle is 1800 seconds;
    // 40 minutes after the start with 5 minutes of break, 2100 mod 1800 leaves 300, so the lock
    // holds another 1200 seconds. The block is at least 1 here, so the divisor is never 0.
    const double position = std::fmod(std::max(0.0, secondsBetween(shifted, now)), cycle);
    if (position >= blockSeconds) return {true, false, now + Seconds(cycle - position)};
    next = earlier(next, now + Seconds(blockSeconds - position));
  }
  return {true, true, next};
}

std::optional<std::int64_t> ZuveziRules::followTapLocked(const Lead& lead, Date now) {
  if (lead.fixed != true) return std::nullopt;
  const double sinceStart = secondsBetween(lead.start, now);
  // In the first minute after the start a tap is not refused, even for a fixed lead.
  if (0.0 <= sinceStart && sinceStart < 60.0) return std::nullopt;
  if (lead.stopAt && *lead.stopAt > now) return minutesCovering(secondsBetween(now, *lead.stopAt));
  return std::nullopt;
}

}  // namespace vamsu::lock
