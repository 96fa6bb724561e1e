// Mutated small files against their readers and writers: the small-file
// JSON reader, the device settings file and the cloud records.
//
//   small_files_fuzz [rounds] [seed] [reader|device|records]
//       each target's seeded mutation loop, or the one named (FuzzLoop.h;
//       CTest runs it, `make fuzz` runs it under clang's AddressSanitizer
//       and UndefinedBehaviorSanitizer)
//
// Built with -DSMALL_FILES_LIBFUZZER=<0|1|2> and -fsanitize=fuzzer, one
// target is libFuzzer's instead: the reader, the device file, the records.
//
// The reader reads as the general library does, only in linear time; the
// device file and a record read what they can, answer their "unreadable"
// case for the rest, and a write after either keeps every key it read and
// sets what it could not read aside, byte for byte.
#include <QString>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/data/device/FileMemory.h"
#include "app/data/study/StudyParse.h"
#include "platform/files/FileSystem.h"
#include "platform/json/Json.h"
#include "platform/json/SmallJson.h"
#include "platform/records/RecordStore.h"
#include "tests/app/study/fuzz/MemoryFiles.h"
#ifndef SMALL_FILES_LIBFUZZER
#include "tests/app/study/fuzz/FuzzLoop.h"
#endif

namespace {

using namespace vamsu;
using vamsu::fuzz::MemoryFiles;

[[noreturn]] void broken(const char* target, const std::string& what, const std::string& input) {
  std::fprintf(stderr, "small_files_fuzz (%s): %s\ninput (%zu bytes): %.400s\n", target, what.c_str(), input.size(),
               input.c_str());
  std::abort();
}

// The small-file reader against the general library with the same depth
// limit (the reader it replaced, quadratic in keys: only small texts). The
// general library ends its input at a NUL byte and ignores what follows,
// which this reader counts as damage, as the study's reader does.
void checkReader(const std::string& input) {
  const std::optional<Json> read = parseSmallJson(input);
  if (input.size() < 16'384 && input.find('\0') == std::string::npos) {
    int tooDeep = 0;
    const Json general = Json::parse(
        input,
        [&](int depth, Json::parse_event_t event, Json&) {
          if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
              depth >= kMaxJsonDepth) {
            ++tooDeep;
          }
          return true;
        },
        /*allow_exceptions=*/false);
    const bool readable = !general.is_discarded() && tooDeep == 0;
    if (read.has_value() != readable) broken("reader", readable ? "refused a readable text" : "read a damaged text", input);
    if (read && read->dump() != general.dump()) broken("reader", "read otherwise than the general library", input);
  }
  if (read) {
    const std::optional<Json> again = parseSmallJson(read->dump());
    if (!again || *again != *read) broken("reader", "what it read does not read back", input);
  }
}

// The device settings file: what reads as an object is kept key for key by
// a write; anything else is set aside whole and a write starts afresh.
void checkDeviceFile(const std::string& input) {
  MemoryFiles files;
  files.makeFolders(QStringLiteral("/data"));
  files.files[QStringLiteral("/data/apparaat.json")] = input;
  app::FileMemory memory([] { return QStringLiteral("/data"); }, files);
  std::optional<Json> before;
  if (static_cast<std::int64_t>(input.size()) <= FileSystem::kMaxSettingsBytes) {
    before = parseSmallJson(input, app::kMaxJsonDepth);
    if (before && !before->is_object()) before.reset();
  }
  for (const char* key : {"weergave", "focusvak", "k0"}) {
    const std::optional<Json> value = memory.read(key);
    std::optional<Json> expected;
    if (before && before->contains(key)) expected = before->at(key);
    if (value != expected) broken("device file", std::string("read ") + key + " otherwise", input);
  }
  bool done = false;
  memory.write("weergave", Json("donker"), [&] { done = true; });
  if (!done) broken("device file", "a write never finished", input);
  const std::optional<Json> after = parseSmallJson(files.files[QStringLiteral("/data/apparaat.json")]);
  if (!after || !after->is_object() || after->value("weergave", Json()) != Json("donker")) {
    broken("device file", "the written file does not hold the written key", input);
  }
  if (memory.read("weergave") != Json("donker")) broken("device file", "the written key does not read back", input);
  int aside = 0;
  for (const auto& [path, bytes] : files.files) {
    if (!path.startsWith(QStringLiteral("/data/apparaat-onleesbaar-"))) continue;
    ++aside;
    if (bytes != input) broken("device file", "the file set aside is not what was there", input);
  }
  if (before) {
    if (aside != 0) broken("device file", "a readable file was set aside", input);
    Json expected = *before;
    expected["weergave"] = "donker";
    if (*after != expected) broken("device file", "a write lost or changed keys it read", input);
  } else if (aside != 1 || after->size() != 1) {
    broken("device file", "an unreadable file was not set aside for a fresh one", input);
  }
}

