#include "app/data/study/StudyParse.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/core/Chunks.h"
#include "app/data/study/StudyFile.h"
#include "platform/files/FileBytes.h"
#include "platform/json/JsonBuild.h"
#include "platform/json/Json.h"
#include "platform/memory/LargePages.h"

// Reading stored documents: simdjson validates and splits the text, the
// values are built from its tape in one pass: a study's rows straight into
// their compact form (`StudyRow.h`), anything else as general values
// (`platform/json/JsonBuild.h`).
// Whole numbers beyond 64 bits, which simdjson refuses but the general
// library reads as floating point, go through the general library's own
// lexer, still with the depth limit and linear keys, so that such a file
// reads as it always did.
namespace vamsu::app {
namespace {

using Object = Json::object_t;
using jsonbuild::fromElement;

std::optional<Json> parseWide(std::string_view text) { return jsonbuild::parseWide(text, kMaxJsonDepth); }

enum class Parsed { ok, refused, wideNumber };

Parsed parseFast(simdjson::dom::parser& parser, std::string_view text, std::size_t room,
                 simdjson::dom::element& out) {
  if (parser.max_depth() != static_cast<std::size_t>(kMaxJsonDepth) || parser.capacity() < text.size()) {
    if (parser.allocate(text.size(), kMaxJsonDepth) != simdjson::SUCCESS) return Parsed::refused;
    // The parser's buffers are new and untouched: a long study fills tens of
    // megabytes of them, on every read now that none is kept. Each holds at
    // least this much for that capacity. The document's own are otherwise
    // made only once the parse has begun. (The ten-year study opened in a
    // new process in 50 ms with 2,700 new pages, 69 ms with 6,700 without
    // large pages here; read again after another device's change, in 48 ms
    // against 67.)
    const std::size_t capacity = parser.capacity();
    if (parser.doc.allocate(capacity) != simdjson::SUCCESS) return Parsed::refused;
    adviseLargePages(parser.implementation->structural_indexes.get(), capacity * sizeof(std::uint32_t));
    adviseLargePages(parser.doc.tape.get(), capacity * sizeof(std::uint64_t));
    adviseLargePages(parser.doc.string_buf.get(), capacity);
  }
  // The element points into the parser, not into the bytes.
  simdjson::error_code error;
  if (room >= simdjson::SIMDJSON_PADDING) {
    error = parser.parse(text.data(), text.size(), false).get(out);
  } else {
    const simdjson::padded_string padded(text.data(), text.size());
    error = parser.parse(padded).get(out);
  }
  if (error == simdjson::NUMBER_ERROR) return Parsed::wideNumber;
  if (error) return Parsed::refused;
  return Parsed::ok;
}

Study studyOf(Json document) {
  if (!document.is_object()) throw StudyFormatError("Geen Vamsu-bestand");
  Study study;
  auto tables = document.find("tables");
  if (tables == document.end() || tables->is_null()) return study;
  if (!tables->is_object()) throw StudyFormatError("Geen tabellen");
  for (auto& [name, list] : tables->get_ref<Object&>()) {
    if (!list.is_array()) throw StudyFormatError("Table " + name + " is not a list");
    Rows rows;
    auto& items = list.get_ref<Json::array_t&>();
    rows.reserve(items.size());
    for (Json& item : items) {
      if (!item.is_object()) throw StudyFormatError("A row of " + name + " is not an object");
      rows.push_back(makeRow(item));
      item = Json();
    }
    study.put(name, std::move(rows));
  }
  return study;
}

// Builds rows from the parsed text, keeping what the general library keeps
// of an object: the last value of a key that appears twice, at the key's
// first place. A row of many keys is indexed, so that reading stays linear.
class RowReader {
 public:
  Row read(simdjson::dom::object object) {
    fields_.clear();
    index_.clear();
    for (const auto field : object) put(field.key, field.value);
    for (const auto& [key, value] : fields_) add(key, value);
    return builder_.finish();
  }

 private:
  static constexpr std::size_t kSearched = 16;

  void put(std::string_view key, simdjson::dom::element value) {
    if (fields_.size() < kSearched) {
      for (auto& field : fields_) {
        if (field.first == key) {
          field.second = value;
          return;
        }
      }
    } else {
      if (index_.empty()) {
        for (std::size_t i = 0; i < fields_.size(); ++i) index_.emplace(fields_[i].first, i);
      }
      const auto [at, isNew] = index_.emplace(key, fields_.size());
      if (!isNew) {
        fields_[at->second].second = value;
        return;
      }
    }
    fields_.emplace_back(key, value);
  }

