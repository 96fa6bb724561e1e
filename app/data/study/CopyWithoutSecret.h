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
// stopping at the table's key, and, only when there is one, again to write
// it anew a row at a time. A piece is handed on only once the reader has
// read past it without meeting that key, so nothing of the table is ever
// handed on, not even for a moment.
// What the streaming reader might read otherwise than the study's reader
// reads a whole document (a key twice in the document or among its tables,
// where the last value counts at the first place; a byte order mark;
// nesting near the reader's limit; a document that is no study: tables
// that are neither an object nor null, a table that is no list, a row that
// is no object; text that does not read at all) is left to the whole
// reader. Any byte after the document but JSON white space, a NUL too, is
// text that does not read.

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

// Reads the text through, handing each piece to `seen` (when given) once
// it has been read past, and answers what its copy is. When the answer is
// `same`, the pieces handed on are the whole text; otherwise they are no
// copy, and never reach past the mailbox table's key, where the reading
// stops (the answer is then `rewritten`, for `rewriteCopy` to read the
// rest).
CopyForm surveyCopy(const ReadSome& read, const PutPiece& seen = {});
// Reads a text whose copy is `rewritten` from its start again, hands the
// copy to `put` a few tens of kilobytes at a time, and answers what the
// text's copy turned out to be: what was handed is the copy only when that
// is `rewritten`, and never holds anything of the mailbox table (another
// writer may have changed the text meanwhile; a mailbox followed by a case
// of the whole reader's answers `whole`). Throws JsonWriteError when a
// value has no JSON text.
CopyForm rewriteCopy(const ReadSome& read, const PutPiece& put);
// The copy made from the whole document read as general values. None when
// the text is not a JSON object or a value has no JSON text.
std::optional<std::string> wholeWithoutSecret(std::string_view text);

}  // namespace vamsu::app
