/*
 * Shows the files of one course as a card with its linked folder, its documents and buttons to add
 * more, and takes files dropped onto it. CourseFiles rebuilds the whole card whenever the
 * documents, the courses or the study root change, carrying only the folder list over from one
 * card to the next. FileDrop can wrap the card; it accepts drags that hold local files and passes
 * their paths to addToCourse. FolderButton either links a folder or opens a menu for the linked
 * one, and a new one is made with each rebuild.
 */
#include "app/ui/documents/CourseFiles.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

#include "app/data/files/FileOps.h"
#include "app/data/files/StudyRoot.h"
#include "app/data/store/StudyTables.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/documents/DocIcons.h"
#include "app/ui/documents/DocRows.h"
#include "app/ui/documents/FileActions.h"
#include "app/ui/documents/FolderDocs.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/MenuRow.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// The local files among dropped addresses.
QStringList droppedPaths(const QMimeData* data) {
  QStringList paths;
  if (!data) return paths;
  for (const QUrl& url : data->urls()) {
    // Addresses that aren't local files are left out, so a drag of web links alone gives an empty
    // list and is refused by the callers.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}

}  // namespace

FileDrop::FileDrop(const Course& course, QWidget* child, double radius, QWidget* parent)
    : KitWidget(parent), course_(course), radius_(radius) {
  setAcceptDrops(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child);
}

void FileDrop::setHovering(bool hovering) {
  // Repaints only on a real change of state.
  if (hovering == hovering_) return;
  hovering_ = hovering;
  update();
}

void FileDrop::dragEnterEvent(QDragEnterEvent* event) {
  if (droppedPaths(event->mimeData()).isEmpty()) return event->ignore();
  event->acceptProposedAction();
  setHovering(true);
}

void FileDrop::dragLeaveEvent(QDragLeaveEvent*) { setHovering(false); }

void FileDrop::dropEvent(QDropEvent* event) {
  // A drop is not followed by a leave event, so the frame has to be cleared here, also when the
  // drop is then refused.
  setHovering(false);
  const QStringList paths = droppedPaths(event->mimeData());
  if (paths.isEmpty()) return event->ignore();
  event->acceptProposedAction();
  addToCourse(this, course_, paths);
}

void FileDrop::paintEvent(QPaintEvent* event) {
  KitWidget::paintEvent(event);
  if (!hovering_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(ThemeX::c(this).button, 2));
  p.setBrush(Qt::NoBrush);
  // Inset by half the pen's width of 2, so the stroke stays inside the widget: at a width of 100
  // the line runs along 1 and 99 and covers 0 to 100.
  p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius_, radius_);
}

FolderButton::FolderButton(const Course& course, QWidget* parent) : KitWidget(parent), course_(course) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  // A missing path and an empty one both mean no folder. Past this return the path is set, which
  // the tooltip and openMenu rely on when they dereference it.
  if (!course.folderPath || course.folderPath->isEmpty()) {
    auto* link = new LinkBtn(QStringLiteral("Map koppelen"), [this] { linkFolder(this, course_); }, this);
    link->setObjectName(QStringLiteral("map-koppelen"));
    row->addWidget(link);
    return;
  }
  auto* glyph = new KitWidget;
  auto* box = new QHBoxLayout(glyph);
  box->setContentsMargins(4, 6, 4, 6);
  box->addWidget(new DocGlyphView(DocGlyph::folder, 17, role(&AppColors::button), glyph));
  auto* press = new Pressable(glyph, [this] { openMenu(); }, this);
  press->setObjectName(QStringLiteral("map-knop"));
  press->setToolTip(*course.folderPath);
  row->addWidget(press);
}