// A cloud record: read and saved back it reads the same; one that cannot
// be read fails its load and is set aside whole by the next save.
void checkRecord(const std::string& input) {
  MemoryFiles files;
  files.makeFolders(QStringLiteral("/Records"));
  files.files[QStringLiteral("/Records/focus-iphone.json.json")] = input;
  FolderRecordStore store(QStringLiteral("/Records"), files);
  const std::string name = "focus-iphone.json";
  std::optional<CloudRecord> loaded;
  try {
    loaded = store.load(name);
    if (!loaded) broken("record", "a record that is there read as none", input);
  } catch (const RecordStoreError&) {
  } catch (const std::exception& e) {
    broken("record", std::string("the load failed with another error: ") + e.what(), input);
  }
  const CloudRecord saved = loaded ? *loaded : CloudRecord{"Focus", Json{{"tekst", "nieuw"}}, 7};
  if (!store.save(name, saved)) broken("record", "a save failed", input);
  const std::optional<CloudRecord> back = store.load(name);
  if (!back || back->type != saved.type || back->fields != saved.fields ||
      back->modifiedMillis != saved.modifiedMillis) {
    broken("record", "a saved record does not load back", input);
  }
  int aside = 0;
  for (const auto& [path, bytes] : files.files) {
    if (!path.startsWith(QStringLiteral("/Records/focus-iphone.json.json.onleesbaar-"))) continue;
    ++aside;
    if (bytes != input) broken("record", "the record set aside is not what was there", input);
  }
  if (aside != (loaded ? 0 : 1)) broken("record", "an unreadable record was not set aside, or a readable one was", input);
}

#ifndef SMALL_FILES_LIBFUZZER
std::vector<std::string> heavySeeds(const std::string& head, const std::string& tail) {
  std::string wide = head;
  for (int i = 0; i < 80'000; ++i) wide += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  wide += tail;
  return {head + "\"diep\":" + std::string(20'000, '[') + std::string(20'000, ']') + "," + tail, wide,
          head + "\"groot\":\"" + std::string(9 << 20, 'x') + "\"," + tail};
}
#endif

}  // namespace

#ifdef SMALL_FILES_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  switch (SMALL_FILES_LIBFUZZER) {
    case 0:
      checkReader(input);
      break;
    case 1:
      checkDeviceFile(input);
      break;
    default:
      checkRecord(input);
      break;
  }
  return 0;
}
#else
int main(int argc, char** argv) {
  using vamsu::fuzz::Target;
  // Small files stay small: the deep, wide and huge ones are the heavy
  // seeds; mutations nest past the depth limit and add keys past the point
  // where objects are indexed, no further.
  constexpr std::size_t kKept = 4'096;
  constexpr vamsu::fuzz::Reach kReach{300, 400};
  const long rounds = vamsu::fuzz::roundsFrom(argc, argv, 2000);
  const std::uint64_t seed = vamsu::fuzz::seedFrom(argc, argv);
  const std::string settings =
      R"({"VamsuMainWindow":{"x":10,"y":20,"w":1200,"h":800},"zuvezi.actief":true,"zuvezi.start":{"datum":1718000000.5},)"
      R"("zuvezi.sessies":[{"minuten":25,"eind":1718001500000.0}],"vamsu.volg":null,"\u00e9":"\ud83d\ude00"})";
  const std::string device =
      R"({"focusvak":{"id":"c1","dag":"2024-06-10","op":1718000000000,"blijft":true},"weergave":"licht",)"
      R"("blokken":[{"id":"s1","course_id":"c1","started_at":"2024-06-10T10:00:00.000Z","minutes":25}],"bloklengte":25,"toestel":"0123456789abcdef0123456789abcdef"})";
  const std::string record =
      R"({"recordType":"Focus","fields":{"tekst":"{\"sessie\":\"s1\",\"op\":1718000000000}","op":1718000000000.5},"modified":1718000000000})";
  // A third argument runs one target: "reader", "device" or "records".
  const std::string only = argc > 3 ? argv[3] : "";
  if (only.empty() || only == "reader")
  vamsu::fuzz::runTarget(Target{"small_files_fuzz (reader)", {}, {settings, device, record, "[1,2.5,\"x\"]"},
                                heavySeeds("{", "\"z\":0}"), "\"", checkReader, kKept, kReach},
                         rounds, seed);
  if (only.empty() || only == "device")
  vamsu::fuzz::runTarget(Target{"small_files_fuzz (device file)", {}, {device, settings, "{}", "[]"},
                                heavySeeds("{", "\"weergave\":\"licht\"}"), "\"", checkDeviceFile, kKept, kReach},
                         rounds, seed + 1);
  if (only.empty() || only == "records")
  vamsu::fuzz::runTarget(Target{"small_files_fuzz (records)", {}, {record, R"({"recordType":"Volg","fields":{}})"},
                                heavySeeds(R"({"recordType":"Focus","fields":{)", "\"z\":0}}"), "\"", checkRecord, kKept, kReach},
                         rounds, seed + 2);
  return 0;
}
#endif
