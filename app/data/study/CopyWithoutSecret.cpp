#include "app/data/study/CopyWithoutSecret.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "app/data/study/StudyJson.h"
#include "app/data/study/StudyParse.h"
#include "platform/json/Json.h"
#include "platform/json/JsonBuild.h"

namespace vamsu::app {
namespace {

constexpr std::string_view kMailbox = "postbus";
constexpr std::string_view kTables = "tables";

// Deeper than this is left to the whole reader: simdjson, which the
// study's reader is, takes a last level only when it is empty, and what
// it refuses must give no copy.
constexpr int kStreamedDepth = kMaxJsonDepth - 2;

// How much of the text is read, and of the copy gathered, at a time.
constexpr std::size_t kPiece = 64 * 1024;

// The text as the general library's reader takes it, a byte at a time,
// read a piece at a time. A piece is handed on to `seen` only once the
// reader has asked for a byte beyond it: a reader that meets the mailbox
// stops there, so nothing of the table's value, which follows its key, is
// ever handed on.
class PieceStream {
 public:
  PieceStream(const ReadSome& read, const PutPiece& seen) : read_(read), seen_(seen), buffer_(kPiece) {}

  bool atEnd() { return at_ == size_ && !refill(); }
  const char& current() const { return buffer_[at_]; }
  void next() { ++at_; }
  // The general library's reader skips one; the study's reader refuses it.
  bool byteOrderMark() const { return head_ == "\xEF\xBB\xBF"; }
  // Whether nothing but JSON white space follows, read to the end. The
  // general library's reader would take a NUL byte for the end of the text
  // and never look at what follows; the study's reader refuses any byte
  // after the document.
  bool onlyWhiteSpaceLeft() {
    for (; !atEnd(); next()) {
      const char c = current();
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
  }

 private:
  bool refill() {
    if (ended_) return false;
    if (seen_ && size_ > 0) seen_(std::string_view(buffer_.data(), size_));
    at_ = 0;
    size_ = read_(buffer_.data(), buffer_.size());
    if (size_ == 0) {
      ended_ = true;
      return false;
    }
    const std::string_view piece(buffer_.data(), size_);
    if (head_.size() < 3) head_.append(piece.substr(0, 3 - head_.size()));
    return true;
  }

  const ReadSome& read_;
  const PutPiece& seen_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
  std::size_t size_ = 0;
  bool ended_ = false;
  std::string head_;
};

// A stream's bytes as an input iterator; the one made without a stream is
// the end.
class PieceIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  PieceIterator() = default;
  explicit PieceIterator(PieceStream& stream) : stream_(&stream) {}

  reference operator*() const { return stream_->current(); }
  PieceIterator& operator++() {
    stream_->next();
    return *this;
  }
  PieceIterator operator++(int) {
    PieceIterator before = *this;
    stream_->next();
    return before;
  }
  bool operator==(const PieceIterator& other) const { return ended() == other.ended(); }

 private:
  bool ended() const { return !stream_ || stream_->atEnd(); }

  PieceStream* stream_ = nullptr;
};

// The general library's reader's events (its SAX interface) for a handler
// that only looks at the document's shape.
struct Events {
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;
};

// The first reading: whether the text is an object, whether its tables
// hold the mailbox, and whether anything in it is one of the cases the
// whole reader decides (`odd`): among them a document that is no study
// for the study's reader (tables that are neither an object nor null, a
// table that is no list, a row that is no object), so that what is copied
// as it streams is always a study the app reads. The reading stops at the
// document's end; what follows is looked at by `readTail`.
class Survey : public Events {
 public:
  // Whether the reading stops at the mailbox (the first reading: the
  // rewrite reads the rest) or reads on past it (the rewrite's own check).
  enum class AtMailbox { stop, readOn };
  explicit Survey(AtMailbox atMailbox) : stopsAtMailbox_(atMailbox == AtMailbox::stop) {}

  bool complete() const { return complete_; }
  CopyForm form(const PieceStream& stream) const {
    if (notObject_) return CopyForm::none;
    if (mailbox_ && stopsAtMailbox_) return CopyForm::rewritten;
    if (!complete_ || odd_ || stream.byteOrderMark()) return CopyForm::whole;
    return mailbox_ ? CopyForm::rewritten : CopyForm::same;
  }
  void readTail(PieceStream& stream) {
    if (complete_ && !stream.onlyWhiteSpaceLeft()) odd_ = true;
  }

