#include "app/data/study/StudyParse.h"

#include <simdjson.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/core/Chunks.h"
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudySplit.h"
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

// simdjson refuses a list or object at its deepest level unless it is
// empty. The study's limit takes it full or empty, as the writer and the
// general library's lexer do: the study's parses leave room for one level
// more, and nesting past the limit is counted apart.
constexpr std::size_t kStudyParseDepth = kMaxJsonDepth + 1;

enum class Parsed { ok, refused, wideNumber };

Parsed parseFast(simdjson::dom::parser& parser, std::string_view text, std::size_t room, std::size_t maxDepth,
                 simdjson::dom::element& out) {
  if (parser.max_depth() != maxDepth || parser.capacity() < text.size()) {
    if (parser.allocate(text.size(), maxDepth) != simdjson::SUCCESS) return Parsed::refused;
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
  // The depth limit as the study's reader counts it: its last level full
  // or empty, as the writer and the general library's lexer take it.
  switch (parseFast(parser, text, 0, kStudyParseDepth, root)) {
    case Parsed::ok:
      if (jsonbuild::nestsDeeperThan(text, kMaxJsonDepth)) return std::nullopt;
      return fromElement(root);
    case Parsed::wideNumber:
      return parseWide(text);
    case Parsed::refused:
      break;
  }
  return std::nullopt;
}

namespace {

Study readWide(std::string_view text) {
  auto document = parseWide(text);
  if (!document) throw StudyFormatError("Not JSON, or nested too deep");
  return studyOf(std::move(*document));
}

// The last "tables" counts, as the general library reads a repeated key.
std::optional<simdjson::dom::element> tablesOf(simdjson::dom::element root) {
  if (!root.is_object()) throw StudyFormatError("Geen Vamsu-bestand");
  std::optional<simdjson::dom::element> tables;
  for (const auto field : simdjson::dom::object(root)) {
    if (field.key == "tables") tables = field.value;
  }
  if (tables && !tables->is_null() && !tables->is_object()) throw StudyFormatError("Geen tabellen");
  return tables && tables->is_object() ? tables : std::nullopt;
}

// The items of each of the tables' lists, after checking that each table
// is a list of objects.
template <typename Item>
void forEachRow(simdjson::dom::element tables, const std::function<void(std::string&&)>& table, Item item) {
  for (const auto field : simdjson::dom::object(tables)) {
    std::string name(field.key);
    if (!field.value.is_array()) throw StudyFormatError("Table " + name + " is not a list");
    for (const auto row : simdjson::dom::array(field.value)) {
      if (!row.is_object()) throw StudyFormatError("A row of " + name + " is not an object");
    }
    table(std::move(name));
    for (const auto row : simdjson::dom::array(field.value)) item(row);
  }
}

// The rows read, table by table, into their places, then put in the study.
struct Tables {
  std::vector<std::pair<std::string, Rows>> read;
  std::vector<Row*> places;

  Study study() {
    Study study;
    for (auto& [name, rows] : read) study.put(name, std::move(rows));
    return study;
  }
};

// The rows of the tables made empty in `out`, in their places, from the
// frame of a cut text; the index of their first among the rows cut out.
std::size_t placesOf(simdjson::dom::element root, Tables& out) {
  const std::optional<simdjson::dom::element> tables = tablesOf(root);
  // The cut-out rows come in the order of the text: the tables' own are
  // found by counting the ones before them.
  const auto cutOutIn = [](simdjson::dom::element value) {
    std::size_t count = 0;
    if (!value.is_object()) return count;
    for (const auto field : simdjson::dom::object(value)) {
      if (!field.value.is_array()) continue;
      for (const auto item : simdjson::dom::array(field.value)) count += item.is_object() ? 1 : 0;
    }
    return count;
  };
  std::size_t first = 0;
  std::size_t before = 0;
  for (const auto field : simdjson::dom::object(root)) {
    if (field.key == "tables") first = before;
    before += cutOutIn(field.value);
  }
  if (tables) {
    forEachRow(
        *tables, [&](std::string&& name) { out.read.emplace_back(std::move(name), Rows()); },
        [&](simdjson::dom::element) { out.read.back().second.emplace_back(); });
    for (auto& [name, rows] : out.read) {
      for (Row& row : rows) out.places.push_back(&row);
    }
  }
  return first;
}

// A parse of one cut-out row failed.
struct RowRefused {};

// The study read from its text cut at its rows (`splitStudy`): the frame
// parsed at once, then every row on its own, side by side, each by a
// parser of the thread's that holds no more than a row. The text parses
// whole exactly when the frame and every row do. None when one does not, or
// the text nests past the limit, and the whole reader decides: a whole
// number beyond 64 bits sends the text to the general library's lexer,
// which reads a repeated key otherwise than the check of the tables below,
// unless another of simdjson's errors comes first in the text, and a piece
// does not say where its error lies. For the same reason the frame's shape
// is judged only once every row has parsed.
std::optional<Study> readSplit(std::string_view text, std::size_t room, const SplitStudy& split) {
  if (split.deepest > kMaxJsonDepth) return std::nullopt;
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parseFast(parser, split.frame, split.frame.capacity() - split.frame.size(), kStudyParseDepth, root) !=
      Parsed::ok) {
    return std::nullopt;
  }
  Tables out;
  std::size_t first = 0;
  std::optional<StudyFormatError> misshapen;
  try {
    first = placesOf(root, out);
  } catch (const StudyFormatError& error) {
    misshapen = error;
    out = Tables();
  }
  const std::size_t last = first + out.places.size();
  const char* const end = text.data() + text.size() + room;
  try {
    inChunks(split.rows.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
      simdjson::dom::parser rows;
      // Each row is as deep in its own parse as it is three levels down.
      if (rows.allocate(4096, kStudyParseDepth - 3) != simdjson::SUCCESS) throw RowRefused{};
      RowReader reader;
      for (std::size_t i = from; i < to; ++i) {
        const std::string_view piece = split.rows[i];
        simdjson::dom::element object;
        simdjson::error_code error;
        if (piece.data() + piece.size() + simdjson::SIMDJSON_PADDING <= end) {
          error = rows.parse(piece.data(), piece.size(), false).get(object);
        } else {
          const simdjson::padded_string padded(piece.data(), piece.size());
          error = rows.parse(padded).get(object);
        }
        if (error) throw RowRefused{};
        if (i >= first && i < last) *out.places[i - first] = reader.read(simdjson::dom::object(object));
      }
    });
  } catch (const RowRefused&) {
    return std::nullopt;
  }
  if (misshapen) throw *misshapen;
  return out.study();
}

}  // namespace

