#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/json/JsonFwd.h"

namespace vamsu {
struct FileBytes;
}

namespace vamsu::app {

class Study;

// The deepest nesting a stored document may have. The study file needs
// four levels (document, tables, table, row); the rest leaves room for
// values inside rows while keeping every walk over a value shallow.
inline constexpr int kMaxJsonDepth = 64;

// A stored JSON document read as `Json`, keeping what the general library
// keeps (key order, whole numbers apart from fractions, the last value of a
// key that appears twice, at the key's first place), in time linear in the
// text. None for text that is not JSON or nests deeper than kMaxJsonDepth.
std::optional<Json> parseDocument(std::string_view text);

// The study file's reader (`parseStudy`) for bytes read whole: when the
// string has room past its end for the parser's wide reads, as
// FileSystem::read leaves it, or they are `FileBytes`, the bytes are parsed
// where they lie instead of in a padded copy.
Study parseStudyBytes(const std::string& bytes);
Study parseStudyBytes(const FileBytes& bytes);

// The same reader over the document parsed whole, for what the readers
// above cannot cut at its rows (`StudySplit.h`) and as what they must
// equal. `room`: the readable bytes past the text's end.
Study parseStudyWhole(std::string_view text, std::size_t room = 0);

}  // namespace vamsu::app
