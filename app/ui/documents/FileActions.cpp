/*
 * Carries out what the document screens do to course folders: link a folder, add files, and
 * rename, move or trash one file from its menu. An action first collects its store objects through
 * FileParts::of, then asks the user, and continues in a callback bound to the document folders.
 * The resulting operation goes through fileAction, which turns a failure into the store's error
 * text and tells the folder views to reload. The two system panels are shared, replaceable state,
 * looked up at the moment one is needed.
 */
#include "app/ui/documents/FileActions.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "app/data/AppError.h"
#include "app/data/store/folders/DocFolders.h"
#include "app/data/files/FileOps.h"
#include "app/data/files/FileWork.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/MenuRow.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// Built on first use and empty until setFilesPanel fills it; an empty panel makes addToCourse fall
// back on dialogFiles.
FilesPanel& filesPanel() {
  static FilesPanel panel;
  return panel;
}

FolderPanel& folderPanel() {
  static FolderPanel panel;
  return panel;
}

// The file dialog's own panel: only local files count.
Future<QStringList> dialogFiles(QWidget* context, const QString& title) {
  QStringList paths;
  for (const QUrl& url : QFileDialog::getOpenFileUrls(context ? context->window() : nullptr, title)) {
    if (url.scheme() == QLatin1String("file")) paths << url.toLocalFile();
  }
  // The dialog has already closed here, so the future is complete from the start; a cancelled
  // dialog gives an empty list.
  return Future<QStringList>::ready(paths);
}

Future<std::optional<QString>> dialogFolder(QWidget* context, const QString& title, const QString& start) {
  const QString folder = QFileDialog::getExistingDirectory(context ? context->window() : nullptr, title, start);
  // Qt reports a cancelled folder dialog as an empty string, which becomes none here so that
  // callers test one thing only.
  return Future<std::optional<QString>>::ready(folder.isEmpty() ? std::nullopt : std::optional<QString>(folder));
}

// Drops one trailing slash before cutting, so "/a/b/" gives "b" and not an empty name. Without a
// slash lastIndexOf is -1, the cut starts at 0 and the whole text comes back.
QString lastPart(QString path) {
  if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The groups of paths by category, in the order the categories first come.
std::vector<std::pair<QString, QStringList>> byCategory(const QStringList& paths,
                                                        const std::optional<QString>& chosen) {
  // A vector with a linear search keeps the order of first appearance, which a map would lose:
  // files a, b, c of categories X, Y, X become X with a and c, then Y with b.
  std::vector<std::pair<QString, QStringList>> groups;
  for (const QString& path : paths) {
    // A chosen category overrules the guess for every path, so there is then a single group.
    const QString category = chosen ? *chosen : guessCategory(lastPart(path));
    auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == category; });
    if (group == groups.end()) {
      groups.push_back({category, {path}});
    } else {
      group->second << path;
    }
  }
  return groups;
}

// Copies one group and starts the next from its continuation, so the copies run one after another.
// With two groups it runs for index 0 and 1, and index 2 ends the chain. The shared pointer keeps
// the groups alive between the steps, since the caller has long returned by then.
Future<Done> copyGroups(const FileParts& store, const QString& folder,
                        std::shared_ptr<std::vector<std::pair<QString, QStringList>>> groups, std::size_t index) {
  if (index >= groups->size()) return Future<Done>::ready(Done{});
  const auto& [category, paths] = (*groups)[index];
  return copyInto(store.folders, folder + QLatin1Char('/') + category, paths)
      .then(&store.folders, [store, folder, groups, index](const int&) {
        return copyGroups(store, folder, groups, index + 1);
      });
}

void copyToFolder(const FileParts& store, const QString& folder, const QStringList& paths) {
  // A cancelled files panel ends here, without a reload of the folder views.
  if (paths.isEmpty()) return;
  // The chosen category is read once, before copying starts, so a different choice made meanwhile
  // does not split the files over two targets.
  const auto groups =
      std::make_shared<std::vector<std::pair<QString, QStringList>>>(byCategory(paths, store.folders.chosenCategory(folder)));
  fileAction(store, copyGroups(store, folder, groups, 0));
}

}  // namespace

