#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace vamsu::app {

// One file found in a course folder.
struct FolderFile {
  QString name;     // the last part of the path
  QString folders;  // the folders between the course folder and the file, joined by " / "
  QString path;     // the full path
  std::int64_t size = 0;
  QDateTime modified;

  // `folders` without a leading category folder.
  QString subfolder() const;

  bool operator==(const FolderFile&) const = default;
};

// The seven document categories, in their one order (also the sort order).
const std::vector<QString>& fileCategories();
// The category's place in that order; a name that is none counts as last.
int categoryRank(const QString& category);

// The category of a folder file: its first folder when that names one,
// else a guess from its folders and name.
QString categoryOf(const QString& folders, const QString& name);
// The category a text suggests; "Overige" when nothing matches.
QString guessCategory(const QString& text);

// (stem, extension with its point, or empty): "archive.tar.gz" gives
// ("archive.tar", ".gz"); ".env" gives (".env", "").
std::pair<QString, QString> splitName(const QString& name);

// Orders names the way people read them: "Week 2" before "Week 10".
int naturalCompare(const QString& a, const QString& b);

}  // namespace vamsu::app
