#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "app/data/files/FolderFile.h"
#include "app/data/study/StudyRows.h"

namespace vamsu::app::FileWork {

// The file-system work of the document screens, done where it is called
// (a pool thread; see FileOps.h for the UI thread's side). Failures of the
// file system throw; nothing is cached.

// Every plain file under `folder` (links not followed), newest first; a
// file with a folder or name starting with "." or "_" is left out. Empty
// when the folder does not exist.
std::vector<FolderFile> listFolder(const QString& folder);

// The search tool's output lines turned into files: only lines naming a
// file under `folder`, in the tool's order, hidden parts left out. A line
// may be a path or a file address.
std::vector<FolderFile> filesFromLines(const QString& folder, const QStringList& lines);

// Moves the file into `folder` under a free name; the new path. A file
// already there stays where it is.
QString moveInto(const QString& file, const QString& folder);
// Copies files and folders into `folder`, each under a free name; the
// number of files copied. A source that is the folder, holds it or already
// lies directly in it is skipped.
int copyInto(const QString& folder, const QStringList& sources);
// Renames the file within its folder, keeping its extension; throws the
// AppError "Er staat al een bestand met die naam." when that name is taken.
void renameFile(const QString& file, const QString& newName);

// Where a course's folder could be linked, from the other courses' folders.
std::optional<QString> nearbyFolder(const std::vector<Course>& courses, const Course& course);

// The text of the refusal of a taken name (Dutch in every language).
QString nameTaken();

}  // namespace vamsu::app::FileWork