Study parseStudyWhole(std::string_view text, std::size_t room) {
  // A parser of its own: its buffers are several times the text, and
  // nothing of them outlives the read.
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  const Parsed parsed = parseFast(parser, text, room, kStudyParseDepth, root);
  if (parsed == Parsed::refused) throw StudyFormatError("Not JSON, or nested too deep");
  if (parsed == Parsed::wideNumber) {
    // The general library's value of the text is several times its size:
    // the parser's buffers go first.
    parser = simdjson::dom::parser();
    return readWide(text);
  }
  if (jsonbuild::nestsDeeperThan(text, kMaxJsonDepth)) throw StudyFormatError("Not JSON, or nested too deep");
  const std::optional<simdjson::dom::element> tables = tablesOf(root);
  if (!tables) return Study();
  // Every row of every table is found first, then built side by side in one
  // pass: the parsed text is only read from here on, and a study's short
  // tables are too short to share out alone. (The ten-year study opened in
  // 50 ms side by side, 87 ms on one thread.)
  Tables out;
  std::vector<simdjson::dom::element> elements;
  forEachRow(
      *tables, [&](std::string&& name) { out.read.emplace_back(std::move(name), Rows()); },
      [&](simdjson::dom::element row) {
        elements.push_back(row);
        out.read.back().second.emplace_back();
      });
  for (auto& [name, rows] : out.read) {
    for (Row& row : rows) out.places.push_back(&row);
  }
  inChunks(elements.size(), kRowsPerSlice, [&](std::size_t from, std::size_t to) {
    RowReader reader;
    for (std::size_t i = from; i < to; ++i) *out.places[i] = reader.read(simdjson::dom::object(elements[i]));
  });
  return out.study();
}

namespace {

Study parseStudyIn(std::string_view text, std::size_t room) {
  // The cut text is let go of before the whole reader reads, where it must.
  if (const std::optional<SplitStudy> split = splitStudy(text)) {
    if (std::optional<Study> read = readSplit(text, room, *split)) return std::move(*read);
  }
  return parseStudyWhole(text, room);
}

}  // namespace

Study parseStudy(std::string_view text) { return parseStudyIn(text, 0); }

Study parseStudyBytes(const std::string& bytes) { return parseStudyIn(bytes, bytes.capacity() - bytes.size()); }

Study parseStudyBytes(const FileBytes& bytes) { return parseStudyIn(bytes.view(), bytes.room()); }

}  // namespace vamsu::app
