#include "app/data/tree/Weide.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "app/data/tree/shape/TreeRandom.h"

namespace vamsu::app {
namespace {

constexpr Duration kGrace = std::chrono::hours(48);
// Work that ended this long before a moment weighs nothing at that moment:
// its next midnight lies more than the grace and a week before it.
constexpr Duration kForgotten = std::chrono::hours(24 * 11);

// A record's end within [start, at]; none for a record that does not count.
std::optional<Moment> endOf(const MinuteRecord& r, Moment at) {
  if (!(r.minutes > 0) || r.start > at) return std::nullopt;
  return std::max(std::min(r.end, at), r.start);
}

double clamp01(double x) { return x > 0 ? std::min(x, 1.0) : 0.0; }

}  // namespace

double Weide::weight(Moment end, Moment at) {
  const Duration d = between(nextLocalMidnight(end), at);
  if (d <= kGrace) return 1;
  const double x = double((d - kGrace).count()) / double(Duration(std::chrono::days(7)).count());
  if (x >= 1) return 0;
  return (1 - x) * (1 - x);
}

double Weide::grass() const { return clamp01(lush / 0.3); }

double Weide::flowers() const { return std::pow(clamp01((lush - 0.3) / 0.7), 0.75); }

double Weide::droop() const { return clamp01(dryDays.value_or(0) / 0.5); }

double Weide::dry() const { return clamp01(dryDays.value_or(0) / 0.75) * clamp01((0.65 - lush) / 0.3); }

QString Weide::toString() const {
  QString text = QStringLiteral("Weide(") + QString::number(lush, 'f', 3);
  if (dryDays) text += QStringLiteral(", telt ") + QString::number(*dryDays, 'f', 2) + QStringLiteral(" d af");
  return text + QLatin1Char(')');
}

Weide weideOf(std::span<const MinuteRecord> records, Moment at) {
  std::optional<Moment> last;
  for (const MinuteRecord& r : records) {
    if (const auto end = endOf(r, at)) last = last ? std::max(*last, *end) : *end;
  }
  if (!last) return {};
  const Moment latest = *last;

  // Years of rows weigh nothing but their last days, both at `at` and at
  // `latest`: only those are weighed, in their order.
  struct Kept {
    const MinuteRecord* record;
    Moment end;
  };
  std::vector<Kept> kept;
  const Moment from = earlier(latest, kForgotten);
  for (const MinuteRecord& r : records) {
    if (const auto end = endOf(r, at); end && *end >= from) kept.push_back({&r, *end});
  }
  double sum = 0;
  for (const Kept& k : kept) sum += k.record->minutes * Weide::weight(k.end, at);
  Weide weide;
  const Moment dryFrom = later(nextLocalMidnight(latest), kGrace);
  weide.dryDays = at > dryFrom ? double(between(dryFrom, at).count()) / 86'400'000'000.0 : 0.0;
  weide.lush = clamp01(std::sqrt(sum / 240));
  if (weide.lush > 0) {
    // Measured against the latest work, so the shares stay while the meadow fades.
    for (const Kept& k : kept) {
      const MinuteRecord& r = *k.record;
      const double w = r.minutes * Weide::weight(k.end, latest);
      if (!(w > 0)) continue;
      auto it = std::find_if(weide.weights.begin(), weide.weights.end(),
                             [&](const auto& entry) { return entry.first == r.courseId; });
      if (it == weide.weights.end()) {
        weide.weights.emplace_back(r.courseId, w);
      } else {
        it->second += w;
      }
    }
  }
  return weide;
}

int flowerShare(std::span<const double> weights, int slot, int slotCount) {
  double total = 0;
  for (const double w : weights) total += std::max(w, 0.0);
  if (!(total > 0) || slotCount <= 0) return -1;
  const double target = (slot + 0.5) / slotCount * total;
  double running = 0;
  int last = -1;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (!(weights[i] > 0)) continue;
    running += weights[i];
    last = int(i);
    if (target < running) return last;
  }
  return last;
}

std::vector<int> weidePlaces(int count, std::int64_t seed) {
  if (count <= 0) return {};
  std::vector<int> order(std::size_t(count), 0);
  std::iota(order.begin(), order.end(), 0);
  tree::TreeRandom random(seed);
  tree::shuffle(order, random);
  std::vector<int> places(order.size(), 0);
  for (std::size_t position = 0; position < order.size(); ++position) places[std::size_t(order[position])] = int(position);
  return places;
}

std::optional<QString> WeideOf::existing(const std::optional<QString>& courseId) const {
  if (!courseId || !store_.course(*courseId)) return std::nullopt;
  return courseId;
}

Weide WeideOf::weideAt(Moment at) const {
  const QDate day = localDateOf(at);
  // A row's moments as it is weighed, its course aside.
  const auto timesOf = [&](const StudyMinutes& row) {
    MinuteRecord r;
    r.start = row.start;
    r.end = row.end.value_or(later(row.start, times(kMinute, row.minutes)));
    r.minutes = double(row.minutes);
    // Work logged later today counts as work done now.
    if (row.start > at && localDateOf(row.start) == day) r.start = r.end = at;
    return r;
  };
  std::optional<MinuteRecord> running;
  if (const auto session = store_.runningSession()) {
    const Duration sincePart = between(session->partStart.value_or(session->start), at);
    const Duration d = std::min(sincePart, session->focusAt(at));
    running = MinuteRecord{existing(session->courseId), earlier(at, d), at, double(wholeMinutes(d))};
  }
  // Years of rows weigh nothing but their last days (see weideOf): only the
  // rows that end within those are handed on, in their order, which weighs
  // them exactly as all rows would be.
  const std::vector<StudyMinutes>& rows = store_.studyMinutes();
  std::optional<Moment> last;
  const auto note = [&](const MinuteRecord& r) {
    if (const auto end = endOf(r, at)) last = last ? std::max(*last, *end) : *end;
  };
  for (const StudyMinutes& row : rows) note(timesOf(row));
  if (running) note(*running);
  std::vector<MinuteRecord> records;
  if (last) {
    const Moment from = earlier(*last, kForgotten);
    // A study has few courses and many rows: each course is asked for once.
    QHash<QString, bool> exists;
    for (const StudyMinutes& row : rows) {
      MinuteRecord r = timesOf(row);
      if (const auto end = endOf(r, at); !end || *end < from) continue;
      if (row.courseId) {
        auto found = exists.find(*row.courseId);
        if (found == exists.end()) found = exists.insert(*row.courseId, existing(row.courseId).has_value());
        if (*found) r.courseId = row.courseId;
      }
      records.push_back(std::move(r));
    }
  }
  if (running) records.push_back(std::move(*running));
  return weideOf(records, at);
}

bool WeideOf::hasMeadow() const { return weideAt(momentOfMicros(store_.clock().nowMicros())).lush > 0; }

}  // namespace vamsu::app
