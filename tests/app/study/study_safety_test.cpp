#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <set>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "app/data/study/FileStorage.h"
#include "app/data/study/LocalBackend.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyRows.h"
#include "app/data/study/StudyTime.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "tests/app/study/StudyTestSupport.h"
#include "tests/support/FakeTime.h"

// Files the reader must survive and writers that must not lose each other's
// commits.
namespace vamsu::app {
namespace {

std::string nested(int depth) {
  return R"({"tables":{"tasks":[{"id":"t","x":)" + std::string(depth, '[') + std::string(depth, ']') + "}]}}";
}

TEST(StudySafety, NestingPastTheLimitIsRefusedAndTheLimitItselfReads) {
  // Document, tables, table and row take four levels.
  const int inRow = kMaxJsonDepth - 4;
  const Study deepest = parseStudy(nested(inRow));
  EXPECT_EQ(encodeStudy(parseStudy(encodeStudy(deepest))), encodeStudy(deepest));
  EXPECT_THROW(parseStudy(nested(inRow + 1)), StudyFormatError);
  EXPECT_THROW(parseStudy(nested(20'000)), StudyFormatError);
  EXPECT_FALSE(parseDocument(std::string(20'000, '[') + std::string(20'000, ']')));
  // A whole number beyond 64 bits takes the other way in; so must depth.
  EXPECT_THROW(parseStudy(R"({"n":18446744073709551616,"tables":)" + std::string(20'000, '[')), StudyFormatError);
  // The limit takes its last level full as well, whichever way the text
  // comes in: a study read through the general library's lexer (for the
  // number beyond 64 bits before it) is written and read back.
  const std::string full = R"({"n":18446744073709551616,"tables":{"tasks":[{"id":"t","x":)" +
                           std::string(inRow, '[') + "1" + std::string(inRow, ']') + "}]}}";
  const std::string written = encodeStudy(parseStudy(full));
  EXPECT_EQ(encodeStudy(parseStudy(written)), written);

  // The writer refuses what the reader would.
  Json deep = Json::array();
  for (int i = 0; i < inRow; ++i) deep = Json::array({deep});
  Study study;
  study.put("tasks", Rows{makeRow(Json{{"x", deep}})});
  EXPECT_THROW(encodeStudy(study), JsonWriteError);
}

TEST(StudySafety, KeysReadAsTheGeneralLibraryReadsThemInLinearTime) {
  // Each pair: file text of one row, and the row as it is written back.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
      {R"({"n":6,"f":6.0,"e":1E2,"z":-0,"m":-7,"u":18446744073709551615})",
       R"({"n":6,"f":6.0,"e":100.0,"z":0,"m":-7,"u":18446744073709551615})"},
      {R"({"wide":18446744073709551616,"k":1,"k":2})", R"({"wide":18446744073709552000.0,"k":2})"},
      {R"({"s":"\u0000\u00e9\ud83d\ude00"})", "{\"s\":\"\\u0000\xC3\xA9\xF0\x9F\x98\x80\"}"},
  };
  for (const auto& [row, written] : cases) {
    const Study study = parseStudy(R"({"tables":{"t":[)" + row + "]}}");
    EXPECT_EQ(encodeJson(study.rows("t").at(0)->json()), written) << row;
    EXPECT_EQ(study.rows("t").at(0)->json(), Json::parse(row)) << row;
  }
  // A table named twice keeps its first place and its last rows, as does
  // a repeated "tables".
  const Study twice = parseStudy(R"({"tables":{"a":[{"i":1}],"b":[],"a":[{"i":2}]}})");
  EXPECT_EQ(twice.names(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(encodeJson(twice.rows("a").at(0)->json()), R"({"i":2})");
  EXPECT_THROW(parseStudy(R"({"tables":{},"tables":5})"), StudyFormatError);

  // 80,000 keys, with a repeated one among them, read and written back:
  // where each key searched the ones before, that took a hundred times the
  // work of 8,000 (41 s). Read as it is, it takes some twenty times that
  // work, not ten: the larger row no longer fits the processor's caches, so
  // each key costs more to reach. The bound lies between the two, where
  // neither a busy machine nor another processor makes one the other. The
  // work is the process's own processor time, which other processes do not
  // add to; the rounds of the two sizes take turns, so a busy spell falls on
  // both, and the least of each is compared.
  const auto rowOf = [](int keys) {
    std::string row = "{";
    for (int i = 0; i < keys; ++i) row += "\"kolom-" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    return row + "\"kolom-7\":\"laatste\"}";
  };
  const auto processorMicros = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
  };
  const auto once = [&](const std::string& row, std::string* text) {
    const std::int64_t started = processorMicros();
    *text = encodeStudy(parseStudy(R"({"tables":{"t":[)" + row + "]}}"));
    return processorMicros() - started;
  };
  const std::string small = rowOf(8'000);
  const std::string large = rowOf(80'000);
  std::string text;
  std::int64_t tenth = INT64_MAX;
  std::int64_t took = INT64_MAX;
  for (int round = 0; round < 5; ++round) {
    tenth = std::min(tenth, once(small, &text));
    took = std::min(took, once(large, &text));
  }
  const Study wide = parseStudy(R"({"tables":{"t":[)" + large + "]}}");
  EXPECT_EQ(encodeStudy(wide), text);
  const Json read = wide.rows("t").at(0)->json();
  EXPECT_EQ(read.size(), 80'000u);
  EXPECT_EQ(read.at("kolom-7"), "laatste");
  EXPECT_EQ(read.begin().key(), "kolom-0");
  EXPECT_EQ(encodeStudy(parseStudy(text)), text);
  EXPECT_LT(took, tenth * 50) << "80,000 keys against 8,000: " << took << " µs against " << tenth << " µs";
  std::printf("80,000 keys: %lld µs, 8,000 keys: %lld µs\n", static_cast<long long>(took), static_cast<long long>(tenth));
}

// The reader cuts the text at its rows and parses each alone: whatever
// the text, it reads as the document parsed whole does.
TEST(StudySafety, ARowAtATimeReadsAsTheWholeDocument) {
  const auto outcome = [](auto read) -> std::string {
    try {
      return encodeJson(read().toJson());
    } catch (const StudyFormatError&) {
      return "refused";
    }
  };
  const int inRow = kMaxJsonDepth - 4;
  const auto deep = [](int levels, bool empty) {
    return R"({"tables":{"t":[{"x":)" + std::string(levels, '[') + (empty ? "" : "1") + std::string(levels, ']') +
           "}]}}";
  };
  // simdjson refuses a list at its deepest level unless it is empty, and
  // sends a whole number beyond 64 bits to the general library's lexer,
  // which reads a repeated key otherwise: neither may make the order of
  // the text decide.
  const std::string full64 = std::string(inRow, '[') + "1" + std::string(inRow, ']');
  const std::string beside64 = std::string(kMaxJsonDepth - 1, '[') + "1" + std::string(kMaxJsonDepth - 1, ']');
  const std::string beside65 = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  const std::string wide = "18446744073709551616";
  const std::string wideRow = R"({"n":18446744073709552000.0})";
  struct Case {
    const char* name;
    std::string text;
    std::string read;  // the tables written compactly, or "refused"
  } cases[] = {
      {"brackets, quotes and backslashes in strings",
       R"({"tables":{"t":[{"a":"}]\"{[","b\\":"\\"},{"c":"\\\"]"}]}})",
       R"({"t":[{"a":"}]\"{[","b\\":"\\"},{"c":"\\\"]"}]})"},
      {"a key of the document written with an escape", R"({"t\u0061bles":{"t":[{"a":1}]}})", R"({"t":[{"a":1}]})"},
      {"rows of the same shape elsewhere", R"({"meta":{"x":[{"y":1},2]},"tables":{"t":[{"a":1}]}})",
       R"({"t":[{"a":1}]})"},
      {"a broken row elsewhere", R"({"meta":{"x":[{"y":tru}]},"tables":{"t":[]}})", "refused"},
      {"the tables twice", R"({"tables":{"a":[{"i":1}]},"v":[{}],"tables":{"b":[{"i":2},{"i":3}]}})",
       R"({"b":[{"i":2},{"i":3}]})"},
      {"rows without a comma", R"({"tables":{"t":[{"a":1}{"b":2}]}})", "refused"},
      {"a row that is no object", R"({"tables":{"t":[{"a":1},5]}})", "refused"},
      {"a table that is no list", R"({"tables":{"t":{"a":1}}})", "refused"},
      {"a whole number beyond 64 bits in a row", R"({"tables":{"t":[{"a":1},{"u":18446744073709551616}]}})",
       R"({"t":[{"a":1},{"u":18446744073709552000.0}]})"},
      {"and beside the rows", R"({"n":18446744073709551616,"tables":{"t":[{"a":1}]}})", R"({"t":[{"a":1}]})"},
      {"a number too large for a double", R"({"tables":{"t":[{"a":1e400}]}})", "refused"},
      {"a string that never closes", R"({"tables":{"t":[{"a":"open}]}})", "refused"},
      {"a row that never closes", R"({"tables":{"t":[{"a":1)", "refused"},
      {"one close too many", R"({"tables":{"t":[{"a":1}]}}})", "refused"},
      {"a mismatched close in a row", R"({"tables":{"t":[{"a":[1}]}})", "refused"},
      {"something after the document", R"({"tables":{"t":[{"a":1}]}} x)", "refused"},
      {"no object", R"([{"tables":{}}])", "refused"},
      {"a byte order mark", "\xEF\xBB\xBF{\"tables\":{}}", "refused"},
      {"no tables", R"({"version":1})", "{}"},
      {"tables that are null", R"({"tables":null})", "{}"},
      {"nested to the limit", deep(inRow, true), ""},
      {"nested to the limit, the last level full", deep(inRow, false), R"({"t":[{"x":)" + full64 + "}]}"},
      {"one level more", deep(inRow + 1, true), "refused"},
      {"one level less, the last level full", deep(inRow - 1, false), ""},
      {"a table that is no list, named again with a number beyond 64 bits in a row",
       R"({"tables":{"t":1,"t":[{"n":18446744073709551616}]}})", R"({"t":[)" + wideRow + "]}"},
      {"the limit full in a row, then a number beyond 64 bits beside the rows",
       R"({"tables":{"t":[{"x":)" + full64 + R"(}]},"n":)" + wide + "}", R"({"t":[{"x":)" + full64 + "}]}"},
      {"the number beside the rows first", R"({"n":)" + wide + R"(,"tables":{"t":[{"x":)" + full64 + "}]}}",
       R"({"t":[{"x":)" + full64 + "}]}"},
      {"the limit full in a row, then the number in the next",
       R"({"tables":{"t":[{"x":)" + full64 + R"(},{"n":)" + wide + "}]}}",
       R"({"t":[{"x":)" + full64 + "}," + wideRow + "]}"},
      {"the limit full beside the rows, then the number in a row",
       R"({"x":)" + beside64 + R"(,"tables":{"t":[{"n":)" + wide + "}]}}", R"({"t":[)" + wideRow + "]}"},
      {"one level more beside the rows, empty", R"({"x":)" + beside65 + R"(,"tables":{"t":[]}})", "refused"},
      {"and the number first", R"({"n":)" + wide + R"(,"x":)" + beside65 + R"(,"tables":{"t":[]}})", "refused"},
      {"one level more in a row, the number first",
       R"({"tables":{"t":[{"n":)" + wide + R"(},{"x":)" + std::string(inRow + 1, '[') +
           std::string(inRow + 1, ']') + "}]}}",
       "refused"},
      {"a NUL byte after the document", std::string(R"({"tables":{"t":[{"a":1}]}})") + '\0' + R"({"tables":{}})",
       "refused"},
      {"and a number beyond 64 bits in it",
       std::string(R"({"tables":{"t":[{"n":18446744073709551616}]}})") + '\0' + R"({"tables":{}})", "refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string roomy;
    roomy.reserve(c.text.size() + 64);
    roomy.assign(c.text);
    const std::string whole = outcome([&] { return parseStudyWhole(c.text); });
    if (!c.read.empty()) {
      EXPECT_EQ(whole, c.read);
    }
    EXPECT_EQ(outcome([&] { return parseStudy(c.text); }), whole);
    EXPECT_EQ(outcome([&] { return parseStudyBytes(roomy); }), whole);
  }
}

