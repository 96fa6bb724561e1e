/*
 * Shows a registration prompt for a test and a read-only view of one task, both kept in step with
 * the store. For the task, a store signal leads to fill(), which takes a snapshot with faceNow(),
 * compares it with the last one shown and calls build() only when they differ. Buttons do not
 * change the widgets themselves: they write through StudyEditor or FocusControl, or move to
 * another sheet. The registration sheet keeps its widgets and only shows or hides the link button.
 */
#include "app/ui/sheets/TaskView.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/data/WebAddress.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/Formats.h"
#include "app/ui/kit/BlockClock.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/ItemRows.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/paint/KitGlyphs.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

RegistrationSheet::RegistrationSheet(GradeItem item, QWidget* parent) : ItemSheetBase(parent), item_(std::move(item)) {
  setObjectName(QStringLiteral("registrationSheet"));
  auto* buttons = new QWidget(this);
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  // The program is read again at each press, so the address opened is the one known at that
  // moment, not the one from when the sheet was built.
  register_ = new PrimaryButton(QStringLiteral("Aanmelden"), [this] {
    const auto program = StoreScope::read<StudyFigures>(this).program();
    if (!program || !program->registrationUrl) return;
    // The address comes from the synced study: only a web page is opened.
    if (isWebAddress(*program->registrationUrl)) {
      // StrictMode makes a malformed address an invalid QUrl instead of letting Qt repair it into
      // a different one.
      QDesktopServices::openUrl(QUrl(*program->registrationUrl, QUrl::StrictMode));
    } else {
      StoreScope::read<StudyTables>(this).setError(notAWebAddress());
    }
  }, PrimaryButton::Options{.fullWidth = true}, buttons);
  register_->setObjectName(QStringLiteral("aanmelden"));
  // The gap is a widget, not layout spacing, so that it can be hidden along with the register
  // button. Otherwise "Aangemeld" would start 10 pixels in when it stands alone.
  registerGap_ = new QWidget(buttons);
  registerGap_->setFixedWidth(10);
  registered_ = new TrackButton(QStringLiteral("Aangemeld"), [this] { closeAfter(StoreScope::read<StudyEditor>(this).setRegistered(item_.id)); }, false, buttons);
  registered_->setObjectName(QStringLiteral("aangemeld"));
  row->addWidget(register_, 1);
  row->addWidget(registerGap_);
  row->addWidget(registered_, 1);
  notNeeded_ = new LinkBtn(QStringLiteral("Niet nodig"), [this] {
    closeAfter(StoreScope::read<StudyEditor>(this).setRegistrationNotNeeded(item_.id));
  }, this);
  notNeeded_->setObjectName(QStringLiteral("nietNodig"));
  auto* left = new QWidget(this);
  auto* line = new QHBoxLayout(left);
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(notNeeded_);
  line->addStretch(1);
  setForm({buttons, left}, {.title = assessmentTitle(StoreScope::read<StudyFigures>(parent), item_)});
  StoreScope::follow(this, {&StudyTables::programsChanged}, [this] { fill(); });
  fill();
}

// Tests only that an address is present. Whether it is a web address is decided on the press,
// where a refusal can be reported through setError().
void RegistrationSheet::fill() {
  const auto program = StoreScope::read<StudyFigures>(this).program();
  const bool link = program && program->registrationUrl && !program->registrationUrl->isEmpty();
  register_->setVisible(link);
  registerGap_->setVisible(link);
}

// The write ends later, so current() is asked at that point: a sheet that is no longer the current
// one is not closed. A missing or false result leaves the sheet open for another try.
void RegistrationSheet::closeAfter(Future<bool> written) {
  written.listen(this, [this](const bool* ok, auto) {
    if (ok && *ok && current()) close();
  });
}

namespace {

// With today at 30 April, a task due 30 April gives "vandaag" and one due 1 May gives "morgen",
// since addDays() crosses the month end. Other days, including past ones, are written out as a
// date.
QString dueText(const QDate& due, const QDate& today) {
  if (due == today) return QStringLiteral("vandaag");
  if (due == today.addDays(1)) return QStringLiteral("morgen");
  return fmtDay(QDateTime(due, QTime(0, 0)));
}

// The pencil of the edit button, 20 in `textSecondary`.
class Pencil : public KitWidget {
 public:
  explicit Pencil(QWidget* parent = nullptr) : KitWidget(parent) { setFixedSize(40, 40); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Centres the glyph: (40 - 20) / 2 leaves 10 on each side.
    p.translate(10, 10);
    paintGlyph(p, KitGlyph::pencil, ThemeX::c(this).textSecondary, 20);
  }
};

}  // namespace

