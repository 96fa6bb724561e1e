#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files/FileSystem.h"

namespace vamsu::app {

// What the backups and the kept copies hold of a study file: the document
// without its table "postbus", which holds the mailbox's secret. That is
// the very text when there is no such table, and otherwise the document as
// the study's writer lays it out (two spaces, keys in their order, `6.0`
// as `6.0`), so that a file the app wrote loses that table and nothing
// else.
//
// The text is never held whole, nor built: a study of years would take its
// bytes, its parser's buffers and a tree of general values, several times
// the file, for a copy that is nearly the file itself. The general
// library's reader streams it instead, a piece at a time: once to check it
// and look for the table (when there is none, the pieces are the copy),
// and, only when there is one, again to write it anew a row at a time.
// What the streaming reader might read otherwise than the study's reader
// reads a whole document (a key twice in the document or among its tables,
// where the last value counts at the first place; a byte order mark;
// nesting near the reader's limit; text that does not read at all) is left
// to the whole reader.

// The text read a piece at a time, and the copy handed on so.
using ReadSome = FileSystem::ReadSome;
using PutPiece = FileSystem::PutPiece;

// What a text's copy is, once the text has been read through.
enum class CopyForm {
  none,       // the text is not a JSON object: there is no copy
  same,       // the text itself
  rewritten,  // the document laid out anew without the table (`rewriteCopy`)
  whole,      // for the whole reader (`wholeWithoutSecret`)
};

// Reads the text through, handing each piece to `seen` (when given) as it
// comes, and answers what its copy is.
CopyForm surveyCopy(const ReadSome& read, const PutPiece& seen = {});
// Reads a text whose copy is `rewritten` from its start again and hands
// the copy to `put`, a few tens of kilobytes at a time. Throws
// JsonWriteError when the text no longer reads so (another writer changed
// it meanwhile) or a value has no JSON text: what was handed is then no
// copy.
void rewriteCopy(const ReadSome& read, const PutPiece& put);
// The copy made from the whole document read as general values. None when
// the text is not a JSON object or a value has no JSON text.
std::optional<std::string> wholeWithoutSecret(std::string_view text);

}  // namespace vamsu::app
