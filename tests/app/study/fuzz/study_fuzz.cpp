// Mutated study files against the reader, the writer and the row readers.
//
//   study_fuzz [rounds] [seed]   a seeded mutation loop over built-in seeds
//                                (CTest runs it; `make fuzz` runs it under
//                                clang's AddressSanitizer and
//                                UndefinedBehaviorSanitizer)
//
// Built with -DSTUDY_LIBFUZZER and -fsanitize=fuzzer the same check is
// libFuzzer's target instead.
//
// Every input is either refused with the reader's error or read; what is
// read is written, and what is written reads back to the same text. Every
// row goes through every row reader, which may refuse it with RowError only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "app/data/study/StudyRows.h"
#include "platform/json/Json.h"

namespace {

using namespace vamsu;
using namespace vamsu::app;

[[noreturn]] void broken(const std::string& what, const std::string& input) {
  std::fprintf(stderr, "study_fuzz: %s\ninput (%zu bytes): %.400s\n", what.c_str(), input.size(), input.c_str());
  std::abort();
}

template <typename T>
void readRow(const Json& row) {
  try {
    (void)T::fromRow(row);
  } catch (const RowError&) {
  }
}

void readRows(const Json& row) {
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
  for (const auto& [key, value] : row.items()) {
    try {
      (void)parseTime(value);
    } catch (const RowError&) {
    }
    try {
      (void)parseStamp(value);
    } catch (const RowError&) {
    }
  }
}

// What the reader makes of a text: the study it read, written out, or that
// it refused.
template <typename Read>
std::string outcomeOf(Read read) {
  try {
    return encodeStudy(read());
  } catch (const StudyFormatError&) {
    return "refused";
  } catch (const JsonWriteError&) {
    return "not writable";
  }
}

void checkOne(const std::string& input) {
  // Bytes read whole are parsed where they lie, with room after them: the
  // same text must read alike either way.
  std::string roomy;
  roomy.reserve(input.size() + 64);
  roomy.assign(input);
  if (outcomeOf([&] { return parseStudy(input); }) != outcomeOf([&] { return parseStudyBytes(roomy); })) {
    broken("bytes parsed where they lie read otherwise than a copy", input);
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

const char* const kSeeds[] = {
    R"({"version":1,"tables":{"courses":[{"id":"c1","name":"Wiskunde","color":"#ff0000","created_at":"2024-06-10T08:00:00.000Z","credits":6,"weight":6.0}],"study_sessions":[{"id":"s1","course_id":"c1","started_at":"2024-06-10T10:00:00.000+02:00","minutes":25,"start_time":"09:30"}]}})",
    R"({"tables":{"documents":[{"id":"d","title":"x","size_bytes":1e300,"created_at":"+292278-01-01T00:00:00Z"}],"tasks":[{"id":1,"title":"t","due_date":"2024-02-30","done":true}]}})",
    R"({"tables":{"agenda_events":[{"id":"e","title":"x","start_time":"99999999:00","date":"999999-12-31"}],"goals":[{"id":"g","minutes":-9223372036854775808}]}})",
    R"({"tables":{"t":[{"a":1,"a":{"b":[1,2,{"c":null}]},"u":18446744073709551616,"s":"\u00e9\ud83d\ude00\u0000"}]},"tables":{"postbus":[{"secret":"x"}]}})",
    R"({"version":1,"tables":{"periods":[{"id":"p","name":"P1","start_date":"2024-09-01","end_date":"2025-01-31"}],"grade_items":[{"id":"g","course_id":"c","grade":7.5,"attempt":2}]}})",
};

const char* const kPieces[] = {"{", "}", "[", "]", ",", ":", "\"", "\\", "\\u", "\\ud800", "null", "true", "1e400",
                               "-0", "0.0", "18446744073709551616", "99999999:00", "+999999-01-01T00:00:00Z",
                               "\xC3", "\xFF", "\xED\xA0\x80", "\"tables\"", "\"id\"", "\"a\":1,\"a\":2"};

std::string mutate(const std::string& seed, std::mt19937_64& random) {
  std::string s = seed;
  const auto pick = [&](std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(random() % n); };
  const int steps = 1 + static_cast<int>(pick(6));
  for (int k = 0; k < steps; ++k) {
    switch (pick(8)) {
      case 0:  // truncate
        s.resize(pick(s.size() + 1));
        break;
      case 1:  // flip a byte
        if (!s.empty()) s[pick(s.size())] = static_cast<char>(random());
        break;
      case 2:  // insert a piece
        s.insert(pick(s.size() + 1), kPieces[pick(std::size(kPieces))]);
        break;
      case 3:  // remove a span
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          s.erase(at, pick(16) + 1);
        }
        break;
      case 4: {  // deep nesting inside a row value
        const std::size_t depth = 40 + pick(30000);
        const std::size_t at = s.find("\"id\":");
        if (at != std::string::npos) s.insert(at, "\"n\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
        break;
      }
      case 5: {  // many keys, some repeated
        std::string keys;
        const std::size_t n = 20 + pick(5000);
        for (std::size_t i = 0; i < n; ++i) keys += "\"k" + std::to_string(pick(n)) + "\":" + std::to_string(i) + ",";
        const std::size_t at = s.find("\"id\":");
        if (at != std::string::npos) s.insert(at, keys);
        break;
      }
      case 6: {  // duplicate a span
        if (!s.empty()) {
          const std::size_t at = pick(s.size());
          s.insert(pick(s.size() + 1), s.substr(at, pick(64) + 1));
        }
        break;
      }
      default: {  // a value of the wrong kind
        static const char* const values[] = {"\"x\"", "1", "1.5", "[]", "{}", "null", "false", "-1e308"};
        const std::size_t colon = s.find(':', pick(s.size() + 1));
        if (colon != std::string::npos) s.insert(colon + 1, values[pick(std::size(values))]);
        break;
      }
    }
  }
  return s;
}

}  // namespace

#ifdef STUDY_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  checkOne(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
#else
int main(int argc, char** argv) {
  const long rounds = argc > 1 ? std::atol(argv[1]) : 2000;
  const std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20240610;
  std::mt19937_64 random(seed);
  for (const char* s : kSeeds) checkOne(s);
  std::string last = kSeeds[0];
  for (long i = 0; i < rounds; ++i) {
    // Mutations build on each other now and then, so damage accumulates.
    const std::string& base = (random() % 4 == 0) ? last : std::string(kSeeds[random() % std::size(kSeeds)]);
    std::string input = mutate(base, random);
    checkOne(input);
    if (input.size() < 200'000) last = std::move(input);
  }
  std::printf("study_fuzz: %ld mutated study files, seed %llu: no crash, every refusal the reader's\n", rounds,
              static_cast<unsigned long long>(seed));
  return 0;
}
#endif
