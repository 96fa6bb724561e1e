/*
 * Writes a study as indented JSON, the frame by hand and each row through its own appendJson, and
 * wraps parseStudy so that failure becomes none.
 */
#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "platform/json/Json.h"

namespace vamsu::app {

std::string encodeStudy(const Study& study) {
  // Sized from the tables so that a large study is written without growing
  // the text again and again.
  std::string out;
  // An estimate, not a limit: 10 rows reserve 64 + 2560 bytes, and longer text still grows the
  // string.
  out.reserve(64 + study.rowCount() * 256);
  out.append("{\n  \"version\": 1,\n  \"tables\": ");
  if (study.tables().empty()) {
    out.append("{}");
  } else {
    out.push_back('{');
    bool firstTable = true;
    for (const auto& [name, rows] : study.tables()) {
      out.append(firstTable ? "\n    " : ",\n    ");
      firstTable = false;
      appendString(out, name);
      out.append(": ");
      if (rows->empty()) {
        out.append("[]");
        continue;
      }
      out.push_back('[');
      bool firstRow = true;
      for (const Row& row : *rows) {
        out.append(firstRow ? "\n      " : ",\n      ");
        firstRow = false;
        // Depth 3 at two blanks a level matches the six blanks written before the row.
        row->appendJson(out, 2, 3);
      }
      out.append("\n    ]");
    }
    out.append("\n  }");
  }
  out.append("\n}");
  return out;
}

std::optional<Study> tryParseStudy(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  try {
    return parseStudy(*text);
  } catch (const std::exception&) {
    // A missing text and an unreadable one give the same answer, so callers cannot tell them
    // apart.
    return std::nullopt;
  }
}

}  // namespace vamsu::app
