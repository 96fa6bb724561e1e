/*
 * Opens sheets and pages for study items through maker functions that other code installs, so this
 * code needs no knowledge of the screens themselves. An item is first matched to a kind of sheet,
 * then the maker for that kind builds it; without a maker the request ends quietly. Pages go onto
 * the newest page stack, or onto the root navigator when there is none. Course pages also enter a
 * shared register, from which the course now in view is read.
 */
#include "app/ui/nav/Navigation.h"

#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "app/data/store/figures/StudyFigures.h"
#include "app/ui/nav/PageStack.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app {
namespace {

std::map<ItemSheet, ItemSheetMaker>& makers() {
  // A static inside the function exists from the first call on, so makers can be installed at any
  // point, even during static initialisation.
  static std::map<ItemSheet, ItemSheetMaker> all;
  return all;
}

ActivitySheetMaker& activitySheet() {
  static ActivitySheetMaker maker;
  return maker;
}

TaskSheetMaker& taskSheet() {
  static TaskSheetMaker maker;
  return maker;
}

CoursePageMaker& coursePage() {
  static CoursePageMaker maker;
  return maker;
}

ItemSheet gradeSheet(const GradeItem& item, const StudyFigures& store) {
  // A needed result goes before everything else. After that, an unsettled exam with no grade,
  // pass, absence or date opens the date sheet; give the same exam a date and it opens the
  // assessment sheet.
  if (store.needsResult(item)) return ItemSheet::Result;
  const bool undecided = !item.grade && !item.passed && !item.absent && !item.date;
  if (undecided && item.isExam() && !store.settled(item)) return ItemSheet::Date;
  return ItemSheet::Assessment;
}

}  // namespace

ItemSheet itemSheetFor(const StudyItem& item, const StudyFigures& store) {
  return std::visit(
      [&store](const auto& value) -> ItemSheet {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Registration>) return ItemSheet::Registration;
        else if constexpr (std::is_same_v<T, AgendaEvent>) return ItemSheet::Event;
        else if constexpr (std::is_same_v<T, Task>) return ItemSheet::TaskView;
        else if constexpr (std::is_same_v<T, GradeItem>) return gradeSheet(value, store);
        else return ItemSheet::None;
      },
      item);
}

void setItemSheetMaker(ItemSheet sheet, ItemSheetMaker maker) { makers()[sheet] = std::move(maker); }

void openItem(QWidget* context, const StudyItem& item) {
  const ItemSheet sheet = itemSheetFor(item, StoreScope::read<StudyFigures>(context));
  const auto it = makers().find(sheet);
  if (sheet == ItemSheet::None || it == makers().end() || !it->second) return;
  // The maker and the item are copied into the closure, so it does not depend on the caller's
  // reference or on a maker installed later.
  showSheet(context, [maker = it->second, item](QWidget* parent) { return maker(item, parent); });
}

void setCoursePageMaker(CoursePageMaker maker) { coursePage() = std::move(maker); }

void setActivitySheetMaker(ActivitySheetMaker maker) { activitySheet() = std::move(maker); }

Future<bool> openActivitySheet(QWidget* context, const ActivitySheetArgs& args) {
  if (!activitySheet()) return Future<bool>::ready(false);
  return showAppSheet<bool>(context, [maker = activitySheet(), args](QWidget* parent) { return maker(args, parent); })
      .then([](const std::optional<bool>& deleted) { return deleted.value_or(false); });
}

void setTaskSheetMaker(TaskSheetMaker maker) { taskSheet() = std::move(maker); }

void openTaskSheet(QWidget* context, const TaskSheetArgs& args) {
  if (!taskSheet()) return;
  showSheet(context, [maker = taskSheet(), args](QWidget* parent) { return maker(args, parent); });
}

void openCourse(QWidget* context, const QString& courseId) {
  if (!coursePage()) return;
  const auto build = [courseId](QWidget* parent) -> QWidget* {
    // The wrapper is made first with no child, because the maker needs it as the page's parent;
    // the page joins its layout afterwards.
    auto* view = new CourseInView(courseId, nullptr, parent);
    auto* page = coursePage()(courseId, view);
    view->layout()->addWidget(page);
    return view;
  };
  // Inside the shell the page opens in its frame, beside the side column
  // or over the tab bar; without a shell it covers the window.
  if (PageStack* stack = PageStack::onScreen()) {
    stack->push(build);
    return;
  }
  RootNavigator::of(context)->push(Route::Kind::Page, build);
}

DocumentsMaker& documentsMaker() {
  static DocumentsMaker maker;
  return maker;
}

void setDocumentsMaker(DocumentsMaker maker) { documentsMaker() = std::move(maker); }

void openDocuments(QWidget* context, bool focusSearch) {
  if (!documentsMaker()) return;
  const auto build = [focusSearch](QWidget* parent) { return documentsMaker()(focusSearch, parent); };
  if (PageStack* stack = PageStack::onScreen()) {
    stack->push(build);
    return;
  }
  RootNavigator::of(context)->push(Route::Kind::Page, build);
}

void closePage(QWidget* context) {
  // A stack is found only from a page pushed onto it. From the stack's first page the search goes
  // on outwards, so that page is not popped and an enclosing route may close instead.
  if (PageStack* stack = PageStack::of(context)) {
    stack->pop();
  } else if (Route* route = Route::of(context)) {
    route->pop();
  }
}

std::vector<QPointer<CourseInView>>& CourseInView::open() {
  static std::vector<QPointer<CourseInView>> views;
  return views;
}

CourseInView::CourseInView(const QString& courseId, QWidget* child, QWidget* parent)
    : KitWidget(parent), courseId_(courseId) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (child) layout->addWidget(child);
  open().emplace_back(this);
}

CourseInView::~CourseInView() {
  auto& views = open();
  // Drops this page, and with it any entries whose page is already gone.
  views.erase(std::remove_if(views.begin(), views.end(),
                             [this](const QPointer<CourseInView>& v) { return v.isNull() || v.data() == this; }),
              views.end());
}

std::optional<QString> CourseInView::current() {
  const auto& views = open();
  // Read from the back, since pages are added at the end and the newest one in view must win.
  for (auto it = views.rbegin(); it != views.rend(); ++it) {
    // A page taken off its stack waits for deletion out of view.
    if (!*it || !(*it)->parentWidget()) continue;
    // PageStack::pop leaves a removed page as a child of the stack until it is deleted, so having
    // a parent is not enough: the stack must still list it. A page whose parent is not a stacked
    // widget passes.
    if (auto* stack = qobject_cast<QStackedWidget*>((*it)->parentWidget()); stack && stack->indexOf(*it) < 0) continue;
    return (*it)->courseId_;
  }
  return std::nullopt;
}

}  // namespace vamsu::app
