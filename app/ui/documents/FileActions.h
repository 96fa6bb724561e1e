#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/data/files/FolderFile.h"
#include "app/data/study/StudyRows.h"

namespace vamsu::app {

class DocFolders;
class StudyEditor;
class StudyFigures;
class StudyTables;

// What the document screens do with course folders and their files. Every
// action ends by telling every folder view to reload; a failure shows its
// text in the store's error line.

// Runs a file operation: an AppError shows its own text, any other failure
// "Dat is niet gelukt."; never fails itself.
// What a file action reaches of the store: the tables (their error line
// and the courses), the document folders (every action ends by telling
// them, and what follows a sheet is bound to them: they outlive every
// screen), the editor and the figures.
struct FileParts {
  StudyTables& study;
  DocFolders& folders;
  StudyEditor& editor;
  const StudyFigures& figures;

  static FileParts of(const QWidget* context);
};

Future<Done> fileAction(QWidget* context, Future<Done> operation);
Future<Done> fileAction(const FileParts& store, Future<Done> operation);

// Adds files to the course's folder, each under the folder's chosen
// category, else the category its name suggests; asks for the folder first
// when the course has none, and for the files when none are given.
void addToCourse(QWidget* context, const Course& course, std::optional<QStringList> paths = std::nullopt);

// Asks for the course's folder and links the course to it; none when the
// user cancelled.
Future<std::optional<QString>> linkFolder(QWidget* context, const Course& course);

// The category chosen in a folder's view; none: all.
std::optional<QString> chosenCategory(QWidget* context, const QString& folder);
void chooseCategory(QWidget* context, const QString& folder, const std::optional<QString>& category);

// The file menu of one file in a course folder.
void showFileMenu(QWidget* anchor, const FolderFile& file, const QString& courseFolder);

// The system's panels, which tests replace: files (title; the picked paths,
// empty when cancelled) and a folder (title, where to start; none when
// cancelled).
using FilesPanel = std::function<Future<QStringList>(QWidget* context, const QString& title)>;
using FolderPanel =
    std::function<Future<std::optional<QString>>(QWidget* context, const QString& title, const QString& start)>;
void setFilesPanel(FilesPanel panel);
void setFolderPanel(FolderPanel panel);

// The sheet that moves a file to another category; the chosen category.
Future<std::optional<QString>> showMoveSheet(QWidget* context, const QString& current);

}  // namespace vamsu::app