// Setting an empty function brings the system dialog back, because the fallback is decided at each
// use.
void setFilesPanel(FilesPanel panel) { filesPanel() = std::move(panel); }
void setFolderPanel(FolderPanel panel) { folderPanel() = std::move(panel); }

// Holds references, so the callbacks can copy a FileParts cheaply; it is taken while the widget
// still exists, as the lookup starts from that widget.
FileParts FileParts::of(const QWidget* context) {
  return FileParts{StoreScope::read(context), StoreScope::read<DocFolders>(context),
                   StoreScope::read<StudyEditor>(context), StoreScope::read<StudyFigures>(context)};
}

Future<Done> fileAction(QWidget* context, Future<Done> operation) {
  return fileAction(FileParts::of(context), std::move(operation));
}

// The returned future is a separate one, completed with Done whether the operation succeeded or
// failed. Callers that need to know about a failure cannot learn it from this result.
Future<Done> fileAction(const FileParts& store, Future<Done> operation) {
  Future<Done> done;
  // Bound to the store's document folders, not the screen: a sheet or row
  // that started the action may be gone when it ends, the folder views
  // still reload.
  operation.listen(&store.folders, [store, done](const Done*, std::exception_ptr failure) {
    if (failure) {
      // Rethrowing is the way to get at the type inside an exception_ptr; AppError must be caught
      // before the catch-all to keep its own text.
      try {
        std::rethrow_exception(failure);
      } catch (const AppError& error) {
        store.study.setError(error.text());
      } catch (...) {
        store.study.setError(QStringLiteral("Dat is niet gelukt."));
      }
    }
    // Also runs after a failure, since part of the work may be on disk: the first group can be
    // copied when the second fails. It comes before complete, so the reload has been signalled
    // when a waiting caller continues.
    store.folders.bumpFolders();
    done.complete(Done{});
  });
  return done;
}

Future<std::optional<QString>> linkFolder(QWidget* context, const Course& course) {
  const FileParts store = FileParts::of(context);
  // An empty short name counts as no short name.
  const QString name = course.shortName && !course.shortName->isEmpty() ? *course.shortName : course.name;
  // The panel opens in the folder already linked, else in the one nearbyFolder proposes, else with
  // an empty start.
  QString start = course.folderPath.value_or(QString());
  if (start.isEmpty()) start = FileWork::nearbyFolder(*store.study.courses(), course).value_or(QString());
  const FolderPanel panel = folderPanel() ? folderPanel() : FolderPanel(dialogFolder);
  // Copied, because the course reference need not live until the panel is answered.
  const QString id = course.id;
  return panel(context, QStringLiteral("Kies de map van ") + name, start)
      .then(&store.folders, [store, id](const std::optional<QString>& folder) {
        // The store says itself when the edit fails; the folder is the
        // user's choice all the same.
        if (folder) store.editor.setCourseFolder(id, *folder);
        return folder;
      });
}

void addToCourse(QWidget* context, const Course& course, std::optional<QStringList> paths) {
  const FileParts store = FileParts::of(context);
  // The caller's course may be a stale copy, for instance from before a folder was linked, so the
  // store's own row goes first and the given one is the fallback.
  const Course* current = store.figures.findCourse(course.id);
  const Course now = current ? *current : course;
  // Becomes null if the widget goes while the folder panel is open; dialogFiles then opens without
  // a parent.
  QPointer<QWidget> asker(context);
  // Captures by value, since it runs either at once or much later from linkFolder's continuation.
  const auto withFolder = [store, asker, paths](const QString& folder) {
    // Given paths skip the files panel, even when the list is empty; copyToFolder then does
    // nothing.
    if (paths) return copyToFolder(store, folder, *paths);
    const FilesPanel panel = filesPanel() ? filesPanel() : FilesPanel(dialogFiles);
    panel(asker, QStringLiteral("Bestanden toevoegen"))
        .then(&store.folders, [store, folder](const QStringList& picked) {
          copyToFolder(store, folder, picked);
          return Done{};
        });
  };
  if (now.folderPath && !now.folderPath->isEmpty()) return withFolder(*now.folderPath);
  linkFolder(context, now).then(&store.folders, [withFolder](const std::optional<QString>& folder) {
    // Cancelling the folder panel ends the whole action, so no files are asked for.
    if (folder) withFolder(*folder);
    return Done{};
  });
}