  void add(std::string_view key, simdjson::dom::element value) {
    using Type = simdjson::dom::element_type;
    switch (value.type()) {
      case Type::STRING:
        builder_.add(key, Cell::ofText(std::string_view(value)));
        return;
      case Type::INT64:
        builder_.add(key, Cell::ofInteger(std::int64_t(value)));
        return;
      case Type::UINT64:
        builder_.add(key, Cell::ofWhole(std::uint64_t(value)));
        return;
      case Type::DOUBLE:
        builder_.add(key, Cell::ofFloating(double(value)));
        return;
      case Type::BOOL:
        builder_.add(key, Cell::ofBoolean(bool(value)));
        return;
      case Type::NULL_VALUE:
        builder_.add(key, Cell());
        return;
      case Type::ARRAY:
      case Type::OBJECT:
        builder_.addNested(key, fromElement(value));
        return;
    }
  }

  std::vector<std::pair<std::string_view, simdjson::dom::element>> fields_;
  std::unordered_map<std::string_view, std::size_t> index_;
  RowBuilder builder_;
};

}  // namespace

std::optional<Json> parseDocument(std::string_view text) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  switch (parseFast(parser, text, 0, root)) {
    case Parsed::ok:
      return fromElement(root);
    case Parsed::wideNumber:
      return parseWide(text);
    case Parsed::refused:
      break;
  }
  return std::nullopt;
}

namespace {

Study parseStudyIn(std::string_view text, std::size_t room) {
  // A parser of its own: its buffers are several times the text, and
  // nothing of them outlives the read.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  const Parsed parsed = parseFast(parser, text, room, root);
  if (parsed == Parsed::refused) throw StudyFormatError("Not JSON, or nested too deep");
  if (parsed == Parsed::wideNumber) {
    auto document = parseWide(text);
    if (!document) throw StudyFormatError("Not JSON, or nested too deep");
    return studyOf(std::move(*document));
  }
  if (!root.is_object()) throw StudyFormatError("Geen Vamsu-bestand");
  // The last "tables" counts, as the general library reads a repeated key.
  std::optional<simdjson::dom::element> tables;
  for (const auto field : simdjson::dom::object(root)) {
    if (field.key == "tables") tables = field.value;
  }
  Study study;
  if (!tables || tables->is_null()) return study;
  if (!tables->is_object()) throw StudyFormatError("Geen tabellen");
  // Every row of every table is found first, then built side by side in one
  // pass: the parsed text is only read from here on, and a study's short
  // tables are too short to share out alone. (The ten-year study opened in
  // 50 ms side by side, 87 ms on one thread.)
  std::vector<std::pair<std::string, Rows>> read;
  std::vector<simdjson::dom::element> elements;
  std::vector<Row*> places;
  std::size_t rowCount = 0;  // a guess: see below
  for (const auto field : simdjson::dom::object(*tables)) {
    if (field.value.is_array()) rowCount += simdjson::dom::array(field.value).size();
  }
  elements.reserve(rowCount);
  for (const auto field : simdjson::dom::object(*tables)) {
    std::string name(field.key);
    if (!field.value.is_array()) throw StudyFormatError("Table " + name + " is not a list");
    // Counted as found: an array's own size stops counting at 16,777,215.
    const std::size_t first = elements.size();
    for (const auto item : simdjson::dom::array(field.value)) {
      if (!item.is_object()) throw StudyFormatError("A row of " + name + " is not an object");
      elements.push_back(item);
    }
    read.emplace_back(std::move(name), Rows(elements.size() - first));
  }
  places.reserve(elements.size());
  for (auto& [name, rows] : read) {
    for (Row& row : rows) places.push_back(&row);
  }
  inChunks(elements.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
    RowReader reader;
    for (std::size_t i = from; i < to; ++i) *places[i] = reader.read(simdjson::dom::object(elements[i]));
  });
  for (auto& [name, rows] : read) study.put(name, std::move(rows));
  return study;
}

}  // namespace

Study parseStudy(std::string_view text) { return parseStudyIn(text, 0); }

Study parseStudyBytes(const std::string& bytes) { return parseStudyIn(bytes, bytes.capacity() - bytes.size()); }

Study parseStudyBytes(const FileBytes& bytes) { return parseStudyIn(bytes.view(), bytes.room()); }

}  // namespace vamsu::app
