// Mutated study files against the reader, the writer and the row readers.
//
//   study_fuzz [rounds] [seed]   a seeded mutation loop over built-in seeds
//                                (FuzzLoop.h; CTest runs it; `make fuzz`
//                                runs it under clang's AddressSanitizer and
//                                UndefinedBehaviorSanitizer)
//
// Built with -DSTUDY_LIBFUZZER and -fsanitize=fuzzer the same check is
// libFuzzer's target instead.
//
// Every input reads alike a row at a time and parsed whole, or is refused by
// both for the same reason. Every input's copy without its secret,
// streamed, equals the one made from the document read whole. The day's
// backup of an input, read in short pieces, is made exactly when the
// study's reader reads it, and is that copy. Every input is either refused
// with the reader's error or read; what is read is written, and what is
// written reads back to the same text. Every row goes through every row
// reader, which may refuse it with RowError only.
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <optional>
#include <string>

#include "app/data/study/CopyWithoutSecret.h"
#include "app/data/study/StudyBackup.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/Json.h"
#include "tests/app/study/fuzz/MemoryFiles.h"
#ifndef STUDY_LIBFUZZER
#include "tests/app/study/fuzz/FuzzLoop.h"
#endif

namespace {

using namespace vamsu;
using namespace vamsu::app;

[[noreturn]] void broken(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "study_fuzz: %s\ninput (%zu bytes): %.400s\n", what.c_str(), input.size(), input.c_str());
  std::abort();
}

template <typename T>
void readRow(const StudyRow& row) {
  try {
    (void)T::fromRow(row);
  } catch (const RowError&) {
  }
}

void readRows(const StudyRow& row) {
  readRow<Program>(row);
  readRow<Period>(row);
  readRow<Course>(row);
  readRow<GradeItem>(row);
  readRow<Task>(row);
  readRow<AgendaEvent>(row);
  readRow<Doc>(row);
  readRow<StudySession>(row);
  readRow<Goal>(row);
  readRow<WeekLog>(row);
  readRow<ExamPractice>(row);
  readRow<Activity>(row);
  row.forEach([](std::string_view, const Cell& cell) {
    const Json value = cell.json();
    try {
      (void)parseTime(value);
    } catch (const RowError&) {
    }
    try {
      (void)parseStamp(value);
    } catch (const RowError&) {
    }
  });
}

// What the reader makes of a text: the study it read, written out, or why
// it refused.
template <typename Read>
std::string outcomeOf(Read read) {
  try {
    return encodeStudy(read());
  } catch (const StudyFormatError& e) {
    return std::string("refused: ") + e.what();
  } catch (const JsonWriteError&) {
    return "not writable";
  }
}

// The day's backup of the text as the cloud folder's storage makes it, the
// study read in pieces that end anywhere, or none.
std::optional<std::string> backupOf(const std::string& input) {
  fuzz::MemoryFiles files;
  files.piece = 1 + input.size() % 23;
  const QString study = QStringLiteral("/s/vamsu.json");
  const QString backup = QStringLiteral("/s/Back-ups/vamsu-2024-06-10.json");
  files.makeFolders(QStringLiteral("/s/Back-ups"));
  files.files[study] = input;
  backUpStudy(files, study, backup);
  const std::size_t left = files.files.size() - 1;
  const auto made = files.files.find(backup);
  if (left != (made == files.files.end() ? 0 : 1)) broken("a backup left a temporary behind", input);
  if (made == files.files.end()) return std::nullopt;
  return made->second;
}

void checkOne(const std::string& input) {
  // A backup streams the text; the document read whole is what it must
  // equal, byte for byte.
  if (withoutSecret(input) != wholeWithoutSecret(input)) broken("a streamed copy differs from the whole one", input);
  // Bytes read whole are parsed where they lie, with room after them: the
  // same text must read alike either way.
  std::string roomy;
  roomy.reserve(input.size() + 64);
  roomy.assign(input);
  const std::string outcome = outcomeOf([&] { return parseStudy(input); });
  if (outcome != outcomeOf([&] { return parseStudyBytes(roomy); })) {
    broken("bytes parsed where they lie read otherwise than a copy", input);
  }
  // The reader parses a row at a time; the document parsed whole is what
  // it must read alike.
  if (outcome != outcomeOf([&] { return parseStudyWhole(input); })) {
    broken("a study read a row at a time reads otherwise than read whole", input);
  }
  // The backup streams what the survey calls a study: the study's reader
  // must read it too, and nothing else has one.
  const std::optional<std::string> backup = backupOf(input);
  const bool refused = outcome.rfind("refused", 0) == 0;
  if (backup && *backup != withoutSecret(input)) broken("a backup is not the copy without the secret", input);
  if (backup && refused) broken("a backup of a text the study's reader refuses", input);
  if (!backup && !refused && outcome != "not writable") {
    broken("no backup of a study the reader reads", input);
  }
  Study study;
  try {
    study = parseStudy(input);
  } catch (const StudyFormatError&) {
    (void)parseDocument(input);
    return;
  } catch (const std::exception& e) {
    broken(std::string("the reader failed with another error: ") + e.what(), input);
  }
  for (const auto& [name, rows] : study.tables()) {
    for (const Row& row : *rows) readRows(*row);
  }
  std::string text;
  try {
    text = encodeStudy(study);
  } catch (const JsonWriteError&) {
    return;  // a text that is not UTF-8 cannot come from the reader, but a refusal is fine
  }
  try {
    if (encodeStudy(parseStudy(text)) != text) broken("a written study reads back differently", input);
  } catch (const std::exception& e) {
    broken(std::string("a written study does not read back: ") + e.what(), input);
  }
  (void)withoutSecret(text);
}

