/*
 * Packs a row's columns into one heap block, an object followed by encoded bytes, and decodes them
 * on demand. `RowBuilder` appends each column to a growing string, `finish` copies that string
 * behind a new `StudyRow`, and `Row` frees the block when its last owner lets go. Columns carry no
 * index, so lookup, comparison and output walk them from the first through `next`. The text and
 * nested cells this walk yields point into the row and are valid only while it lives.
 */
#include "app/data/study/StudyRow.h"

#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "platform/json/Json.h"

// A row's bytes: for each column its key, one byte for the value's kind,
// then the value: nothing for null and the two booleans, eight bytes for a
// number, a text's length and bytes, or the address of a nested value held
// apart. A key the tables of the app name is one byte, its place in
// `kKnownKeys`; any other is a byte of its own, then its length and its
// bytes. Lengths are written seven bits to a byte, so that a short text
// costs one byte more than its characters.
namespace vamsu::app {
namespace {

// These values follow a column's key in the bytes. `kNested` is followed by an address, so a row's
// bytes mean something only inside the running process and can't be stored or sent as they are.
enum Tag : std::uint8_t { kNull, kFalse, kTrue, kInteger, kWhole, kFloating, kText, kNested };

// The columns of the study's tables. Each of a long study's hundreds of
// thousands of rows names most of its table's columns, and the letters of
// those names were a third of the rows' memory (3.5 MB of the ten-year
// study's 11.7 MB).
constexpr std::string_view kKnownKeys[] = {
    "id", "created_at", "updated_at", "course_id", "started_at", "ended_at", "minutes", "session_id", "source",
    "task_id", "title", "kind", "priority", "due_date", "done", "done_at", "notes", "date", "start_time", "end_time",
    "location", "name", "program_id", "number", "start_date", "end_date", "break_start", "break_end", "code",
    "short_name", "year", "period", "ec", "status", "assessment", "next_step", "link_url", "folder_path", "color",
    "final_grade", "final_attempt", "improvement_attempt", "pass_mark", "weekly_goal", "sort", "weight", "grade",
    "passed", "absent", "attempt", "registered", "registration_required", "storage_path", "url", "file_name",
    "size_bytes", "author", "mime", "week_start", "label", "summary", "exam_key", "at", "actor", "op_id",
    "institution", "total_ec", "years", "trees", "general_moved", "registration_open_days",
    "registration_close_days", "registration_url", "external_id", "user_id", "secret"};
// Marks a key that is spelled out. The assertion below keeps places in the table under this value,
// so one byte tells the two forms apart.
constexpr std::uint8_t kOtherKey = 0xFF;
static_assert(std::size(kKnownKeys) < kOtherKey);

// The key's place in `kKnownKeys`, or kOtherKey.
std::uint8_t keyCode(std::string_view key) {
  // Built on first use; the language makes that initialisation safe when several threads build
  // rows at once, and afterwards the map is only read.
  static const std::unordered_map<std::string_view, std::uint8_t> codes = [] {
    std::unordered_map<std::string_view, std::uint8_t> made;
    for (std::size_t i = 0; i < std::size(kKnownKeys); ++i) made.emplace(kKnownKeys[i], static_cast<std::uint8_t>(i));
    return made;
  }();
  const auto it = codes.find(key);
  return it == codes.end() ? kOtherKey : it->second;
}

// Writes the lowest seven bits first and sets the high bit while more bytes follow. 127 fits in
// one byte; 300 becomes 0xAC 0x02, as 300 & 0x7F is 44 and 300 >> 7 is 2. Zero still writes one
// byte.
void putLength(std::string& out, std::size_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>((n & 0x7F) | 0x80));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

// Reverses `putLength` and leaves `at` on the byte after the length: 0xAC gives 44, 0x02 adds 2 <<
// 7 = 256, together 300. It stops only at a byte without the high bit, so `at` must stand at the
// start of a written length.
std::size_t takeLength(const char* data, std::size_t& at) {
  std::size_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto byte = static_cast<unsigned char>(data[at++]);
    n |= static_cast<std::size_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) return n;
  }
}

// Copies the value's bytes in the machine's own order. Values land at any offset, behind keys and
// texts of varying length, so both directions use memcpy instead of a cast pointer that would need
// alignment.
template <typename T>
void putRaw(std::string& out, T value) {
  char raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out.append(raw, sizeof(T));
}

template <typename T>
T takeRaw(const char* data, std::size_t& at) {
  T value;
  std::memcpy(&value, data + at, sizeof(T));
  at += sizeof(T);
  return value;
}

