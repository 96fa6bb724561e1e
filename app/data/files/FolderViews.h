#pragma once

#include <QSet>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "app/data/files/FolderFile.h"

namespace vamsu::app {

// How the document screens order and filter what a folder holds.

// The categories present among the files with their counts, in the
// categories' order.
std::vector<std::pair<QString, int>> presentCategories(const std::vector<FolderFile>& files);

// The files a folder view lists: with a category chosen only that
// category's, ordered by sub-folder then name (names backwards for
// "Tentamens", the newest exam first); without one all, as listed.
std::vector<FolderFile> folderEntries(const std::vector<FolderFile>& files, const std::optional<QString>& category);

// Search hits of one course: name hits before hits only in the text, then
// by category, then by name.
void sortHits(std::vector<FolderFile>& files, const QSet<QString>& contentOnly);

// The parts of a file row's meta line in the search results.
QString hitMeta(const FolderFile& file, bool contentOnly);

}  // namespace vamsu::app