// Years of rows are read side by side: every row in its place as the
// general library reads it, the file re-encoded byte for byte, and a row
// that is no object refused with its table's name wherever it lies.
TEST(StudySafety, ALongTableReadsInOrderAndRefusesABadRowAnywhere) {
  std::string text = R"({"tables":{"study_sessions":[)";
  constexpr int kRows = 30000;
  for (int i = 0; i < kRows; ++i) {
    if (i) text += ',';
    text += R"({"id":"s)" + std::to_string(i) + R"(","minutes":)" + std::to_string(i % 97) +
            (i % 5 == 0 ? R"(,"note":6.0)" : "") + R"(,"id":"s)" + std::to_string(i) + R"(b"})";
  }
  text += "]}}";
  const Study study = parseStudy(text);
  const Rows& rows = study.rows("study_sessions");
  const Json general = Json::parse(text)["tables"]["study_sessions"];
  ASSERT_EQ(rows.size(), std::size_t(kRows));
  for (const int i : {0, 1, 4095, 4096, 12345, kRows - 1}) EXPECT_EQ(rows[std::size_t(i)]->json(), general[std::size_t(i)]) << i;
  EXPECT_EQ(encodeStudy(study), encodeStudy(parseStudy(encodeStudy(study))));

  for (const std::size_t at : {std::size_t(3), std::size_t(kRows / 2), std::size_t(kRows - 2)}) {
    std::string bad = text;
    const std::string row = R"({"id":"s)" + std::to_string(at) + R"(",)";
    const std::size_t where = bad.find(row);
    ASSERT_NE(where, std::string::npos);
    bad.insert(where, "7,");
    try {
      parseStudy(bad);
      ADD_FAILURE() << "a number as row " << at << " was read";
    } catch (const StudyFormatError& e) {
      EXPECT_EQ(std::string(e.what()), "A row of study_sessions is not an object") << at;
    }
  }
}

