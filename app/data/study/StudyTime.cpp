#include "data/study/StudyTime.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cstdio>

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

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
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

std::optional<std::int64_t> parseMoment(std::string_view text) {
  static const QRegularExpression form(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const auto m = form.match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  if (!m.hasMatch()) return std::nullopt;
  const auto num = [&](int group) { return m.captured(group).isEmpty() ? 0LL : m.captured(group).toLongLong(); };
  const std::int64_t year = num(1), month = num(2), day = num(3);
  const std::int64_t hour = num(4), minute = num(5), second = num(6);
  std::int64_t fraction = 0;
  const QString frac = m.captured(7);
  for (int i = 0; i < 6; ++i) {
    fraction = fraction * 10 + (i < frac.size() ? frac[i].digitValue() : 0);
  }
  const std::int64_t naive =
      (daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second) * 1'000'000 +
      fraction;
  if (!m.captured(8).isEmpty()) {
    std::int64_t offset = 0;
    if (!m.captured(9).isEmpty()) {
      offset = (num(10) * 60 + num(11)) * 60'000'000;
      if (m.captured(9) == QLatin1String("-")) offset = -offset;
    }
    return naive - offset;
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
  return local.toMSecsSinceEpoch() * 1000 + inDay % 1000;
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
