/*
 * Filters, counts and orders a course's files for display, working out each file's category afresh
 * from its folders and name with categoryOf. The category order from fileCategories serves both
 * the counts and the search hits, so the two follow one sequence.
 */
#include "app/data/files/FolderViews.h"

#include <QStringList>

#include <algorithm>

namespace vamsu::app {

std::vector<std::pair<QString, int>> presentCategories(const std::vector<FolderFile>& files) {
  std::vector<std::pair<QString, int>> present;
  for (const QString& category : fileCategories()) present.push_back({category, 0});
  // The rank serves as an index: categoryOf gives only names from fileCategories, so it stays
  // below the size of `present`.
  for (const FolderFile& file : files) ++present[static_cast<std::size_t>(categoryRank(categoryOf(file.folders, file.name)))].second;
  std::erase_if(present, [](const auto& entry) { return entry.second == 0; });
  return present;
}

std::vector<FolderFile> folderEntries(const std::vector<FolderFile>& files, const std::optional<QString>& category) {
  if (!category) return files;
  std::vector<FolderFile> entries;
  for (const FolderFile& file : files) {
    if (categoryOf(file.folders, file.name) == *category) entries.push_back(file);
  }
  const bool backwards = *category == QLatin1String("Tentamens");
  std::stable_sort(entries.begin(), entries.end(), [backwards](const FolderFile& a, const FolderFile& b) {
    // Sub-folders rise for exams too; only names within one are reversed, so "2023.pdf" comes
    // before "2022.pdf".
    if (const int by = naturalCompare(a.subfolder(), b.subfolder()); by != 0) return by < 0;
    const int names = naturalCompare(a.name, b.name);
    return backwards ? names > 0 : names < 0;
  });
  return entries;
}

void sortHits(std::vector<FolderFile>& files, const QSet<QString>& contentOnly) {
  std::stable_sort(files.begin(), files.end(), [&contentOnly](const FolderFile& a, const FolderFile& b) {
    const bool aText = contentOnly.contains(a.path);
    const bool bText = contentOnly.contains(b.path);
    if (aText != bText) return !aText;
    const int aRank = categoryRank(categoryOf(a.folders, a.name));
    const int bRank = categoryRank(categoryOf(b.folders, b.name));
    if (aRank != bRank) return aRank < bRank;
    return naturalCompare(a.name, b.name) < 0;
  });
}

// A file in "Slides / Week 2" found by its text gives "Slides · Week 2 · in de tekst"; the
// category folder is not repeated.
QString hitMeta(const FolderFile& file, bool contentOnly) {
  QStringList parts{categoryOf(file.folders, file.name)};
  if (const QString sub = file.subfolder(); !sub.isEmpty()) parts << sub;
  if (contentOnly) parts << QStringLiteral("in de tekst");
  return parts.join(QStringLiteral(" \u00b7 "));
}

}  // namespace vamsu::app