void FolderButton::openMenu() {
  auto* menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("map-menu"));
  // popup returns at once, so the menu can't live on the stack; it is made anew for each opening
  // and deletes itself on closing.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  AppTheme::styleControl(menu);
  const auto item = [menu](const QString& key, const QString& label, std::function<void()> action) {
    MenuRow::addItem(menu, key, label, std::move(action));
  };
  // The path is copied into the action, which runs after this method has returned.
  item(QStringLiteral("open"), QStringLiteral("Open in bestandsbeheer"),
       [folder = *course_.folderPath] { openAddress(QUrl::fromLocalFile(folder)); });
  item(QStringLiteral("kies"), QStringLiteral("Andere map"), [this] { linkFolder(this, course_); });
  menu->popup(mapToGlobal(QPoint(0, height())));
}

CourseFiles::CourseFiles(const Course& course, const QString& title, int collapsed, bool drop, QWidget* parent)
    : KitWidget(parent), course_(course), title_(title), collapsed_(collapsed), drop_(drop) {
  setObjectName(QStringLiteral("vak-bestanden:") + course.id);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  // Following the store and the first build wait for the event loop, so the caller can finish
  // placing the widget first. Until then the column is empty.
  QMetaObject::invokeMethod(
      this,
      [this] {
        StoreScope::follow(this, {&StudyTables::documentsChanged, &StudyTables::coursesChanged}, [this] { build(); });
        connect(&StudyRoot::instance(), &StudyRoot::changed, this, [this] { build(); });
        build();
      },
      Qt::QueuedConnection);
}

// Makes the card anew from the current tables. The order matters: the folder list is taken out of
// the old card before that card is discarded, then placed in the new one and shown again.
void CourseFiles::build() {
  const StudyTables& tables = StoreScope::read<StudyTables>(this);
  for (const Course& c : *tables.courses()) {
    // Picks up a changed folder, code or other field; a course no longer in the table keeps its
    // last known copy.
    if (c.id == course_.id) course_ = c;
  }
  const QString folder = course_.folderPath.value_or(QString());
  // The folder's list stays across rebuilds (its files, its expansion);
  // only another folder lists anew.
  if (folder_) {
    // Deleting the old card deletes its children, so the list has to leave it first.
    folder_->setParent(nullptr);
    if (folder.isEmpty()) {
      folder_->deleteLater();
      folder_ = nullptr;
    } else {
      folder_->setFolder(folder);
    }
  } else if (!folder.isEmpty()) {
    folder_ = new FolderDocs(folder, collapsed_, nullptr);
  }
  if (card_) {
    card_->hide();
    // A rebuild may be set off by a button inside this card, so it is deleted later, not while its
    // handler is running. Hiding it keeps it from showing beside the new card meanwhile.
    card_->deleteLater();
  }
  std::vector<QWidget*> docs;
  for (const Doc& doc : *tables.documents()) {
    if (doc.courseId == course_.id) docs.push_back(new DocRow(doc));
  }
  std::vector<QWidget*> children;
  if (folder_) children.push_back(folder_);
  // Only a course with neither a linked folder nor documents gets this line.
  if (!folder_ && docs.empty()) children.push_back(new EmptyLine(QStringLiteral("Geen bestanden")));
  for (QWidget* view : separated(docs)) children.push_back(view);

  auto* actions = new KitWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(16);
  row->addWidget(new FolderButton(course_, actions));
  auto* add = new LinkBtn(QStringLiteral("Bestand"), [this] { addToCourse(this, course_); }, actions, KitGlyph::plus);
  add->setObjectName(QStringLiteral("bestand-toevoegen"));
  row->addWidget(add);

  // The course code goes along only under a title other than "Bestanden"; a course without a code
  // passes an empty string.
  QWidget* section = wideSection(title_, title_ != QLatin1String("Bestanden") ? course_.code.value_or(QString()) : QString(),
                                 std::nullopt, actions, children);
  // card_ is the outermost widget in both cases, so the next rebuild removes the drop frame
  // together with the section inside it.
  card_ = drop_ ? new FileDrop(course_, section, 20) : section;
  column_->addWidget(card_);
  // Taken out of the old card, the list was hidden with it.
  if (folder_) folder_->show();
}

}  // namespace vamsu::app