  bool null() { return value(Kind::null); }
  bool boolean(bool) { return value(Kind::scalar); }
  bool number_integer(number_integer_t) { return value(Kind::scalar); }
  bool number_unsigned(number_unsigned_t) { return value(Kind::scalar); }
  bool number_float(number_float_t v, const string_t&) { return std::isfinite(v) ? value(Kind::scalar) : oddOne(); }
  bool string(string_t&) { return value(Kind::scalar); }
  bool binary(binary_t&) { return oddOne(); }
  bool start_object(std::size_t) { return open(Kind::object); }
  bool key(string_t& key) {
    if (depth_ == 1) {
      if (!documentKeys_.insert(key).second) return oddOne();
      tablesNext_ = key == kTables;
    } else if (depth_ == 2 && inTables_) {
      if (!tableNames_.insert(key).second) return oddOne();
      if (key == kMailbox) {
        mailbox_ = true;
        return !stopsAtMailbox_;
      }
    }
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Kind::list); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return oddOne(); }

 private:
  enum class Kind { null, scalar, object, list };

  // Whether a value of this kind may stand where it comes, for the study's
  // reader: the document an object, its tables an object or null, each
  // table a list, each of a table's items an object.
  bool value(Kind kind) {
    if (depth_ == 0) {
      if (kind == Kind::object) return true;
      notObject_ = true;
      return false;
    }
    if (depth_ == 1 && tablesNext_) return kind == Kind::object || kind == Kind::null || oddOne();
    if (depth_ == 2 && inTables_) return kind == Kind::list || oddOne();
    if (depth_ == 3 && inTables_) return kind == Kind::object || oddOne();
    return true;
  }
  bool open(Kind kind) {
    if (!value(kind)) return false;
    if (depth_ == 1) inTables_ = kind == Kind::object && tablesNext_;
    return ++depth_ <= kStreamedDepth || oddOne();
  }
  bool close() {
    if (--depth_ == 1) inTables_ = false;
    if (depth_ > 0) return true;
    complete_ = true;
    return false;
  }
  bool oddOne() {
    odd_ = true;
    return false;
  }

  bool stopsAtMailbox_;
  int depth_ = 0;
  bool notObject_ = false;
  bool odd_ = false;
  bool mailbox_ = false;
  bool complete_ = false;
  bool tablesNext_ = false;
  bool inTables_ = false;
  std::set<std::string> documentKeys_;
  std::set<std::string> tableNames_;
};

// Reads the text through to the document's end, then what follows it.
template <typename Handler>
void readThrough(PieceStream& stream, Handler& handler, Survey& survey) {
  Json::sax_parse(PieceIterator(stream), PieceIterator(), &handler);
  survey.readTail(stream);
}

// The second reading: the document written again as `appendJson` writes it,
// without the mailbox table. The document, its tables and each table's list
// are laid out as they come; every other value (a row, a member of the
// document other than the tables) is built on its own and written whole, so
// a key twice in a row keeps its last value at its first place, as the
// study's reader reads it. The survey reads along, past the mailbox: the
// text must still be one whose copy is rewritten.
class Rewrite : public Events {
 public:
  explicit Rewrite(const PutPiece& put) : put_(put) { out_.reserve(2 * kPiece); }

  Survey& check() { return check_; }
  void finish() {
    if (!out_.empty()) put_(out_);
    out_.clear();
  }

  bool null() {
    return check_.null() && scalar([](jsonbuild::ValueBuilder& b) { return b.null(); });
  }
  bool boolean(bool v) {
    return check_.boolean(v) && scalar([v](jsonbuild::ValueBuilder& b) { return b.boolean(v); });
  }
  bool number_integer(number_integer_t v) {
    return check_.number_integer(v) && scalar([v](jsonbuild::ValueBuilder& b) { return b.number_integer(v); });
  }
  bool number_unsigned(number_unsigned_t v) {
    return check_.number_unsigned(v) && scalar([v](jsonbuild::ValueBuilder& b) { return b.number_unsigned(v); });
  }
  bool number_float(number_float_t v, const string_t& text) {
    return check_.number_float(v, text) && scalar([v, &text](jsonbuild::ValueBuilder& b) { return b.number_float(v, text); });
  }
  bool string(string_t& v) {
    return check_.string(v) && scalar([&v](jsonbuild::ValueBuilder& b) { return b.string(v); });
  }
  bool binary(binary_t&) { return false; }