#ifndef STUDY_LIBFUZZER
const char* const kSeeds[] = {
    R"({"version":1,"tables":{"courses":[{"id":"c1","name":"Wiskunde","color":"#ff0000","created_at":"2024-06-10T08:00:00.000Z","credits":6,"weight":6.0}],"study_sessions":[{"id":"s1","course_id":"c1","started_at":"2024-06-10T10:00:00.000+02:00","minutes":25,"start_time":"09:30"}]}})",
    R"({"tables":{"documents":[{"id":"d","title":"x","size_bytes":1e300,"created_at":"+292278-01-01T00:00:00Z"}],"tasks":[{"id":1,"title":"t","due_date":"2024-02-30","done":true}]}})",
    R"({"tables":{"agenda_events":[{"id":"e","title":"x","start_time":"99999999:00","date":"999999-12-31"}],"goals":[{"id":"g","minutes":-9223372036854775808}]}})",
    R"({"tables":{"t":[{"a":1,"a":{"b":[1,2,{"c":null}]},"u":18446744073709551616,"s":"\u00e9\ud83d\ude00\u0000"}]},"tables":{"postbus":[{"secret":"x"}]}})",
    R"({"version":1,"tables":{"periods":[{"id":"p","name":"P1","start_date":"2024-09-01","end_date":"2025-01-31"}],"grade_items":[{"id":"g","course_id":"c","grade":7.5,"attempt":2}]}})",
    R"({"version":1,"x":[{"y":1e2}],"tables":{"a":[{"n":-0.0,"n":0.10,"t":"\u00e9\/"}],"postbus":[{"secret":"s"}],"b":[[],{},1,"t",null]}})",
    // A table that is no list, named again with a list whose row holds a
    // whole number beyond 64 bits: which the reader meets first decides.
    R"({"tables":{"t":1,"t":[{"n":18446744073709551616}]}})",
    // An object like a row under a list in a list, and quotes, backslashes
    // and brackets in strings and keys.
    R"({"x":[[{"a":1}]],"tables":{"t":[{"id":"1","a":"a\\","b\"]":"a\\\"}{[","c":"\\\\"}]}})",
};

// A row holding a list at the 64th level, which simdjson refuses and the
// general library's lexer takes, and a whole number beyond 64 bits after
// the rows, which sends a text to that lexer.
std::string deepRowThenWideNumber() {
  const int inRow = 60;
  return R"({"tables":{"t":[{"id":"d","x":)" + std::string(inRow, '[') + "1" + std::string(inRow, ']') +
         R"(}]},"n":18446744073709551616})";
}

const char* const kStudyPieces[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud800", "null", "true", "1e400",
                                    "-0", "0.0", "18446744073709551616", "99999999:00", "+999999-01-01T00:00:00Z",
                                    "\xC3", "\xFF", "\xED\xA0\x80", "\"tables\"", "\"id\"", "\"a\":1,\"a\":2",
                                    "\"postbus\":[],", "\xEF\xBB\xBF"};
#endif

}  // namespace

#ifdef STUDY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkOne(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
#else
int main(int argc, char** argv) {
  vamsu::fuzz::Target target;
  target.name = "study_fuzz";
  target.pieces.assign(std::begin(kStudyPieces), std::end(kStudyPieces));
  target.seeds.assign(std::begin(kSeeds), std::end(kSeeds));
  // A NUL byte, where the general library's reader ends a text, and what
  // follows it.
  const std::string nul(1, '\0');
  target.pieces.push_back(nul);
  target.seeds.push_back(R"({"version":1,"tables":{"tasks":[{"id":"t"}]}})" + nul +
                         R"({"tables":{"postbus":[{"secret":"s"}]}})");
  target.seeds.push_back(R"({"n":18446744073709551616,"tables":{"tasks":[{"id":"t"}]}})" + nul +
                         R"({"tables":{"postbus":[{"secret":"s"}]}})");
  target.seeds.push_back(R"({"tables":{"tasks":[]}} )" + nul);
  target.seeds.push_back(deepRowThenWideNumber());
  target.anchor = "\"id\":";
  target.check = checkOne;
  vamsu::fuzz::runTarget(target, vamsu::fuzz::roundsFrom(argc, argv, 2000), vamsu::fuzz::seedFrom(argc, argv));
  return 0;
}
#endif