// A snapshot of what the view depends on. It holds copies of the rows, so the last one shown can
// still be compared after the store has changed.
struct TaskView::Face {
  std::optional<Task> task;
  std::optional<Course> course;
  QDate today;
  bool running = false;
  bool canStart = false;

  // Equality here means that nothing needs to be rebuilt. Something new that build() displays must
  // be compared here too, or a change to it alone would leave the old widgets standing.
  bool operator==(const Face& other) const {
    const auto sameTask = [](const std::optional<Task>& a, const std::optional<Task>& b) {
      // Settles the case where just one side is empty; the next line then settles both empty, so
      // the comparison below can dereference a and b.
      if (a.has_value() != b.has_value()) return false;
      if (!a) return true;
      return a->id == b->id && a->title == b->title && a->courseId == b->courseId && a->dueDate == b->dueDate &&
             a->done == b->done && a->notes == b->notes;
    };
    const auto sameCourse = [](const std::optional<Course>& a, const std::optional<Course>& b) {
      if (a.has_value() != b.has_value()) return false;
      return !a || (a->name == b->name && a->color == b->color);
    };
    return sameTask(task, other.task) && sameCourse(course, other.course) && today == other.today &&
           running == other.running && canStart == other.canStart;
  }
};

// A session's own task decides first: if it runs on task A, task B of the same course gives false.
// Only a session without a task is matched by course.
bool TaskView::focusOn(const Task& task, const std::optional<QString>& sessionTask,
                       const std::optional<QString>& sessionCourse) {
  if (sessionTask) return *sessionTask == task.id;
  // The first test matters because two empty optionals compare equal: without it, a session with
  // neither task nor course would count as running on every task that has no course.
  return task.courseId && sessionCourse == task.courseId;
}