std::optional<QString> chosenCategory(QWidget* context, const QString& folder) {
  return StoreScope::read<DocFolders>(context).chosenCategory(folder);
}

void chooseCategory(QWidget* context, const QString& folder, const std::optional<QString>& category) {
  StoreScope::read<DocFolders>(context).chooseCategory(folder, category);
}

Future<std::optional<QString>> showMoveSheet(QWidget* context, const QString& current) {
  return showAppSheet<QString>(context, [current](QWidget* parent) -> QWidget* {
    std::vector<Choice::Option> options;
    for (const QString& category : fileCategories()) options.push_back({category, category, {}});
    // The chip's route is known only once the sheet stands in it.
    auto self = std::make_shared<QPointer<QWidget>>();
    // The callback is made before the chip widget exists, so it reaches it through the shared
    // pointer filled just below. A tap closes the sheet with the tapped category; tapping the
    // current one returns that same category, which showFileMenu treats as no move.
    auto* choice = new Choice(std::move(options), QVariant(current), [self, current](const std::optional<QVariant>& value) {
      if (Route* route = *self ? Route::of(*self) : nullptr) route->pop(value ? value->toString() : current);
    });
    choice->setObjectName(QStringLiteral("verplaats-keuze"));
    *self = choice;
    auto* frame = new SheetFrame(SheetFrame::Settings{QStringLiteral("Verplaats naar"), {choice}}, parent);
    frame->setObjectName(QStringLiteral("verplaats-blad"));
    return frame;
  });
}

void showFileMenu(QWidget* anchor, const FolderFile& file, const QString& courseFolder) {
  auto* menu = new QMenu(anchor);
  menu->setObjectName(QStringLiteral("bestand-menu"));
  // popup returns at once, so the menu cannot be deleted by this function and removes itself when
  // it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  AppTheme::styleControl(menu);
  // The row may be rebuilt while a sheet is open (the folder view reloads):
  // what follows a sheet is bound to the store's document folders, which
  // outlive it.
  const FileParts store = FileParts::of(anchor);
  // An action that needs a sheet has to stand on the row, so it stops when the row is gone. After
  // the sheet only the copied store and file are used.
  QPointer<QWidget> context(anchor);
  const auto item = [menu](const QString& key, const QString& label, std::function<void()> action) {
    MenuRow::addItem(menu, key, label, std::move(action));
  };
  item(QStringLiteral("open"), QStringLiteral("Open"), [file] { openFile(file.path); });
  item(QStringLiteral("toon"), QStringLiteral("Toon in bestandsbeheer"),
       [store, file] { fileAction(store, revealFile(file.path)); });
  item(QStringLiteral("naam"), QStringLiteral("Naam wijzigen"), [context, store, file] {
    if (!context) return;
    TextSheet::show(context, {QStringLiteral("Naam"), splitName(file.name).first})
        .then(&store.folders, [store, file](const std::optional<QString>& name) {
          if (name) fileAction(store, renameFile(store.folders, file.path, *name));
          return Done{};
        });
  });
  item(QStringLiteral("soort"), QStringLiteral("Verplaats naar\u2026"), [context, store, file, courseFolder] {
    if (!context) return;
    const QString current = categoryOf(file.folders, file.name);
    showMoveSheet(context, current)
        .then(&store.folders, [store, file, courseFolder, current](const std::optional<QString>& to) {
          // Both a cancelled sheet and an unchanged category leave the file alone. The moved
          // file's new path is dropped, because fileAction takes a Future<Done>.
          if (to && *to != current) {
            fileAction(store, moveInto(store.folders, file.path, courseFolder + QLatin1Char('/') + *to)
                                  .then([](const QString&) { return Done{}; }));
          }
          return Done{};
        });
  });
  item(QStringLiteral("weg"), QStringLiteral("Verwijder"), [context, store, file] {
    if (!context) return;
    confirm(context, file.name + QStringLiteral(" naar de prullenbak?"))
        .then(&store.folders, [store, file](const bool& yes) {
          if (yes) fileAction(store, trashFile(file.path));
          return Done{};
        });
  });
  // Opens at the anchor's lower left corner, directly under it.
  menu->popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

}  // namespace vamsu::app
