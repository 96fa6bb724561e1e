#include "app/data/study/StudySplit.h"

#include <cstddef>

namespace vamsu::app {
namespace {

// Where simdjson may read past a document's last byte.
constexpr std::size_t kRoom = 64;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The bytes a pass over the text stops at, outside strings and in them: the
// text of years is passed in a few milliseconds, byte by byte.
struct Stops {
  bool outside[256] = {};
  bool inside[256] = {};
  constexpr Stops() {
    for (const char c : {'"', '{', '}', '[', ']'}) outside[static_cast<unsigned char>(c)] = true;
    for (const char c : {'"', '\\'}) inside[static_cast<unsigned char>(c)] = true;
  }
};
constexpr Stops kStops;

std::size_t next(const bool (&stops)[256], std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  while (at < text.size() && !stops[bytes[at]]) ++at;
  return at;
}

// Just past the quote that closes the string opened at `open`; npos when it
// never closes.
std::size_t stringEnd(std::string_view text, std::size_t open) {
  std::size_t at = open + 1;
  for (;;) {
    at = next(kStops.inside, text, at);
    if (at >= text.size()) return std::string_view::npos;
    if (text[at] == '"') return at + 1;
    at += 2;  // the escaped byte is part of the string
  }
}

}  // namespace

std::optional<SplitStudy> splitStudy(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && blank(text[i])) ++i;
  if (i == text.size() || text[i] != '{') return std::nullopt;
  // Made in place: GCC 12 takes a moved string for a memcpy out of bounds.
  std::optional<SplitStudy> made(std::in_place);
  SplitStudy& split = *made;
  // The kinds of the three outermost lists and objects open: a row is an
  // object opened inside the third, a list in an object in the document.
  char open[3] = {};
  int depth = 0;
  std::size_t copied = 0;
  std::size_t row = std::string_view::npos;  // where the row being passed began
  while ((i = next(kStops.outside, text, i)) < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = stringEnd(text, i);
      if (i == std::string_view::npos) return std::nullopt;
      continue;
    }
    if (c == '{' || c == '[') {
      if (row == std::string_view::npos) {
        if (depth == 3 && c == '{' && open[0] == '{' && open[1] == '{' && open[2] == '[') {
          row = i;
        } else if (depth < 3) {
          open[depth] = c;
        }
      }
      if (++depth > split.deepest) split.deepest = depth;
    } else if (c == '}' || c == ']') {
      if (--depth < 0) return std::nullopt;
      if (row != std::string_view::npos && depth == 3) {
        split.rows.push_back(text.substr(row, i + 1 - row));
        split.frame.append(text.substr(copied, row - copied));
        split.frame.push_back('{');
        split.frame.push_back('}');
        copied = i + 1;
        row = std::string_view::npos;
      }
    }
    ++i;
  }
  if (depth != 0) return std::nullopt;
  split.frame.append(text.substr(copied));
  split.frame.reserve(split.frame.size() + kRoom);
  return made;
}

}  // namespace vamsu::app