// All tables are read in one pass over their rows, shared out in slices
// that cross from one table into the next: each table keeps its place and
// its rows, a table named twice its first place and its last rows, as the
// general library reads the file. Two threads reading at once each get
// their own answer.
TEST(StudySafety, TablesReadSideBySideKeepTheirPlacesAndRows) {
  const std::vector<std::pair<std::string, int>> tables = {
      {"tasks", 5000}, {"courses", 3}, {"events", 0}, {"study_sessions", 9001}, {"activity", 4097}, {"tasks", 2}};
  const auto textOf = [&](const std::string& mark) {
    std::string text = R"({"version":1,"tables":{)";
    for (std::size_t t = 0; t < tables.size(); ++t) {
      if (t) text += ',';
      text += '"' + tables[t].first + R"(":[)";
      for (int i = 0; i < tables[t].second; ++i) {
        if (i) text += ',';
        text += R"({"id":")" + mark + std::to_string(t) + "-" + std::to_string(i) + R"(","n":)" + std::to_string(i) +
                "}";
      }
      text += ']';
    }
    return text + "}}";
  };
  const auto check = [&](const Study& study, const std::string& mark) {
    EXPECT_EQ(study.names(), (std::vector<std::string>{"tasks", "courses", "events", "study_sessions", "activity"}));
    const Json general = Json::parse(textOf(mark))["tables"];
    for (const std::string name : {"tasks", "courses", "events", "study_sessions", "activity"}) {
      const Rows& rows = study.rows(name);
      const Json& expected = general[name];
      ASSERT_EQ(rows.size(), expected.size()) << name;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->json() != expected[i]) {
          ADD_FAILURE() << name << " row " << i << ": " << rows[i]->json().dump();
          return;
        }
      }
    }
  };
  check(parseStudy(textOf("a")), "a");

  const std::string first = textOf("a");
  const std::string second = textOf("b");
  std::vector<Study> read(2);
  {
    std::vector<std::jthread> readers;
    readers.emplace_back([&] {
      for (int round = 0; round < 4; ++round) read[0] = parseStudy(first);
    });
    readers.emplace_back([&] {
      for (int round = 0; round < 4; ++round) read[1] = parseStudy(second);
    });
  }
  check(read[0], "a");
  check(read[1], "b");
}