// A value as `appendJson` writes the same value.
void appendCell(std::string& out, const Cell& cell, int indent, int depth) {
  // Only a nested value uses `indent` and `depth`, because only it opens levels of its own. The
  // two whole kinds call separate overloads, so numbers above the signed range keep their digits.
  switch (cell.kind()) {
    case Cell::Kind::null:
      out.append("null");
      return;
    case Cell::Kind::boolean:
      out.append(cell.boolean() ? "true" : "false");
      return;
    case Cell::Kind::integer:
      appendNumber(out, cell.integer());
      return;
    case Cell::Kind::whole:
      appendNumber(out, cell.whole());
      return;
    case Cell::Kind::floating:
      out += doubleText(cell.floating());
      return;
    case Cell::Kind::text:
      appendString(out, cell.text());
      return;
    case Cell::Kind::nested:
      vamsu::app::appendJson(out, cell.nested(), indent, depth);
      return;
  }
}

}  // namespace

// ---- Cell ------------------------------------------------------------------

Cell Cell::ofBoolean(bool value) {
  Cell c;
  c.kind_ = Kind::boolean;
  c.boolean_ = value;
  return c;
}

Cell Cell::ofInteger(std::int64_t value) {
  // Gives a non-negative number one form whatever type it arrived in: 5 becomes `whole` from
  // signed and unsigned input alike, and -5 stays `integer`. Without this, equal numbers would
  // differ in kind and in row bytes.
  if (value >= 0) return ofWhole(static_cast<std::uint64_t>(value));
  Cell c;
  c.kind_ = Kind::integer;
  c.integer_ = value;
  return c;
}

Cell Cell::ofWhole(std::uint64_t value) {
  Cell c;
  c.kind_ = Kind::whole;
  c.whole_ = value;
  return c;
}

Cell Cell::ofFloating(double value) {
  Cell c;
  c.kind_ = Kind::floating;
  c.floating_ = value;
  return c;
}

// Borrows the characters without copying them; their owner must outlive the cell.
Cell Cell::ofText(std::string_view value) {
  Cell c;
  c.kind_ = Kind::text;
  c.text_ = value.data();
  c.length_ = value.size();
  return c;
}

// Keeps the address only, so a temporary passed here must not end before the cell's last use.
Cell Cell::ofNested(const Json& value) {
  Cell c;
  c.kind_ = Kind::nested;
  c.nested_ = &value;
  return c;
}

// A text, object, array or binary value is referred to, not copied, so the cell depends on `value`
// staying alive and unchanged. A discarded value becomes null.
Cell Cell::of(const Json& value) {
  switch (value.type()) {
    case Json::value_t::boolean:
      return ofBoolean(value.get<bool>());
    case Json::value_t::number_integer:
      return ofInteger(value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return ofWhole(value.get<std::uint64_t>());
    case Json::value_t::number_float:
      return ofFloating(value.get<double>());
    case Json::value_t::string:
      return ofText(value.get_ref<const std::string&>());
    case Json::value_t::object:
    case Json::value_t::array:
    case Json::value_t::binary:
      return ofNested(value);
    case Json::value_t::null:
    case Json::value_t::discarded:
      break;
  }
  return Cell();
}

// Whole numbers beyond 2^53 may be rounded: 9007199254740993 comes back as 9007199254740992. A
// cell that is no number gives 0, which the caller can tell from a real zero only by the kind.
double Cell::number() const {
  switch (kind_) {
    case Kind::integer:
      return static_cast<double>(integer_);
    case Kind::whole:
      return static_cast<double>(whole_);
    case Kind::floating:
      return floating_;
    default:
      return 0;
  }
}

// The result owns its content, with text and nested values copied, so it may outlive the row.
Json Cell::json() const {
  switch (kind_) {
    case Kind::null:
      break;
    case Kind::boolean:
      return Json(boolean_);
    case Kind::integer:
      return Json(integer_);
    case Kind::whole:
      return Json(whole_);
    case Kind::floating:
      return Json(floating_);
    case Kind::text:
      return Json(std::string(text()));
    case Kind::nested:
      return *nested_;
  }
  return Json(nullptr);
}

// Kinds are compared first, so whole 6 and floating 6.0 are unequal. Nested values compare by
// content, not by address.
bool Cell::operator==(const Cell& other) const {
  if (kind_ != other.kind_) return false;
  switch (kind_) {
    case Kind::null:
      return true;
    case Kind::boolean:
      return boolean_ == other.boolean_;
    case Kind::integer:
      return integer_ == other.integer_;
    case Kind::whole:
      return whole_ == other.whole_;
    case Kind::floating:
      // As the bytes of two rows compare: 0.0 and -0.0 are written apart.
      return std::memcmp(&floating_, &other.floating_, sizeof(double)) == 0;
    case Kind::text:
      return text() == other.text();
    case Kind::nested:
      return *nested_ == *other.nested_;
  }
  return false;
}

// ---- StudyRow ----------------------------------------------------------------

StudyRow::~StudyRow() {
  // The addresses of nested values exist only within the bytes, so finding them takes a full walk;
  // a row that has none skips it.
  if (nested_ == 0) return;
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < columns_; ++i) {
    std::string_view key;
    const Cell cell = next(at, key);
    if (cell.kind() == Cell::Kind::nested) delete &cell.nested();
  }
}

