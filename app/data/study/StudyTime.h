#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vamsu::app {

// A moment as the study writes it: ISO-8601 in UTC,
// YYYY-MM-DDTHH:MM:SS.mmm, three more digits when the microseconds are not
// zero, then "Z".
std::string isoMoment(std::int64_t microsSince1970);

// Microseconds since 1970 of a moment text: a date ("2024-03-01" or
// "20240301"), optionally a time ("T" or a space, then HH, :MM, :SS and a
// fraction, of which six digits count), optionally "Z" or an offset. A text
// without a zone is local time. None when the text is not of that form.
std::optional<std::int64_t> parseMoment(std::string_view text);

// The fields of a moment text as written, before any calendar arithmetic.
struct MomentFields {
  std::int64_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::int64_t fraction = 0;  // microseconds: the first six digits
  bool zoned = false;
  std::int64_t offsetMicros = 0;
  bool operator==(const MomentFields&) const = default;
};
std::optional<MomentFields> readMomentFields(std::string_view text);

// The calendar date as the study writes it: YYYY-MM-DD.
QString dbDate(const QDate& date);
// Minutes since midnight as HH:MM; hours are not wrapped at 24.
std::optional<QString> dbTime(std::optional<int> minutes);

// The id of a new row: the moment in microseconds written in base 36 (digits
// and lower-case letters), followed by the decimal counter.
std::string rowId(std::int64_t microsSince1970, std::uint64_t counter);

}  // namespace vamsu::app
