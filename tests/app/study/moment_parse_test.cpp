/*
 * Holds readMomentFields, the hand-written moment reader, to a regular expression that spells out
 * the same grammar. Both answers go through show and are compared as text, so a refusal, a
 * differing field or a missing zone all count as disagreement. One test uses picked edge cases,
 * the other 20000 damaged copies of one valid moment. A change to the grammar has to reach both
 * the reader and the pattern.
 */
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/data/study/StudyTime.h"

namespace vamsu::app {
namespace {

// The grammar of accepted moments written as a pattern: the reference that the
// hand-written reader must agree with on every input, accepted or not.
std::optional<MomentFields> byPattern(const std::string& text) {
  // Only the shape is matched, not ranges: 2024-13-40T25:61:61Z is accepted. The year first grabs
  // up to six digits, then gives back what month and day need, so 20240301 splits into 2024, 03,
  // 01. The closing $ also matches before one final newline, so a date followed by a newline is
  // accepted.
  static const QRegularExpression form(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const auto m = form.match(QString::fromStdString(text));
  if (!m.hasMatch()) return std::nullopt;
  const auto num = [&](int g) { return m.captured(g).isEmpty() ? 0LL : m.captured(g).toLongLong(); };
  MomentFields f;
  f.year = num(1), f.month = num(2), f.day = num(3);
  f.hour = num(4), f.minute = num(5), f.second = num(6);
  const QString frac = m.captured(7);
  // Takes six digits, padding with zeros or cutting without rounding: 5 gives 500000, 1234567
  // gives 123456.
  for (int i = 0; i < 6; ++i) f.fraction = f.fraction * 10 + (i < frac.size() ? frac[i].digitValue() : 0);
  if (!m.captured(8).isEmpty()) {
    f.zoned = true;
    if (!m.captured(9).isEmpty()) {
      // Z leaves group 9 empty and skips this; -0130 gives 90 minutes, so -5'400'000'000.
      f.offsetMicros = (num(10) * 60 + num(11)) * 60'000'000;
      if (m.captured(9) == QLatin1String("-")) f.offsetMicros = -f.offsetMicros;
    }
  }
  return f;
}

std::string show(const std::optional<MomentFields>& f) {
  if (!f) return "none";
  return std::to_string(f->year) + "/" + std::to_string(f->month) + "/" + std::to_string(f->day) +
         " " + std::to_string(f->hour) + ":" + std::to_string(f->minute) + ":" +
         std::to_string(f->second) + "." + std::to_string(f->fraction) +
         (f->zoned ? " z" + std::to_string(f->offsetMicros) : "");
}

TEST(MomentReader, AgreesWithTheGrammarOnTrickyInputs) {
  const char* cases[] = {
      "2023-11-14T22:13:20.123456Z", "2023-11-14T23:13:20.123456+01:00", "20231114T221320.1234567Z",
      "2024-03-01", "20240301", "2024-0301", "202403-01", "+002024-03-01", "-002024-03-01",
      "12024-03-01", "2024-03-01T10", "2024-03-01T1030", "2024-03-01T10:30", "2024-03-01 10:30:15",
      "2024-03-01T10:30:15,5", "2024-03-01T10:30:15.", "2024-03-01T10:30.5", "2024-03-01T10Z",
      "2024-03-01T10 Z", "2024-03-01T10z", "2024-03-01T10+01", "2024-03-01T10-0130",
      "2024-03-01T10:30+01:3", "2024-03-01T10:30 +0100", "2024-03-01T10:30:15.123+01:00x",
      "2024-03-01\n", "2024-03-01T10:30Z\n", "2024-03-01\nT10", "2024-03-01T", "2024-3-01",
      "gisteren", "", "2024-03-01T10:30:15.123456789Z", "2024-13-40T25:61:61Z",
      "2024-03-31T02:30", "2024-10-27T02:30", "999-01-01", "2024-03-01T10:30ZZ",
  };
  for (const char* text : cases) {
    EXPECT_EQ(show(readMomentFields(text)), show(byPattern(text))) << '"' << text << '"';
  }
}

TEST(MomentReader, AgreesWithTheGrammarOnRandomInputs) {
  std::mt19937 random(20241216);
  int accepted = 0;
  const std::string alphabet = "0123456789-:T Z+.,z\n";
  for (int i = 0; i < 20000; ++i) {
    // Start from a valid moment and damage it a little, so most inputs are near misses.
    std::string text = "2024-03-01T10:30:15.25+01:00";
    const int edits = static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      // May equal the length: an insert then appends, while the other two edits do nothing.
      const std::size_t at = random() % (text.size() + 1);
      switch (random() % 3) {
        case 0: if (at < text.size()) text.erase(at, 1); break;
        case 1: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        default: if (at < text.size()) text[at] = alphabet[random() % alphabet.size()]; break;
      }
    }
    // From 28 characters the new length is 0 to 28, or 14 to 42. Growth pads with NUL bytes, which
    // the pattern refuses.
    text.resize(random() % (text.size() + 1) + (random() % 2 ? text.size() : 0) / 2);
    ASSERT_EQ(show(readMomentFields(text)), show(byPattern(text))) << '"' << text << '"';
    accepted += readMomentFields(text) ? 1 : 0;
  }
  // Both sides of the grammar must be exercised, not only refusals.
  EXPECT_GT(accepted, 2000);
  EXPECT_LT(accepted, 18000);
}

}  // namespace
}  // namespace vamsu::app