// Decodes the column at `at` and moves `at` to the next one. Start at 0, pass on what the previous
// call left, and stop after `columns_` calls, as no end mark exists. A column "id" with text "ab"
// is five bytes: 0 for the key's place, 6 for `kText`, 2 for the length, then the letters.
Cell StudyRow::next(std::size_t& at, std::string_view& key) const {
  const char* bytes = data();
  const auto code = static_cast<std::uint8_t>(bytes[at++]);
  if (code == kOtherKey) {
    const std::size_t keyLength = takeLength(bytes, at);
    key = std::string_view(bytes + at, keyLength);
    at += keyLength;
  } else {
    key = kKnownKeys[code];
  }
  switch (static_cast<std::uint8_t>(bytes[at++])) {
    case kNull:
      return Cell();
    case kFalse:
      return Cell::ofBoolean(false);
    case kTrue:
      return Cell::ofBoolean(true);
    case kInteger:
      return Cell::ofInteger(takeRaw<std::int64_t>(bytes, at));
    case kWhole:
      return Cell::ofWhole(takeRaw<std::uint64_t>(bytes, at));
    case kFloating:
      return Cell::ofFloating(takeRaw<double>(bytes, at));
    case kText: {
      const std::size_t length = takeLength(bytes, at);
      const Cell text = Cell::ofText(std::string_view(bytes + at, length));
      at += length;
      return text;
    }
    case kNested:
      return Cell::ofNested(*takeRaw<const Json*>(bytes, at));
    default:
      return Cell();
  }
}

// Returns the first column with that key. A missing column gives no value, while a stored null
// gives a null cell, so callers can tell them apart.
std::optional<Cell> StudyRow::find(std::string_view wanted) const {
  std::size_t at = 0;
  for (std::uint32_t i = 0; i < columns_; ++i) {
    std::string_view key;
    const Cell cell = next(at, key);
    if (key == wanted) return cell;
  }
  return std::nullopt;
}

Json StudyRow::json() const {
  Json out = Json::object();
  // Appending to the underlying container bypasses the object's own search for an equal key, which
  // keeps long rows linear. It relies on the row's keys being distinct.
  auto& entries = static_cast<Json::object_t::Container&>(out.get_ref<Json::object_t&>());
  entries.reserve(columns_);
  forEach([&](std::string_view key, const Cell& cell) { entries.emplace_back(std::string(key), cell.json()); });
  return out;
}

void StudyRow::appendJson(std::string& out, int indent, int depth) const {
  // A value the reader would refuse is not written either.
  if (depth >= kMaxJsonDepth) throw JsonWriteError("A value nests too deep");
  // A row at depth 63 still passes the check above, and its values are written one level deeper.
  // If one of them throws, `out` keeps the text appended so far.
  ObjectLayout object(out, indent, depth);
  forEach([&](std::string_view key, const Cell& cell) {
    object.key(key);
    appendCell(out, cell, indent, depth + 1);
  });
  object.end();
}

bool StudyRow::operator==(const StudyRow& other) const {
  // Equal rows have equal sizes even with nested values, since an address takes the same space
  // whatever it points to. Column order counts: the same columns in another order make unequal
  // rows.
  if (columns_ != other.columns_ || bytes_ != other.bytes_) return false;
  if (nested_ == 0 && other.nested_ == 0) return std::memcmp(data(), other.data(), bytes_) == 0;
  // Equal nested values lie at different addresses, so comparing bytes would call such rows
  // different; these are compared cell by cell.
  std::size_t at = 0, otherAt = 0;
  for (std::uint32_t i = 0; i < columns_; ++i) {
    std::string_view key, otherKey;
    const Cell cell = next(at, key);
    const Cell otherCell = other.next(otherAt, otherKey);
    if (key != otherKey || cell != otherCell) return false;
  }
  return true;
}

// ---- Row -------------------------------------------------------------------

void Row::drop() noexcept {
  // `fetch_sub` returns the count before the subtraction, so 1 means this was the last owner. The
  // acquire-release order makes the other owners' use of the row finish before it is destroyed.
  if (row_ && row_->owners_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    // The block came from a raw `operator new` larger than the object, so destructor and release
    // are separate steps that mirror `finish`.
    row_->~StudyRow();
    ::operator delete(static_cast<void*>(row_));
  }
  row_ = nullptr;
}

