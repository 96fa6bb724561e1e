#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vamsu::app {

// The study file's text cut where its rows stand, so that the reader parses
// one row at a time instead of the whole document at once: simdjson's
// buffers for a whole document take twice its size beside the bytes, for
// every read, and a read after another device's change held three and a
// half times the file at its peak.
//
// A row stands where an object is an item of a list that is the value of a
// member of an object that is the value of a member of the document (a row
// of a table in "tables"; the same shape elsewhere in the document is cut
// out too, and only checked). Every such object is cut out of the text,
// and what is left (`frame`, each cut-out object left as `{}`) is a small
// document of a few bytes per row. The text is JSON exactly when the frame
// and every row are: an object put back where `{}` stood keeps the text
// valid, and in a valid text strings and brackets say where each object
// ends.
struct SplitStudy {
  // Followed by room for simdjson's wide reads.
  std::string frame;
  // The objects cut out, in the order of the text, as views of it.
  std::vector<std::string_view> rows;
  // The most lists and objects open at once, rows included.
  int deepest = 0;
};

// None when the text does not begin with an object, or a string or a list
// or object in it does not close: such a text is no study, which the whole
// reader says.
std::optional<SplitStudy> splitStudy(std::string_view text);

}  // namespace vamsu::app