TaskView::TaskView(const QString& taskId, QWidget* parent) : KitWidget(parent), taskId_(taskId) {
  setObjectName(QStringLiteral("taskView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // dayChanged is among the signals because "vandaag", "morgen" and the late colour shift when the
  // day does, even if no row changes.
  StoreScope::follow(this, {&StudyTables::tasksChanged, &StudyTables::coursesChanged, &FocusControl::focusChanged,
                            &StudyTables::dayChanged},
                     [this] { fill(); });
  fill();
}

TaskView::Face TaskView::faceNow() const {
  const StudyTables& store = StoreScope::read<StudyTables>(this);
  const FocusControl& focus = StoreScope::read<FocusControl>(this);
  Face face;
  for (const Task& task : *store.tasks()) {
    if (task.id == taskId_) face.task = task;
  }
  // The other parts keep their defaults, so two snapshots of a vanished task are equal and the
  // view is emptied just once.
  if (!face.task) return face;
  if (face.task->courseId) {
    for (const Course& course : *store.courses()) {
      if (course.id == *face.task->courseId) face.course = course;
    }
  }
  face.today = today(StoreScope::clock(this)).date();
  if (const auto session = focus.focusSession()) face.running = focusOn(*face.task, session->taskId, session->courseId);
  face.canStart = focus.focusCanStart();
  return face;
}

void TaskView::fill() {
  Face face = faceNow();
  if (shown_ && *shown_ == face) return;
  // Held by shared_ptr because the header only forward-declares Face; a unique_ptr would need the
  // full type wherever the view is destroyed.
  shown_ = std::make_shared<Face>(face);
  build(face);
}

void TaskView::build(const Face& face) {
  if (content_) {
    // Deletion is put off because a rebuild may be set off from a button inside this content,
    // whose handler must be able to return first. Hiding it at once keeps the old content from
    // showing beside the new until then.
    content_->hide();
    content_->deleteLater();
  }
  // Cleared before anything is built, so the accessors never hand out widgets awaiting deletion,
  // and parts left out below stay null.
  content_ = nullptr;
  frame_ = nullptr;
  due_ = course_ = nullptr;
  actions_ = focus_ = edit_ = clock_ = nullptr;
  if (!face.task) {
    updateGeometry();
    return;
  }
  // A copy, since the button callbacks below outlive the face that fill() passes in.
  const Task task = *face.task;
  content_ = new QWidget(this);
  auto* contentLayout = new QVBoxLayout(content_);
  contentLayout->setContentsMargins(0, 0, 0, 0);
  std::vector<QWidget*> children;

  if (face.course || task.dueDate) {
    auto* meta = new QWidget(content_);
    auto* row = new QHBoxLayout(meta);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const auto metaStyle = [](const QWidget* w) { return ThemeX::t(w).bodyMedium.withColor(ThemeX::c(w).textSecondary); };
    if (face.course) {
      row->addWidget(new Dot(courseColor(face.course->color), 7, meta), 0, Qt::AlignVCenter);
      row->addSpacing(8);
      QString text = face.course->name;
      // The separator belongs to the course label, so it appears only when a day follows:
      // "Statistiek · morgen", but plain "Statistiek" without a due day.
      if (task.dueDate) text += QStringLiteral(" · ");
      course_ = new KitLabel(text, metaStyle, 2, meta);
      row->addWidget(course_);
    }
    if (task.dueDate) {
      // Strictly before today: a task due 3 March turns late on 4 March. A finished task is never
      // late.
      const bool late = !task.done && *task.dueDate < face.today;
      due_ = new KitLabel(dueText(*task.dueDate, face.today), [late](const QWidget* w) {
        const AppColors& c = ThemeX::c(w);
        return ThemeX::t(w).bodyMedium.withColor(late ? c.bad : c.textSecondary);
      }, 1, meta);
      due_->setObjectName(QStringLiteral("taakDatum"));
      row->addWidget(due_);
    }
    row->addStretch(1);
    children.push_back(meta);
  }
  if (task.notes && !task.notes->isEmpty()) {
    children.push_back(new KitLabel(*task.notes, [](const QWidget* w) { return ThemeX::t(w).bodyLarge; }, 0, content_));
  }
  // A finished task gets no action row, and so no edit button, until it is opened again with the
  // save button.
  if (!task.done) {
    actions_ = new QWidget(content_);
    auto* row = new QHBoxLayout(actions_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // A running block takes precedence over the offer to start one. When neither applies, a
    // stretch fills the space so that the pencil stays at the right.
    if (face.running) {
      clock_ = new BlockClock(actions_);
      row->addWidget(clock_, 1);
    } else if (face.canStart) {
      focus_ = new TrackButton(QStringLiteral("Focus"), [this, task] {
        StoreScope::read<FocusControl>(this).startFocus(task.courseId, task);
      }, true, actions_);
      focus_->setObjectName(QStringLiteral("taakFocus"));
      row->addWidget(focus_, 1);
    } else {
      row->addStretch(1);
    }
    edit_ = new Pressable(new Pencil, [this, task] {
      // The navigator is looked up before the pop, because the search starts from this view, which
      // may not outlast it. QPointer turns null if the navigator itself is destroyed meanwhile.
      QPointer<QWidget> navigator(RootNavigator::find(this));
      if (Route* route = Route::of(this)) route->pop();
      if (navigator) openTaskSheet(navigator, {.task = task});
    }, actions_);
    edit_->setObjectName(QStringLiteral("taakWijzig"));
    edit_->setToolTip(QStringLiteral("Wijzig"));
    KitAccess::mark(edit_, KitAccess::Role::Button, QStringLiteral("Wijzig"));
    row->addWidget(edit_, 0, Qt::AlignVCenter);
    children.push_back(actions_);
  }
  auto* column = new QWidget(content_);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(14);
  // Moves each part from content_ to the column, in the order they were pushed: course and day,
  // notes, actions.
  for (QWidget* child : children) {
    child->setParent(column);
    columnLayout->addWidget(child);
  }
  // This local hides the function of the same name, which is why onSave calls it as
  // vamsu::app::done().
  const bool done = task.done;
  frame_ = new SheetFrame({.title = task.title,
                           .children = {column},
                           .onSave = [this, task, done] {
                             // Flips the state: an open task is completed with true, a finished
                             // one reopened with false. The view is popped straight away, without
                             // waiting for a result.
                             StoreScope::read<StudyEditor>(this).completeTask(task, !done);
                             if (Route* route = Route::of(this)) route->pop();
                             return vamsu::app::done();
                           },
                           .saveLabel = done ? QStringLiteral("Heropen") : QStringLiteral("Klaar")},
                          content_);
  contentLayout->addWidget(frame_);
  static_cast<QVBoxLayout*>(layout())->addWidget(content_);
  updateGeometry();
}

}  // namespace vamsu::app