// ---- RowBuilder --------------------------------------------------------------

RowBuilder::~RowBuilder() = default;

// The kind and value must be appended straight after this, or `next` would read out of step.
// Repeated keys are not checked here; `RowReader` removes them beforehand. An unlisted key of
// three letters costs five bytes: the mark, the length and the letters.
void RowBuilder::addKey(std::string_view key) {
  const std::uint8_t code = keyCode(key);
  bytes_.push_back(static_cast<char>(code));
  if (code == kOtherKey) {
    putLength(bytes_, key.size());
    bytes_.append(key);
  }
  ++columns_;
}

// Text and nested values are copied, so whatever the cell points to may go once this returns.
void RowBuilder::add(std::string_view key, const Cell& value) {
  if (value.kind() == Cell::Kind::nested) {
    addNested(key, value.nested());
    return;
  }
  addKey(key);
  switch (value.kind()) {
    case Cell::Kind::null:
      bytes_.push_back(static_cast<char>(kNull));
      break;
    case Cell::Kind::boolean:
      bytes_.push_back(static_cast<char>(value.boolean() ? kTrue : kFalse));
      break;
    case Cell::Kind::integer:
      bytes_.push_back(static_cast<char>(kInteger));
      putRaw(bytes_, value.integer());
      break;
    case Cell::Kind::whole:
      bytes_.push_back(static_cast<char>(kWhole));
      putRaw(bytes_, value.whole());
      break;
    case Cell::Kind::floating:
      bytes_.push_back(static_cast<char>(kFloating));
      putRaw(bytes_, value.floating());
      break;
    case Cell::Kind::text:
      bytes_.push_back(static_cast<char>(kText));
      putLength(bytes_, value.text().size());
      bytes_.append(value.text());
      break;
    case Cell::Kind::nested:
      break;
  }
}

void RowBuilder::addNested(std::string_view key, Json value) {
  addKey(key);
  // Each value gets its own allocation because its address goes into the bytes and must hold while
  // the vector grows.
  nested_.push_back(std::make_unique<Json>(std::move(value)));
  bytes_.push_back(static_cast<char>(kNested));
  putRaw(bytes_, static_cast<const Json*>(nested_.back().get()));
}

Row RowBuilder::finish() {
  // The row keeps its size in 32 bits. This check and the allocation come before ownership moves,
  // so if either throws, the builder still owns the nested values.
  if (bytes_.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("A row is too large");
  void* block = ::operator new(sizeof(StudyRow) + bytes_.size());
  auto* row = new (block) StudyRow(columns_, static_cast<std::uint32_t>(bytes_.size()),
                                   static_cast<std::uint32_t>(nested_.size()));
  std::memcpy(static_cast<char*>(block) + sizeof(StudyRow), bytes_.data(), bytes_.size());
  // The row owns its nested values from here on.
  for (auto& value : nested_) (void)value.release();
  // The pointers were released first; otherwise clearing would delete values the row now refers
  // to. The resets leave the builder ready for another row, as `RowReader` uses it.
  nested_.clear();
  bytes_.clear();
  columns_ = 0;
  return Row(row);
}

// ---- free functions ----------------------------------------------------------

Row makeRow(const Json& object) {
  RowBuilder builder;
  // Null gives a row without columns; other values that are not objects are refused.
  if (object.is_null()) return builder.finish();
  if (!object.is_object()) throw std::invalid_argument("A row is not an object");
  // Each cell points into `object` only during its `add`, so the caller may discard the object
  // afterwards, as `studyOf` does.
  for (const auto& [key, value] : object.get_ref<const Json::object_t&>()) builder.add(key, Cell::of(value));
  return builder.finish();
}

// Whole 6 gives "6" and floating 6.0 gives "6.0"; a cell that is no number gives an empty text.
std::string numberText(const Cell& number) {
  std::string out;
  switch (number.kind()) {
    case Cell::Kind::integer:
      appendNumber(out, number.integer());
      break;
    case Cell::Kind::whole:
      appendNumber(out, number.whole());
      break;
    case Cell::Kind::floating:
      out = doubleText(number.floating());
      break;
    default:
      break;
  }
  return out;
}

std::optional<std::string> idText(const Cell& value) {
  // Text "12" and the number 12 yield the same id, but floating 12.0 yields "12.0". Null, booleans
  // and nested values have none.
  if (value.isText()) return std::string(value.text());
  if (value.isNumber()) return numberText(value);
  return std::nullopt;
}

}  // namespace vamsu::app
