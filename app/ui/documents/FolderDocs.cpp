/*
 * Shows the files of one folder as rows and keeps them up to date. Construction draws a
 * placeholder and queues the start; once that runs, the view follows the store, lists the folder
 * and arms its timer. Data then goes from load through setFiles into files_, and fill rebuilds the
 * content from files_, the chosen category and expanded_. A tap on a category only changes the
 * store, whose signal brings the view back to fill.
 */
#include "app/ui/documents/FolderDocs.h"

#include <QStringList>
#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/data/store/folders/DocFolders.h"
#include "app/data/files/FileOps.h"
#include "app/data/files/FolderViews.h"
#include "app/l10n/Formats.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/documents/DocRows.h"
#include "app/ui/documents/FileActions.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/kit/KitV1.h"

namespace vamsu::app {

FolderDocs::FolderDocs(const QString& folder, int collapsed, QWidget* parent)
    : KitWidget(parent), folder_(folder), collapsed_(collapsed) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  fill();
  // The store is found once the view stands in its page.
  QMetaObject::invokeMethod(
      this,
      [this] {
        StoreScope::follow(this, {&DocFolders::folderChangesChanged}, [this] { load(); });
        // A category change needs no new listing, as the files are the same. The list collapses
        // again, so the new selection starts short.
        StoreScope::follow(this, {&DocFolders::categoryChangesChanged}, [this] {
          expanded_ = false;
          fill();
        });
        timers_ = &StoreScope::timers(this);
        load();
        arm();
      },
      Qt::QueuedConnection);
}

// Both checks matter: timers_ stays null if the view goes before its queued start has run, and
// timer_ is empty while no timer is pending.
FolderDocs::~FolderDocs() {
  if (timers_ && timer_) timers_->cancel(timer_);
}

void FolderDocs::setFolder(const QString& folder) {
  if (folder == folder_) return;
  folder_ = folder;
  // Without files the placeholder shows, so the old folder's rows do not stand under the new
  // folder.
  files_.reset();
  fill();
  // Before the queued start no load is needed here: that start lists whatever folder_ then holds.
  if (timers_) load();
}

// Each firing forgets its spent id, lists the folder and arms the next timer, so one timer is
// pending at a time. Needs timers_, hence the call from the queued start.
void FolderDocs::arm() {
  timer_ = timers_->start(std::chrono::milliseconds(kRefreshMs), bound(this, [this] {
                            timer_ = {};
                            load();
                            arm();
                          }));
}

void FolderDocs::load() {
  // Numbers the requests so that only the latest may answer: if listing 1 is still under way when
  // setFolder starts listing 2, the answer to 1 is dropped, however late it arrives.
  const int generation = ++generation_;
  listFolder(*this, folder_).listen(this, [this, generation](const std::vector<FolderFile>* files, std::exception_ptr) {
    if (generation != generation_) return;
    // A listing that fails shows as a folder without files.
    setFiles(files ? *files : std::vector<FolderFile>{});
  });
}

void FolderDocs::setFiles(std::vector<FolderFile> files) {
  // An unchanged listing leaves the widgets alone, so the periodic refresh does not rebuild rows
  // under the user's hand. A first, empty listing still passes, because files_ is none until then.
  if (files_ && *files_ == files) return;
  files_ = std::move(files);
  fill();
}

QStringList FolderDocs::shownNames() const {
  QStringList names;
  if (!content_) return names;
  for (const FileRow* row : content_->findChildren<FileRow*>()) names << row->title();
  return names;
}

// Replaces all content at once. The old content is deleted later, so pointers into it, such as
// choice_, must be renewed here.
void FolderDocs::fill() {
  if (content_) {
    // A chip of the old content may be the one being tapped.
    content_->hide();
    content_->deleteLater();
  }
  choice_ = nullptr;
  content_ = new KitWidget(this);
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column_->addWidget(content_);
  // None means not listed yet and gives a blank strip, unlike an empty list, which says there are
  // no files.
  if (!files_) {
    content_->setFixedHeight(40);
    return;
  }
  if (files_->empty()) {
    column->addWidget(new EmptyLine(QStringLiteral("Geen bestanden"), content_));
    return;
  }
  const auto present = presentCategories(*files_);
  std::optional<QString> chosen = StoreScope::find<DocFolders>(this) ? chosenCategory(this, folder_) : std::nullopt;
  // A chosen category without files here counts as no choice, else the view would be empty with no
  // chip selected. The store's choice itself stays as it is.
  if (chosen && std::none_of(present.begin(), present.end(), [&](const auto& p) { return p.first == *chosen; })) {
    chosen.reset();
  }
  const std::vector<FolderFile> entries = folderEntries(*files_, chosen);
  if (present.size() >= 2) {
    std::vector<Choice::Option> options{{QString(), QStringLiteral("Alles"), {}}};
    for (const auto& [category, count] : present) {
      options.push_back({category, category + QLatin1Char(' ') + QString::number(count), {}});
    }
    choice_ = new Choice(
        std::move(options), QVariant(chosen.value_or(QString())),
        [this](const std::optional<QVariant>& value) {
          // The "Alles" chip carries an empty value, which the store knows as none.
          const QString category = value ? value->toString() : QString();
          chooseCategory(this, folder_, category.isEmpty() ? std::nullopt : std::optional<QString>(category));
        },
        Choice::Flags{true, false}, content_);
    choice_->setObjectName(QStringLiteral("soort-keuze"));
    column->addWidget(choice_);
    column->addSpacing(8);
  }
  // With collapsed_ at 5 and 8 entries, 5 rows show with "Alle 8 bestanden" under them; expanded,
  // all 8 show with "Minder". A negative collapsed_ is raised to 0 first, as the unsigned cast
  // would make it huge.
  const std::size_t count = expanded_ ? entries.size() : std::min(entries.size(), std::size_t(std::max(collapsed_, 0)));
  const Clock& clock = StoreScope::clock(this);
  std::vector<QWidget*> rows;
  for (std::size_t i = 0; i < count; ++i) {
    const FolderFile& file = entries[i];
    QStringList meta;
    // Under a chosen category the label would only repeat the selected chip.
    if (!chosen) meta << categoryOf(file.folders, file.name);
    if (const QString sub = file.subfolder(); !sub.isEmpty()) meta << sub;
    if (file.size > 0) meta << fmtSize(file.size);
    meta << ago(file.modified, clock);
    // The callbacks hold copies of the path and file, since setFiles can replace files_ while this
    // row still awaits deletion.
    auto* row = new FileRow(
        categoryIcon(categoryOf(file.folders, file.name), file.name), file.name, meta.join(QStringLiteral(" \u00b7 ")),
        [path = file.path] { openFile(path); },
        [this, file](QWidget* anchor) { showFileMenu(anchor, file, folder_); }, content_);
    row->setObjectName(QStringLiteral("bestand:") + file.path);
    rows.push_back(row);
  }
  for (QWidget* view : separated(rows)) {
    view->setParent(content_);
    column->addWidget(view);
  }
  if (entries.size() > std::size_t(std::max(collapsed_, 0))) {
    const QString label = expanded_ ? QStringLiteral("Minder")
                                    : QStringLiteral("Alle ") + QString::number(entries.size()) + QStringLiteral(" bestanden");
    auto* more = new LinkBtn(label, [this] {
      expanded_ = !expanded_;
      fill();
    }, content_);
    more->setObjectName(QStringLiteral("alle-bestanden"));
    column->addWidget(more);
  }
}

}  // namespace vamsu::app
