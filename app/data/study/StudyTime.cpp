#include "app/data/study/StudyTime.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdio>

#include "platform/time/FloorDiv.h"

namespace vamsu::app {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date; months and days out
// of range roll over, as a calendar does.
std::int64_t daysFromCivil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Bring the month into 1..12 first.
  y += (m - 1) >= 0 ? (m - 1) / 12 : -((12 - m) / 12);
  m = ((m - 1) % 12 + 12) % 12 + 1;
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + 1 - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + (d - 1);
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  if (m <= 2) ++y;
}

}  // namespace

std::string isoMoment(std::int64_t micros) {
  const std::int64_t days = floorDiv(micros, 86'400'000'000);
  std::int64_t rest = micros - days * 86'400'000'000;
  std::int64_t y;
  unsigned mo, d;
  civilFromDays(days, y, mo, d);
  const int h = static_cast<int>(rest / 3'600'000'000);
  rest %= 3'600'000'000;
  const int mi = static_cast<int>(rest / 60'000'000);
  rest %= 60'000'000;
  const int s = static_cast<int>(rest / 1'000'000);
  rest %= 1'000'000;
  const int ms = static_cast<int>(rest / 1000);
  const int us = static_cast<int>(rest % 1000);
  char buf[64];
  if (y >= 0 && y <= 9999) {
    std::snprintf(buf, sizeof buf, "%04lld", static_cast<long long>(y));
  } else {
    std::snprintf(buf, sizeof buf, "%c%06lld", y < 0 ? '-' : '+',
                  static_cast<long long>(y < 0 ? -y : y));
  }
  std::string out(buf);
  std::snprintf(buf, sizeof buf, "-%02u-%02uT%02d:%02d:%02d.%03d", mo, d, h, mi, s, ms);
  out += buf;
  if (us != 0) {
    std::snprintf(buf, sizeof buf, "%03d", us);
    out += buf;
  }
  out.push_back('Z');
  return out;
}

namespace {

// The fields of an ISO-8601 moment as the study file writes and accepts it:
// a year of 4 to 6 digits with an optional sign, month and day with optional
// dashes, and optionally a time (after "T" or a space) with optional colons,
// a fraction after "." or ",", and "Z" or an offset. Hand-written because it
// runs for every moment of every row when a study is read.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
 public:
  Cursor(std::string_view text, std::size_t at) : text_(text), at_(at) {}
  bool done() const { return at_ == text_.size(); }
  std::size_t at() const { return at_; }
  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  bool peekDigits(std::size_t n) const {
    if (text_.size() - at_ < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      if (!isDigit(text_[at_ + i])) return false;
    }
    return true;
  }
  std::int64_t digits(std::size_t n) {  // only after peekDigits(n)
    std::int64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v * 10 + (text_[at_++] - '0');
    return v;
  }
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  char peekAt(std::size_t ahead) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }

 private:
  std::string_view text_;
  std::size_t at_;
};

// A separator followed by two digits: an optional ":" before them.
bool twoDigitsAfter(Cursor& c, char separator, std::int64_t& out) {
  Cursor probe = c;
  probe.take(separator);
  if (!probe.peekDigits(2)) return false;
  out = probe.digits(2);
  c = probe;
  return true;
}

// Everything after the date: the time, its fraction and its zone.
bool parseTimePart(Cursor c, MomentFields& f) {
  if (c.done()) return true;
  if (!c.take('T') && !c.take(' ')) return false;
  if (!c.peekDigits(2)) return false;
  f.hour = c.digits(2);
  if (twoDigitsAfter(c, ':', f.minute) && twoDigitsAfter(c, ':', f.second)) {
    if ((c.peek() == '.' || c.peek() == ',') && isDigit(c.peekAt(1))) {
      c.take(c.peek());
      int kept = 0;
      while (isDigit(c.peek())) {
        const std::int64_t digit = c.digits(1);
        if (kept < 6) f.fraction = f.fraction * 10 + digit, ++kept;
      }
      for (; kept < 6; ++kept) f.fraction *= 10;
    }
  }
  // The zone: " Z", "Z", "+01", "-01:30", "+0130", each with an optional space.
  Cursor zone = c;
  zone.take(' ');
  if (zone.take('Z') || zone.take('z')) {
    f.zoned = true;
    c = zone;
  } else if (zone.peek() == '+' || zone.peek() == '-') {
    const bool negative = zone.peek() == '-';
    zone.take(zone.peek());
    if (!zone.peekDigits(2)) return false;
    const std::int64_t hours = zone.digits(2);
    std::int64_t minutes = 0;
    twoDigitsAfter(zone, ':', minutes);
    f.zoned = true;
    f.offsetMicros = (hours * 60 + minutes) * 60'000'000 * (negative ? -1 : 1);
    c = zone;
  }
  // Like the line end of a pattern, one final newline is allowed.
  c.take('\n');
  return c.done();
}

}  // namespace