TEST(StudySafety, OnlyARegularFileOfSaneSizeIsRead) {
  QTemporaryDir dir;
  const QString study = dir.filePath("vamsu.json");
  for (const std::string kind : {"fifo", "device", "1.1 GB"}) {
    SCOPED_TRACE(kind);
    QFile::remove(study);
    if (kind == "fifo") {
      ASSERT_EQ(::mkfifo(QFile::encodeName(study).constData(), 0600), 0);
    } else if (kind == "device") {
      ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(study).constData()), 0);
    } else {
      // Sparse: it takes no room on the disk.
      QFile huge(study);
      ASSERT_TRUE(huge.open(QIODevice::WriteOnly) && huge.resize(qint64{1100} << 20));
    }
    try {
      FileSystem::real().read(study, FileSystem::kMaxReadBytes);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_EQ(e.code(), kind == "1.1 GB" ? EFBIG : EINVAL);
    }
    // The backend says it cannot read the study, and does not hang.
    testing::FakeTime time;
    BackendServices services;
    services.files = &FileSystem::real();
    services.clock = &time;
    services.timers = &time;
    services.nudge = &DownloadNudge::processWide();
    services.dataFolder = dir.path();
    services.support = dir.path();
    services.cloudAllowed = false;
    auto opened = LocalBackend::open(services);
    ASSERT_TRUE(testing::finish(opened) && opened.hasValue());
    // Saying so when the file is too large: it is no passing trouble.
    EXPECT_EQ(opened.value()->readError(), kind == "1.1 GB" ? errors::tooLarge() : errors::unreadable());
  }
}