  bool key(string_t& key) {
    if (!check_.key(key)) return false;
    if (skipping_ > 0) return true;
    if (building_) return builder_.key(key);
    if (depth_ == 1) {
      document_->key(key);
      tablesNext_ = key == kTables;
    } else if (key == kMailbox) {
      skipNext_ = true;
    } else {
      tables_->key(key);
    }
    return true;
  }

  bool start_object(std::size_t n) {
    if (!check_.start_object(n)) return false;
    if (skip(1)) return true;
    if (!building_) {
      if (depth_ == 0) {
        document_.emplace(out_, 2, 0);
        depth_ = 1;
        return true;
      }
      if (depth_ == 1 && tablesNext_) {
        tables_.emplace(out_, 2, 1);
        depth_ = 2;
        return true;
      }
      building_ = true;
    }
    return builder_.start_object(n);
  }
  bool start_array(std::size_t n) {
    if (!check_.start_array(n)) return false;
    if (skip(1)) return true;
    if (!building_) {
      if (depth_ == 2) {
        table_.emplace(out_, 2, 2);
        depth_ = 3;
        return true;
      }
      building_ = true;
    }
    return builder_.start_array(n);
  }
  bool end_object() {
    // The survey stops at the document's end, which is still laid out.
    const bool more = check_.end_object();
    if (!more && !check_.complete()) return false;
    if (skip(-1)) return true;
    if (building_) return builder_.end_object() && built();
    if (depth_ == 2) {
      tables_->end();
      tables_.reset();
    } else {
      document_->end();
    }
    --depth_;
    return more;
  }
  bool end_array() {
    if (!check_.end_array()) return false;
    if (skip(-1)) return true;
    if (building_) return builder_.end_array() && built();
    table_->end();
    table_.reset();
    --depth_;
    pass();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  // Whether the event belongs to the mailbox table, which is left out:
  // `step` is 1 for a list or object that begins, -1 for one that ends.
  bool skip(int step) {
    if (skipNext_) {
      skipNext_ = false;
      skipping_ = 1;
      return true;
    }
    if (skipping_ == 0) return false;
    skipping_ += step;
    return true;
  }
  template <typename Put>
  bool scalar(Put put) {
    if (skipNext_) {
      skipNext_ = false;
      return true;
    }
    if (skipping_ > 0) return true;
    building_ = true;
    return put(builder_) && built();
  }
  // A value built on its own is written once it is whole.
  bool built() {
    if (!builder_.built()) return true;
    building_ = false;
    if (depth_ == 3) table_->item();
    appendJson(out_, builder_.take(), 2, depth_);
    pass();
    return true;
  }
  void pass() {
    if (out_.size() < kPiece) return;
    put_(out_);
    out_.clear();
  }

  const PutPiece& put_;
  Survey check_{Survey::AtMailbox::readOn};
  std::string out_;
  // 0 before the document, 1 in it, 2 in its tables, 3 in a table's list.
  int depth_ = 0;
  std::optional<ObjectLayout> document_;
  std::optional<ObjectLayout> tables_;
  std::optional<ArrayLayout> table_;
  bool tablesNext_ = false;
  bool skipNext_ = false;
  int skipping_ = 0;
  bool building_ = false;
  jsonbuild::ValueBuilder builder_{kMaxJsonDepth};
};

}  // namespace

CopyForm surveyCopy(const ReadSome& read, const PutPiece& seen) {
  PieceStream stream(read, seen);
  Survey survey(Survey::AtMailbox::stop);
  readThrough(stream, survey, survey);
  return survey.form(stream);
}

CopyForm rewriteCopy(const ReadSome& read, const PutPiece& put) {
  const PutPiece nothing;
  PieceStream stream(read, nothing);
  Rewrite rewrite(put);
  readThrough(stream, rewrite, rewrite.check());
  const CopyForm form = rewrite.check().form(stream);
  if (form == CopyForm::rewritten) rewrite.finish();
  return form;
}

std::optional<std::string> wholeWithoutSecret(std::string_view text) {
  std::optional<Json> parsed = parseDocument(text);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  Json& document = *parsed;
  auto tables = document.find(kTables);
  if (tables == document.end() || !tables->is_object() || !tables->contains(kMailbox)) {
    return std::string(text);
  }
  tables->erase(kMailbox);
  try {
    return encodeJson(document, 2);
  } catch (const JsonWriteError&) {
    return std::nullopt;
  }
}

}  // namespace vamsu::app