std::optional<MomentFields> readMomentFields(std::string_view text) {
  Cursor start(text, 0);
  const bool negative = start.peek() == '-';
  if (start.peek() == '+' || start.peek() == '-') start.take(start.peek());
  // The year takes as many digits as leave a valid rest, longest first.
  for (std::size_t yearDigits = 6; yearDigits >= 4; --yearDigits) {
    Cursor c = start;
    if (!c.peekDigits(yearDigits)) continue;
    MomentFields f;
    f.year = c.digits(yearDigits) * (negative ? -1 : 1);
    if (!twoDigitsAfter(c, '-', f.month) || !twoDigitsAfter(c, '-', f.day)) continue;
    Cursor lineEnd = c;
    if (lineEnd.take('\n') && lineEnd.done()) return f;
    if (parseTimePart(c, f)) return f;
  }
  return std::nullopt;
}

std::optional<std::int64_t> parseMoment(std::string_view text) {
  const auto fields = readMomentFields(text);
  if (!fields) return std::nullopt;
  const std::int64_t year = fields->year, month = fields->month, day = fields->day;
  const std::int64_t hour = fields->hour, minute = fields->minute, second = fields->second;
  const std::int64_t fraction = fields->fraction;
  // Six-digit years reach past what 64 bits of microseconds hold (about
  // ±292,277 years): such a moment is refused, never wrapped.
  const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
  std::int64_t naive = 0;
  if (__builtin_mul_overflow(seconds, std::int64_t{1'000'000}, &naive) ||
      __builtin_add_overflow(naive, fraction, &naive)) {
    return std::nullopt;
  }
  if (fields->zoned) {
    std::int64_t utc = 0;
    if (__builtin_sub_overflow(naive, fields->offsetMicros, &utc)) return std::nullopt;
    return utc;
  }
  // Local time: the wall-clock fields as the time zone reads them.
  const std::int64_t days = floorDiv(naive, 86'400'000'000);
  const std::int64_t inDay = naive - days * 86'400'000'000;
  std::int64_t y;
  unsigned mo, d;
  civilFromDays(days, y, mo, d);
  const QDateTime local(QDate(static_cast<int>(y), static_cast<int>(mo), static_cast<int>(d)),
                        QTime(0, 0).addMSecs(static_cast<int>(inDay / 1000)), Qt::LocalTime);
  if (!local.isValid()) return std::nullopt;
  std::int64_t micros = 0;
  if (__builtin_mul_overflow(static_cast<std::int64_t>(local.toMSecsSinceEpoch()), std::int64_t{1000}, &micros) ||
      __builtin_add_overflow(micros, inDay % 1000, &micros)) {
    return std::nullopt;
  }
  return micros;
}

QString dbDate(const QDate& date) {
  return QStringLiteral("%1-%2-%3")
      .arg(date.year(), 4, 10, QLatin1Char('0'))
      .arg(date.month(), 2, 10, QLatin1Char('0'))
      .arg(date.day(), 2, 10, QLatin1Char('0'));
}

std::optional<QString> dbTime(std::optional<int> minutes) {
  if (!minutes) return std::nullopt;
  return QStringLiteral("%1:%2")
      .arg(*minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(*minutes % 60, 2, 10, QLatin1Char('0'));
}

std::string rowId(std::int64_t micros, std::uint64_t counter) {
  static const char* const digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string base36;
  std::uint64_t v = micros < 0 ? static_cast<std::uint64_t>(-micros) : static_cast<std::uint64_t>(micros);
  do {
    base36.push_back(digits[v % 36]);
    v /= 36;
  } while (v != 0);
  if (micros < 0) base36.push_back('-');
  std::reverse(base36.begin(), base36.end());
  return base36 + std::to_string(counter);
}

}  // namespace vamsu::app