TEST(StudySafety, ValuesBeyondTheirTypeAreRefusedOrClampedNeverWrapped) {
  EXPECT_THROW(parseTime(Json("99999999:00")), RowError);
  EXPECT_THROW(parseTime(Json("-99999999:00")), RowError);
  EXPECT_EQ(parseTime(Json("23:59")), 23 * 60 + 59);
  // 64 bits of microseconds reach about 292,277 years either side of 1970.
  for (const char* moment : {"+294248-01-01T00:00:00Z", "-294248-01-01T00:00:00Z", "999999-12-31T23:59:59.999999Z",
                             "-999999-01-01T00:00:00+14:00", "999999-12-31T23:59:59"}) {
    EXPECT_EQ(parseMoment(moment), std::nullopt) << moment;
  }
  EXPECT_GT(parseMoment("+200000-01-01T00:00:00Z").value_or(0), 0);
  EXPECT_LT(parseMoment("-200000-01-01T00:00:00Z").value_or(0), 0);
  const auto huge = Doc::fromRow(*makeRow(Json{{"id", "d"}, {"title", "x"}, {"size_bytes", 1e300}}));
  EXPECT_EQ(huge.sizeBytes, std::numeric_limits<std::int64_t>::max());
  const auto low = Doc::fromRow(*makeRow(Json{{"id", "d"}, {"title", "x"}, {"size_bytes", -1e300}}));
  EXPECT_EQ(low.sizeBytes, std::numeric_limits<std::int64_t>::min());
}

std::set<std::string> sessionIds(const QString& file) {
  std::set<std::string> ids;
  const Study study = parseStudy(testing::readText(file));
  for (const Row& r : study.rows("study_sessions")) {
    ids.insert(r->json().value("id", std::string()));
  }
  return ids;
}

TEST(StudySafety, TwoProcessesCommittingAtOnceLoseNothingAcknowledged) {
  QTemporaryDir dir;
  testing::writeText(dir.filePath("vamsu.json"), R"({"tables":{"study_sessions":[{"id":"eerste"}]}})");
  constexpr int kEach = 150;
  QProcess a, b;
  a.start(QStringLiteral(STUDY_WRITER), {dir.path(), "rows", QString::number(kEach), "a"});
  b.start(QStringLiteral(STUDY_WRITER), {dir.path(), "rows", QString::number(kEach), "b"});
  ASSERT_TRUE(a.waitForFinished(-1) && b.waitForFinished(-1));
  // Each writer exits 0 only when every one of its commits was acknowledged.
  ASSERT_EQ(a.exitCode(), 0);
  ASSERT_EQ(b.exitCode(), 0);
  const std::set<std::string> ids = sessionIds(dir.filePath("vamsu.json"));
  EXPECT_EQ(ids.size(), 1u + 2 * kEach);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_TRUE(ids.count("a-" + std::to_string(i))) << i;
    EXPECT_TRUE(ids.count("b-" + std::to_string(i))) << i;
  }
}

}  // namespace
}  // namespace vamsu::app
