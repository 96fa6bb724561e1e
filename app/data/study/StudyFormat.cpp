#include "app/data/study/StudyFile.h"
#include "app/data/study/StudyJson.h"
#include "platform/json/Json.h"

namespace vamsu::app {

std::string encodeStudy(const Study& study) {
  // Sized from the tables so that a large study is written without growing
  // the text again and again.
  std::string out;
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
        appendJson(out, *row, 2, 3);
      }
      out.append("\n    ]");
    }
    out.append("\n  }");
  }
  out.append("\n}");
  return out;
}

Study parseStudy(std::string_view text) {
  Json document = Json::parse(text);
  if (!document.is_object()) throw StudyFormatError("Geen Vamsu-bestand");
  Study study;
  auto tables = document.find("tables");
  if (tables == document.end() || tables->is_null()) return study;
  if (!tables->is_object()) throw StudyFormatError("Geen tabellen");
  for (auto& [name, list] : tables->get_ref<Json::object_t&>()) {
    if (!list.is_array()) throw StudyFormatError("Table " + name + " is not a list");
    Rows rows;
    auto& items = list.get_ref<Json::array_t&>();
    rows.reserve(items.size());
    for (Json& item : items) {
      if (!item.is_object()) throw StudyFormatError("A row of " + name + " is not an object");
      rows.push_back(makeRow(std::move(item)));
    }
    study.put(name, std::move(rows));
  }
  return study;
}

std::optional<Study> tryParseStudy(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  try {
    return parseStudy(*text);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace vamsu::app
