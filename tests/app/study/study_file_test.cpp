/*
 * Pins down the text form of a study and the functions that change, copy, merge or guard one. Most
 * tests parse literal JSON, run one function and compare the encoded result as exact text, so
 * table order, column order and the difference between 6 and 6.0 all count. Edits hand back a new
 * study, or nothing when they find nothing to change, and several tests check that the study
 * passed in stays as it was. The last test covers the moments and row ids that other tests use as
 * plain texts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/data/study/CopyWithoutSecret.h"

#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyTime.h"
#include "platform/json/Json.h"

namespace vamsu::app {
namespace {

Study studyOf(const char* json) { return parseStudy(json); }


// Gives each named table n rows that hold nothing but an id: {"tasks", 2} makes tasks0 and tasks1.
// Ids start at 0 every time, so a smaller count is a leading part of a larger one.
Study withRows(std::initializer_list<std::pair<std::string, int>> counts) {
  Study s;
  for (const auto& [table, n] : counts) {
    Rows rows;
    for (int i = 0; i < n; ++i) rows.push_back(makeRow(Json{{"id", table + std::to_string(i)}}));
    s.put(table, rows);
  }
  return s;
}

// Containers with content open over several lines, while an empty table, list or object stays on
// one line as [] or {}. Letters beyond ASCII are written raw; only the quote and the newline are
// escaped here.
TEST(StudyFile, EncodesTheDocumentByteForByte) {
  Study s;
  s.put("programs", Rows{makeRow(Json::parse(
                        R"({"id":"p1","name":"Café \"Δ\"\n","total_ec":180,"grade":6.0,"w":0.1,"trees":true,"x":null})"))});
  s.put("courses", Rows{});
  s.put("activity", Rows{makeRow(Json::parse(R"({"id":12,"at":"2024-01-01T10:00:00.000Z","list":[1,[]],"m":{}})"))});
  const std::string expected =
      "{\n"
      "  \"version\": 1,\n"
      "  \"tables\": {\n"
      "    \"programs\": [\n"
      "      {\n"
      "        \"id\": \"p1\",\n"
      "        \"name\": \"Café \\\"Δ\\\"\\n\",\n"
      "        \"total_ec\": 180,\n"
      "        \"grade\": 6.0,\n"
      "        \"w\": 0.1,\n"
      "        \"trees\": true,\n"
      "        \"x\": null\n"
      "      }\n"
      "    ],\n"
      "    \"courses\": [],\n"
      "    \"activity\": [\n"
      "      {\n"
      "        \"id\": 12,\n"
      "        \"at\": \"2024-01-01T10:00:00.000Z\",\n"
      "        \"list\": [\n"
      "          1,\n"
      "          []\n"
      "        ],\n"
      "        \"m\": {}\n"
      "      }\n"
      "    ]\n"
      "  }\n"
      "}";
  EXPECT_EQ(encodeStudy(s), expected);
  // Read back and written again: the very same bytes.
  EXPECT_EQ(encodeStudy(parseStudy(expected)), expected);
  // A study without tables still writes its version and an empty tables object, so the reader
  // finds the same outline.
  EXPECT_EQ(encodeStudy(Study()), "{\n  \"version\": 1,\n  \"tables\": {}\n}");
}

TEST(StudyFile, NumbersKeepTheirKind) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {6.0, "6.0"},        {5.75, "5.75"},       {0.1 + 0.2, "0.30000000000000004"},
      {-0.0, "-0.0"},      {1e20, "100000000000000000000.0"},
      {1e21, "1e+21"},     {1.5e21, "1.5e+21"},  {1e15, "1000000000000000.0"},
      {0.000001, "0.000001"}, {1e-7, "1e-7"},    {-2.5e-8, "-2.5e-8"},
      {123456.789, "123456.789"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doubleText(c.value), c.text) << c.value;
    // What is written reads back as the same floating number.
    const Json back = Json::parse(c.text);
    // Checked apart from the value, because get<double> would also accept a whole 6 and the
    // comparison below would then pass.
    EXPECT_TRUE(back.is_number_float()) << c.text;
    // Equality takes -0.0 and 0.0 for the same number, so the minus sign is held by the text
    // comparison above.
    EXPECT_EQ(back.get<double>(), c.value) << c.text;
  }
  // The fourth number is the largest unsigned 64-bit value and must not pass through a double,
  // which would round it. 1e2 has an exponent, so it is floating and comes back as 100.0.
  EXPECT_EQ(encodeJson(Json::parse(R"([6, 6.0, -7, 18446744073709551615, 1e2])")),
            "[6,6.0,-7,18446744073709551615,100.0]");
  // JSON has no form for NaN, and the byte 0xff never occurs in UTF-8; both throw instead of
  // writing text no reader would take.
  EXPECT_THROW(doubleText(std::nan("")), JsonWriteError);
  EXPECT_THROW(encodeJson(Json(std::string("\xff"))), JsonWriteError);
  // Only the control character below 0x20 is escaped; 0x7f, the slash and é pass through as they
  // are.
  EXPECT_EQ(encodeJson(Json(std::string("a\x01\x7f/é"))), "\"a\\u0001\x7f/é\"");
}

TEST(StudyFile, ParseRefusesWhatIsNoStudy) {
  struct Case {
    const char* text;
    // "*" accepts any exception, whatever its text, for cases where the wording is not fixed here.
    const char* message;  // empty: parses
  } cases[] = {
      {"{}", ""},
      {R"({"version":7,"tables":{"a":[{"id":"x"}]}})", ""},
      {R"({"tables":null})", ""},
      {"[1,2]", "Geen Vamsu-bestand"},
      {"\"tekst\"", "Geen Vamsu-bestand"},
      {R"({"tables":[]})", "Geen tabellen"},
      {R"({"tables":{"a":{}}})", "*"},
      {R"({"tables":{"a":[1]}})", "*"},
      {"{\"tables\":", "*"},
  };
  for (const auto& c : cases) {
    // Stays empty when nothing is thrown, so a text that parses against expectation shows up as an
    // empty message beside the expected one.
    std::string message;
    try {
      parseStudy(c.text);
    } catch (const std::exception& e) {
      message = std::string(c.message) == "*" ? "*" : e.what();
    }
    EXPECT_EQ(message, c.message) << c.text;
    // The two readers must agree: tryParseStudy gives a study exactly where parseStudy does not
    // throw.
    EXPECT_EQ(tryParseStudy(std::string(c.text)).has_value(), std::string(c.message).empty()) << c.text;
  }
  // A version other than 1 is no reason to refuse: the rows are read all the same.
  EXPECT_EQ(parseStudy(R"({"version":7,"tables":{"a":[{"id":"x"}]}})").rows("a").size(), 1u);
  EXPECT_FALSE(tryParseStudy(std::nullopt));
}

// At least half of the counted rows must remain, with deliberate removals credited: from 100 rows
// 50 passes, 49 fails, and 49 with 1 removed passes again. Losing every programme fails whatever
// the count, even with 5 rows before, 5 after and 5 credited.
TEST(StudyFile, LossGuard) {
  struct Case {
    const char* name;
    Study before, after;
    std::size_t removed;
    bool keeps;
  } cases[] = {
      {"half stays", withRows({{"tasks", 100}}), withRows({{"tasks", 50}}), 0, true},
      {"below half", withRows({{"tasks", 100}}), withRows({{"tasks", 49}}), 0, false},
      {"below half, removed on purpose", withRows({{"tasks", 100}}), withRows({{"tasks", 49}}), 1, true},
      {"every programme lost", withRows({{"programs", 1}, {"tasks", 4}}), withRows({{"tasks", 5}}), 5, false},
      {"no programme before", withRows({{"tasks", 2}}), withRows({{"tasks", 2}}), 0, true},
      {"chat does not count before",
       withRows({{"tasks", 10}, {"chat_messages", 100}}), withRows({{"tasks", 5}}), 0, true},
      {"chat does not count after",
       withRows({{"tasks", 10}}), withRows({{"tasks", 4}, {"chat_messages", 100}}), 0, false},
      {"from nothing", Study(), withRows({{"programs", 1}}), 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keepsStudy(c.before, c.after, c.removed), c.keeps) << c.name;
  }
}

// Dependants are treated in two ways: grade items and practice rows go with the course, while
// sessions and tasks stay and have their course_id set to null. Only rows that disappear count as
// removed, so the five sessions and the task that are cleared add nothing to the 5.
TEST(StudyFile, DeletingACourseTakesItsDependants) {
  const Study s = studyOf(R"({"tables":{
    "courses":[{"id":"c1"},{"id":"c2"}],
    "grade_items":[{"id":"g1","course_id":"c1"},{"id":"g2","course_id":"c1"},{"id":"g3","course_id":"c1"},{"id":"g4","course_id":"c2"}],
    "exam_practice":[{"id":"e1","course_id":"c1"}],
    "study_sessions":[{"id":"s1","course_id":"c1","minutes":5},{"id":"s2","course_id":"c2"},{"id":"s3","course_id":"c1"},
                      {"id":"s4","course_id":"c1"},{"id":"s5","course_id":"c1"},{"id":"s6","course_id":"c1"}],
    "tasks":[{"id":"t1","course_id":"c1","title":"x"}]}})");
  const std::string before = encodeStudy(s);
  const auto edit = deleteRow(s, "courses", "c1");
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->removed, 5u);  // the course, 3 grade items, 1 practice row
  // exam_practice loses its only row but stays as an empty table, and a cleared course_id keeps
  // its place among the columns.
  EXPECT_EQ(encodeJson(edit->tables.toJson()),
            R"({"courses":[{"id":"c2"}],"grade_items":[{"id":"g4","course_id":"c2"}],"exam_practice":[],)"
            R"("study_sessions":[{"id":"s1","course_id":null,"minutes":5},{"id":"s2","course_id":"c2"},)"
            R"({"id":"s3","course_id":null},{"id":"s4","course_id":null},{"id":"s5","course_id":null},)"
            R"({"id":"s6","course_id":null}],"tasks":[{"id":"t1","course_id":null,"title":"x"}]})");
  EXPECT_EQ(encodeStudy(s), before);  // the input is untouched
  // An unknown row or table gives no edit at all, which a caller can tell from an edit that
  // removed nothing.
  EXPECT_FALSE(deleteRow(s, "courses", "nope"));
  EXPECT_FALSE(deleteRow(s, "absent", "c1"));
}

// The id is stored as the number 12 and asked for as the text "12". The update finds it and leaves
// it a number.
TEST(StudyFile, RowEditsFindIdsAsTexts) {
  const Study s = studyOf(R"({"tables":{"activity":[{"id":12,"at":"x"}],"tasks":[{"id":"a","title":"t"}]}})");
  // The patch names summary first, yet the result has at before it: a column the row already has
  // is changed in place, a new one goes to the end.
  const auto updated = updateRow(s, "activity", "12", Json{{"summary", "s"}, {"at", "y"}});
  ASSERT_TRUE(updated);
  EXPECT_EQ(encodeJson(updated->toJson()["activity"]), R"([{"id":12,"at":"y","summary":"s"}])");
  // A missing row or table is reported even when the patch is empty and would change nothing.
  EXPECT_FALSE(updateRow(s, "tasks", "b", Json::object()));
  EXPECT_FALSE(updateRow(s, "none", "a", Json::object()));
  // Inserting into a table that does not exist creates it after the others, in the new study only.
  const Study inserted = insertRow(s, "goals", Json{{"id", "g"}});
  EXPECT_EQ(inserted.names(), (std::vector<std::string>{"activity", "tasks", "goals"}));
  EXPECT_FALSE(s.hasTable("goals"));
}

// The plain name is tried first and numbering starts at 2: tirlu and tirlu-2 are taken, so tirlu-3
// comes out. Which names are taken is asked through the callback, so the test needs no files on
// disk.
TEST(StudyFile, FreePathSkipsTakenNames) {
  const std::set<QString> taken{"/k/tirlu.json", "/k/tirlu-2.json"};
  EXPECT_EQ(freePath("/k", "tirlu", [&](const QString& p) { return taken.count(p) > 0; }), "/k/tirlu-3.json");
  EXPECT_EQ(freePath("/k", "ander", [&](const QString& p) { return taken.count(p) > 0; }), "/k/ander.json");
}

TEST(StudyFile, SecretsStayOutOfCopies) {
  const std::string plain = "{\n  \"version\": 1,\n  \"tables\": {\"a\": []}}";
  // Without a mailbox the text is handed back, not encoded again; an encoder would have put "a" on
  // a line of its own.
  EXPECT_EQ(withoutSecret(plain), plain);  // same bytes, even unusual spacing
  // With a mailbox the text is encoded anew without that table, which is why the one-line input
  // comes out indented. The 1.0 still keeps its kind.
  EXPECT_EQ(withoutSecret(R"({"version":1,"tables":{"postbus":[{"secret":"s"}],"b":[{"v":1.0}]}})"),
            "{\n  \"version\": 1,\n  \"tables\": {\n    \"b\": [\n      {\n        \"v\": 1.0\n      }\n    ]\n  }\n}");
  // Text that is no study gives no copy at all, since it cannot be told what it holds.
  EXPECT_EQ(withoutSecret("[1]"), std::nullopt);
  EXPECT_EQ(withoutSecret("kapot"), std::nullopt);
  // Works on text that need not be JSON. Each value becomes an empty string and the spacing around
  // the colon is made regular; a value whose closing quote is missing is dropped up to the end of
  // the text.
  EXPECT_EQ(scrubSecrets(R"(x "secret" : "abc", "secret":"d" "secret":"open)"),
            R"(x "secret": "", "secret": "" "secret": "")");
  // Both the exact key and a colon after it are needed: the first has no colon, the second is a
  // longer word.
  EXPECT_EQ(scrubSecrets(R"("secret" 5 "secretly": "no")"), R"("secret" 5 "secretly": "no")");
}

// What a backup streams as it reads is a study the study's reader reads,
// however the text comes in pieces; a byte after the document is text that
// does not read, and nothing of a mailbox is ever handed on.
TEST(StudyFile, TheCopysSurveyReadsWhatTheStudyReaderReads) {
  // Built by length, because a NUL inside a literal would end the text there.
  const std::string nul(1, '\0');
  const std::string mailbox = R"({"tables":{"postbus":[{"secret":"geheim"}]}})";
  struct Case {
    const char* name;
    std::string text;
    CopyForm form;  // the survey's, and the rewrite's after a mailbox
    bool reads;
  } cases[] = {
      {"a study", R"({"version":1,"tables":{"a":[{"x":[1,{"y":null}]}]}})", CopyForm::same, true},
      {"white space after it", "{\"tables\":null} \t\r\n ", CopyForm::same, true},
      {"a mailbox", R"({"tables":{"a":[],"postbus":[{"secret":"geheim"}]}})", CopyForm::rewritten, true},
      {"a NUL byte after it", R"({"tables":{}})" + nul, CopyForm::whole, false},
      {"a NUL byte and a mailbox after it", R"({"tables":{}})" + nul + mailbox, CopyForm::whole, false},
      {"the same after a number beyond 64 bits", R"({"n":18446744073709551616,"tables":{}})" + nul + mailbox,
       CopyForm::whole, false},
      {"a mailbox, then a NUL byte", R"({"tables":{"postbus":[]}}  )" + nul, CopyForm::whole, false},
      {"another byte after it", R"({"tables":{}}x)", CopyForm::whole, false},
      {"a second document after it", R"({"tables":{}})" + mailbox, CopyForm::whole, false},
      {"text that does not read", R"({"tables":{"a":[})", CopyForm::whole, false},
      {"nothing", "", CopyForm::whole, false},
      {"tables that are no object", R"({"tables":[]})", CopyForm::whole, false},
      {"a row that is no object", R"({"tables":{"a":[[]]}})", CopyForm::whole, false},
      {"not an object", R"([{"tables":{}}])", CopyForm::none, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string handed;
    std::size_t at = 0;
    // Hands over one byte per call whatever room is offered, so every token is split at every
    // possible place. Returning 0 marks the end.
    const ReadSome byteByByte = [&](char* into, std::size_t) -> std::size_t {
      if (at == c.text.size()) return 0;
      *into = c.text[at++];
      return 1;
    };
    CopyForm form = surveyCopy(byteByByte, [&](std::string_view piece) { handed.append(piece); });
    // Only for this form must the pieces add up to the full text; in the other cases the survey
    // may stop early.
    if (form == CopyForm::same) {
      EXPECT_EQ(handed, c.text);
    }
    // Whatever the outcome, the pieces handed on are an unchanged beginning of the text.
    EXPECT_EQ(c.text.compare(0, handed.size(), handed), 0);
    EXPECT_EQ(handed.find("geheim"), std::string::npos);
    // The rewrite reads the text again from its start, and its answer replaces the survey's. A
    // mailbox followed by a NUL byte must therefore end as whole, whichever of the two notices the
    // byte.
    if (form == CopyForm::rewritten) {
      std::string copy;
      form = rewriteCopy(FileSystem::readingOf(c.text), [&](std::string_view piece) { copy.append(piece); });
      EXPECT_EQ(copy.find("geheim"), std::string::npos);
    }
    EXPECT_EQ(form, c.form);
    bool reads = true;
    // Only StudyFormatError counts as not reading; any other exception makes the test fail.
    try {
      (void)parseStudy(c.text);
    } catch (const StudyFormatError&) {
      reads = false;
    }
    EXPECT_EQ(reads, c.reads);
  }
}

// Documents are left out and a course loses its folder_path. The tables come in a fixed order,
// programs before courses, though the input has them the other way round.
TEST(StudyFile, PostbusSnapshotDropsFoldersAndOtherTables) {
  const Study s = studyOf(R"({"tables":{"documents":[{"id":"d"}],"courses":[{"id":"c","folder_path":"/x","name":"n"}],"programs":[{"id":"p"}]}})");
  EXPECT_EQ(encodeJson(forPostbus(s).toJson()), R"({"programs":[{"id":"p"}],"courses":[{"id":"c","name":"n"}]})");
}

TEST(StudyFile, DeviceCopyMergeAddsWhatWasMadeElsewhereAfterTheSplit) {
  const Study local = studyOf(R"({"tables":{
    "programs":[{"id":"p","created_at":"2024-01-01T00:00:00.000Z"}],
    "tasks":[{"id":"t1","created_at":"2024-02-01T00:00:00.000Z","title":"mine"}]}})");
  const Study cloud = studyOf(R"({"tables":{
    "programs":[{"id":"p","created_at":"2024-01-01T00:00:00.000Z"},{"id":"p2","created_at":"2024-05-01T00:00:00.000Z"}],
    "tasks":[{"id":"t1","created_at":"2024-02-01T00:00:00.000Z","title":"theirs"},
             {"id":"t2","created_at":"2024-02-01T00:00:00.000Z"},
             {"id":"t3","created_at":"2024-03-01T00:00:00.000Z"},
             {"id":"t4","created_at":"niet"},{"created_at":"2024-04-01T00:00:00.000Z"}],
    "postbus":[{"id":"postbus","created_at":"2024-06-01T00:00:00.000Z"}],
    "goals":[{"id":"g","created_at":"2024-03-02T00:00:00.000Z"}]}})");
  // The split falls on the created_at of t1, the latest moment both copies share here. Only rows
  // made strictly after it can come from the cloud.
  const auto split = splitMoment(local, cloud);
  ASSERT_TRUE(split);
  EXPECT_EQ(isoMoment(*split), "2024-02-01T00:00:00.000Z");
  // Being newer is not enough: a row without an id and the postbus table are passed over, as is
  // t4, whose created_at names no moment. For t1, present on both sides, the local title wins.
  const MergedCopy merged = mergeDeviceCopy(local, cloud);
  EXPECT_EQ(merged.added, 2u);  // t3 and g; t2 at the split, p2 a programme
  EXPECT_EQ(encodeJson(merged.tables.toJson()),
            R"({"programs":[{"id":"p","created_at":"2024-01-01T00:00:00.000Z"}],)"
            R"("tasks":[{"id":"t1","created_at":"2024-02-01T00:00:00.000Z","title":"mine"},)"
            R"({"id":"t3","created_at":"2024-03-01T00:00:00.000Z"}],)"
            R"("goals":[{"id":"g","created_at":"2024-03-02T00:00:00.000Z"}]})");
  // Without a local programme the cloud's come along.
  EXPECT_EQ(mergeDeviceCopy(Study(), cloud).tables.rows("programs").size(), 2u);
}

// An edit comes back only when there is something to do: no courses at all, or loose study time
// with move set. Names are matched without regard to case or outer spaces, so " FOKUS" is found by
// "Fokus".
TEST(StudyFile, GeneralActivity) {
  const std::vector<QString> names{"Focus", "Fokus"};
  const auto run = [&](const char* json, bool move) {
    return withoutGeneral(studyOf(json), names, "new", move, " Focus ", "2024-01-01T00:00:00.000Z", "busy");
  };
  EXPECT_FALSE(run(R"({"tables":{"courses":[{"id":"c"}]}})", true));  // no programme
  // The session has no course, but general_moved says the move was already done, so it is not done
  // twice.
  EXPECT_FALSE(run(R"({"tables":{"programs":[{"id":"p","general_moved":true}],"courses":[{"id":"c"}],
                     "study_sessions":[{"id":"s"}]}})", true));
  EXPECT_FALSE(run(R"({"tables":{"programs":[{"id":"p"}],"courses":[{"id":"c"}],"study_sessions":[{"id":"s"}]}})", false));

  // No courses: a new general activity, in the focus programme.
  auto edit = run(R"({"tables":{"programs":[{"id":"p1","status":"done"},{"id":"p2","kind":"focus"}]}})", false);
  ASSERT_TRUE(edit);
  // p2 is chosen for its kind although p1 comes first. The given name is stored with its spaces.
  EXPECT_EQ(encodeJson(edit->tables.toJson()["courses"]),
            R"([{"id":"new","created_at":"2024-01-01T00:00:00.000Z","program_id":"p2","name":" Focus ","color":0,"sort":10,"status":"busy"}])");

  // Loose study time moves to an existing course named like the general one.
  edit = run(R"({"tables":{"programs":[{"id":"p"}],"courses":[{"id":"a","name":"Wiskunde"},{"id":"f","name":" FOKUS"}],
               "study_sessions":[{"id":"s1"},{"id":"s2","course_id":"gone"},{"id":"s3","course_id":"a"}]}})", true);
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->removed, 0u);
  // Loose means having no course_id or one that names no existing course: s1 and s2 move to f, s3
  // keeps a.
  EXPECT_EQ(encodeJson(edit->tables.toJson()["study_sessions"]),
            R"([{"id":"s1","course_id":"f"},{"id":"s2","course_id":"f"},{"id":"s3","course_id":"a"}])");
  // The mark that makes a later run return nothing.
  EXPECT_EQ(encodeJson(edit->tables.toJson()["programs"]), R"([{"id":"p","general_moved":true}])");
  EXPECT_EQ(edit->tables.rows("courses").size(), 2u);
}

TEST(StudyTime, MomentsAndIds) {
  // Moments are microseconds since 1970 in UTC. Three decimals are written when the microseconds
  // end in 000, six otherwise.
  EXPECT_EQ(isoMoment(1'700'000'000'123'000), "2023-11-14T22:13:20.123Z");
  EXPECT_EQ(isoMoment(1'700'000'000'123'456), "2023-11-14T22:13:20.123456Z");
  EXPECT_EQ(isoMoment(0), "1970-01-01T00:00:00.000Z");
  // Three spellings of one moment: UTC, an offset of an hour, and the form without separators. The
  // seventh decimal is cut off; rounding would give 123457.
  for (const char* text : {"2023-11-14T22:13:20.123456Z", "2023-11-14T23:13:20.123456+01:00",
                           "20231114T221320.1234567Z"}) {
    EXPECT_EQ(parseMoment(text), 1'700'000'000'123'456) << text;
  }
  // A date without a zone is local midnight, 23:00 UTC the day before, so this needs the tests to
  // run in that time zone.
  EXPECT_EQ(parseMoment("2024-03-01"), 1'709'247'600'000'000);  // local midnight in Amsterdam
  EXPECT_FALSE(parseMoment("gisteren"));
  EXPECT_EQ(rowId(0, 0), "00");
  // The first number is written in base 36, the second in decimal right after it: 36 * 36 + 35 is
  // "10z", then "12". The second keeps ids of the same moment apart.
  EXPECT_EQ(rowId(36 * 36 + 35, 12), "10z12");
  EXPECT_NE(rowId(5, 1), rowId(5, 2));
}

}  // namespace
}  // namespace vamsu::app
