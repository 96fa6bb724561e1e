#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// One value of a study row as the row holds it, seen where it lies: a text
// is a view into the row, so a cell is valid only while its row lives.
class Cell {
 public:
  // The kinds the general library keeps apart, so that a row written back
  // is the row that was read: a whole number that is not negative is kept
  // as unsigned, as the file's reader reads it.
  enum class Kind : std::uint8_t { null, boolean, integer, whole, floating, text, nested };

  Cell() = default;
  static Cell ofBoolean(bool value);
  static Cell ofInteger(std::int64_t value);
  static Cell ofWhole(std::uint64_t value);
  static Cell ofFloating(double value);
  static Cell ofText(std::string_view value);
  // A list or an object inside a row.
  static Cell ofNested(const Json& value);
  // A view of a JSON value (its text, or the value itself when it nests).
  static Cell of(const Json& value);

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::null; }
  bool isBoolean() const { return kind_ == Kind::boolean; }
  bool isNumber() const { return kind_ == Kind::integer || kind_ == Kind::whole || kind_ == Kind::floating; }
  bool isFloating() const { return kind_ == Kind::floating; }
  bool isText() const { return kind_ == Kind::text; }

  bool boolean() const { return boolean_; }
  // Any number as a floating-point value.
  double number() const;
  std::int64_t integer() const { return integer_; }
  std::uint64_t whole() const { return whole_; }
  double floating() const { return floating_; }
  std::string_view text() const { return {text_, length_}; }
  const Json& nested() const { return *nested_; }

  // The value as the general library holds it.
  Json json() const;

  // The same kind and value; a number of another kind is another value.
  bool operator==(const Cell& other) const;
  bool operator!=(const Cell& other) const { return !(*this == other); }

 private:
  Kind kind_ = Kind::null;
  bool boolean_ = false;
  std::size_t length_ = 0;
  union {
    std::int64_t integer_ = 0;
    std::uint64_t whole_;
    double floating_;
    const char* text_;
    const Json* nested_;
  };
};

class Row;

// One study row, a flat object, in one block of memory: its columns in
// their order, each a key and a value, texts as their bytes. A study of
// years holds hundreds of thousands of rows, and the general library's
// object takes a dozen blocks for each (every entry, every text beyond a
// few characters, the object itself), three times the row's bytes in the
// file; this takes one. Never changed once made.
class StudyRow {
 public:
  StudyRow(const StudyRow&) = delete;
  StudyRow& operator=(const StudyRow&) = delete;

  std::size_t size() const { return columns_; }
  bool empty() const { return columns_ == 0; }

  // Calls `visit(key, cell)` for every column in order.
  template <typename Visit>
  void forEach(Visit&& visit) const {
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < columns_; ++i) {
      std::string_view key;
      const Cell cell = next(at, key);
      visit(key, cell);
    }
  }
  // The column's value; none when the row has no such column.
  std::optional<Cell> find(std::string_view key) const;
  // The column's value, a null cell when it is absent: the row readers read
  // an absent column and a null alike.
  Cell operator[](std::string_view key) const { return find(key).value_or(Cell()); }
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // The row as the general library holds it: for edits, which make a new row.
  Json json() const;
  // The row as `appendJson` writes the same object.
  void appendJson(std::string& out, int indent, int depth) const;

  // The same columns in the same order with the same values.
  bool operator==(const StudyRow& other) const;
  bool operator!=(const StudyRow& other) const { return !(*this == other); }

 private:
  friend class Row;
  friend class RowBuilder;
  StudyRow(std::uint32_t columns, std::uint32_t bytes, std::uint32_t nested)
      : columns_(columns), bytes_(bytes), nested_(nested) {}
  ~StudyRow();

  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  // The column at `at` in the bytes; `at` moves past it.
  Cell next(std::size_t& at, std::string_view& key) const;

  mutable std::atomic<std::uint32_t> owners_{1};
  std::uint32_t columns_;
  std::uint32_t bytes_;
  std::uint32_t nested_;  // values that are lists or objects, each held apart
};

// A study row, shared: rows are shared between studies and never changed
// once made, so copying a study copies these handles only.
class Row {
 public:
  Row() = default;
  Row(const Row& other) noexcept : row_(other.row_) { hold(); }
  Row(Row&& other) noexcept : row_(std::exchange(other.row_, nullptr)) {}
  Row& operator=(const Row& other) noexcept {
    Row copy(other);
    std::swap(row_, copy.row_);
    return *this;
  }
  Row& operator=(Row&& other) noexcept {
    Row taken(std::move(other));
    std::swap(row_, taken.row_);
    return *this;
  }
  ~Row() { drop(); }

  const StudyRow& operator*() const { return *row_; }
  const StudyRow* operator->() const { return row_; }
  const StudyRow* get() const { return row_; }
  explicit operator bool() const { return row_ != nullptr; }

  // The same row, not only an equal one.
  friend bool operator==(const Row& a, const Row& b) { return a.row_ == b.row_; }
  friend bool operator!=(const Row& a, const Row& b) { return a.row_ != b.row_; }

 private:
  friend class RowBuilder;
  explicit Row(StudyRow* made) : row_(made) {}
  void hold() const {
    if (row_) row_->owners_.fetch_add(1, std::memory_order_relaxed);
  }
  void drop() noexcept;

  StudyRow* row_ = nullptr;
};

using Rows = std::vector<Row>;

// Makes a row column by column. Keys are taken as given: a caller that may
// meet a key twice keeps the last value at the first place itself, as the
// file's reader does.
class RowBuilder {
 public:
  RowBuilder() = default;
  RowBuilder(const RowBuilder&) = delete;
  RowBuilder& operator=(const RowBuilder&) = delete;
  ~RowBuilder();

  void add(std::string_view key, const Cell& value);
  void addNested(std::string_view key, Json value);
  // The row, and a builder empty again for the next.
  Row finish();

 private:
  void addKey(std::string_view key);

  std::string bytes_;
  std::uint32_t columns_ = 0;
  std::vector<std::unique_ptr<Json>> nested_;
};

// A row of the columns of a JSON object, in their order; null reads as an
// object without columns. Anything else is not a row (std::invalid_argument).
Row makeRow(const Json& object);

// The text of a number as the study file writes it.
std::string numberText(const Cell& number);
// The text form of an id: a text as it is, a number as it is written;
// none for anything else. Ids are compared as texts.
std::optional<std::string> idText(const Cell& value);

}  // namespace vamsu::app
