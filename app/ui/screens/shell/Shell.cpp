/*
 * Holds the tab pages in one stack, places a bar or side panel around them and keeps the app menu,
 * keys and swipes in step with the chosen tab. Choices from the bar, menu, keys and swipes meet in
 * select(), which pops opened pages before setTab() shows the slot and emits tabChanged. Store
 * changes reach rebuild(), which refreshes tree shapes and the menu, while arrange() picks the
 * frame and place() sets the geometry. These steps read tab_, so it changes before they run. Once
 * dying_ is set, they return early.
 */
#include "app/ui/screens/shell/Shell.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/device/MenuShell.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/tree/shape/TreeShape.h"
#include "app/ui/course/CourseDetailScreen.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/nav/PageStack.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/nav/StartScenes.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/shell/CloudSync.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/screens/shell/ShellBars.h"
#include "app/ui/screens/shell/ShellOffers.h"
#include "app/ui/screens/shell/ShellTabs.h"
#include "app/ui/screens/shell/ShellTrial.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app::shell {
namespace {

// Shared by the whole process: false until the first rebuild() that finds its store, true from
// then on.
bool focusOnlyForm = false;
// Raised in the constructor and lowered in the destructor, so it reads 2 while a new shell is
// built before the old one goes.
int liveShells = 0;

// A function-local static exists from its first use, so the lock can be set before any shell is
// made.
std::function<void()>& parentLock() {
  static std::function<void()> lock;
  return lock;
}

void lockParentMode() {
  if (parentLock()) parentLock()();
}

QWidget* emptySlot(QWidget* parent) {
  auto* slot = new QWidget(parent);
  auto* layout = new QVBoxLayout(slot);
  layout->setContentsMargins(0, 0, 0, 0);
  return slot;
}

// Walks QObject parents, so a dialog parented to a page counts as inside too, as does the ancestor
// itself. Null gives false.
bool inside(const QObject* object, const QWidget* ancestor) {
  for (const QObject* o = object; o; o = o->parent()) {
    if (o == ancestor) return true;
  }
  return false;
}

}  // namespace

// Replaces the lock set before; an empty function turns locking off.
void setParentModeLock(std::function<void()> lock) { parentLock() = std::move(lock); }

bool Shell::focusOnly() { return focusOnlyForm; }

int Shell::live() { return liveShells; }

Shell::Shell(QWidget* parent) : KitWidget(parent), tab_(startTabOf(startTab())) {
  setObjectName(QStringLiteral("shell"));

  slotStack_ = new QStackedWidget(this);
  slotStack_->setObjectName(QStringLiteral("tabPages"));
  // The id doubles as the index in slots_ and in the stack, so slots must be added in id order for
  // setCurrentIndex(id) to show the right page.
  for (int id = 0; id < kTabCount; ++id) {
    QWidget* slot = emptySlot(slotStack_);
    slot->setObjectName(QStringLiteral("tabPage-%1").arg(id));
    QWidget* page = nullptr;
    if (id == kOverview) page = makeShellPlace(ShellPlace::Overview, slot);
    if (id == kFocus) page = makeShellPlace(ShellPlace::FocusPage, slot);
    if (page) slot->layout()->addWidget(page);
    slots_[static_cast<std::size_t>(id)] = slot;
    slotStack_->addWidget(slot);
  }
  fillSlot(tab_);
  slotStack_->setCurrentIndex(tab_);
  // Made before the first arrange(), because place() sets its geometry in each frame.
  pages_ = new PageStack(slotStack_, this);
  // Touches of the lock core reach the touch moment while a shell lives.
  makeShellPlace(ShellPlace::TouchListener, this);

  // Installed on the application, so keys are seen whichever widget has the focus.
  qApp->installEventFilter(this);
  connect(this, &Shell::tabChanged, this, &Shell::publishMenu);
  connect(this, &Shell::tabChanged, this, [](int id) { FocusDark::setInView(id == kFocus); });
  connect(this, &Shell::tabChanged, this, [] { FocusDark::countTabSwitch(); });
  // tabChanged reports later switches only, so the state of the starting tab is set by hand.
  FocusDark::setInView(tab_ == kFocus);
  connect(&FocusDark::instance(), &FocusDark::asked, this, [this] { select(kFocus); });
  ++liveShells;

  StoreScope::follow(this, {&StudyTables::coursesChanged, &StudyTables::programsChanged, &StoreSettings::settingsChanged,
                            &FocusControl::focusChanged},
                     [this] { rebuild(); });
  // A tick needs no new menu or tree shapes, only the bar's dark state, so it goes to arrange()
  // alone. A focus change triggers both follow-ups.
  StoreScope::follow(this, {&FocusTicker::tickChanged, &FocusControl::focusChanged}, [this] { arrange(); });
  // rebuild() goes first because it sets built_; while that is false, arrange() throws the bar
  // away and makes it again on each call.
  rebuild();
  arrange();
  startSwitches();
}

Shell::~Shell() {
  // The children go after this body; nothing they set off may reach back.
  dying_ = true;
  qApp->removeEventFilter(this);
  // A newer shell's menu stays.
  if (menu_ && MenuBarSync::shell() == menu_) {
    // Queued on the menu's own object, since this shell is gone when it runs. The lambda keeps the
    // model alive and compares again, because a new shell may have set its menu in the meantime.
    QMetaObject::invokeMethod(
        &MenuBarSync::instance(), [menu = menu_] { if (MenuBarSync::shell() == menu) MenuBarSync::setShell(nullptr); },
        Qt::QueuedConnection);
  }
  --liveShells;
  FocusDark::setInView(false);
}

// arrange() keeps at most one of the two, so this is the bar in use, or null before the first one
// is made.
QWidget* Shell::bar() const { return tabBar_ ? static_cast<QWidget*>(tabBar_) : side_.data(); }

void Shell::fillSlot(int id) {
  // The settings page is made when first shown, then kept like the others.
  QWidget* slot = slots_[static_cast<std::size_t>(id)];
  // An empty layout means the page was not made yet; this test keeps a second visit from adding
  // another one.
  if (id == kSettings && slot->layout()->count() == 0) {
    slot->layout()->addWidget(new SettingsSheet(SettingsSheet::Form::Embedded, slot));
  }
}

void Shell::followRoutes() {
  // The window's navigator is made with the first sheet; from then on its
  // changes count as builds.
  RootNavigator* navigator = RootNavigator::find(this);
  // followed_ keeps repeated calls from connecting the same navigator again, which would run
  // rebuild() several times for one change.
  if (!navigator || navigator == followed_) return;
  followed_ = navigator;
  connect(navigator, &RootNavigator::changed, this, [this] { rebuild(); });
}

// The slot is filled before it shows, and tab_ is set before arrange() and the signal, since both
// the bar and publishMenu() read it. Choosing the current tab emits nothing.
void Shell::setTab(int id) {
  if (id == tab_ || dying_) return;
  fillSlot(id);
  tab_ = id;
  slotStack_->setCurrentIndex(id);
  arrange();
  emit tabChanged(id);
}

// Choosing the current tab steps back: with pages open it pops to the first one, and with none
// open it scrolls to the top. Leaving the settings tab locks parent mode first.
void Shell::select(int id) {
  if (tab_ == kSettings && id != kSettings) lockParentMode();
  const bool popped = pages_->popToFirst();
  if (id == tab_ && !popped) scrollToTop(id);
  setTab(id);
}

// The lock falls when the sheet closes, whatever the result, even none. The settings tab gets the
// same from select().
void Shell::settings() {
  showAppSheet<bool>(this, [](QWidget* parent) { return new SettingsSheet(SettingsSheet::Form::Sheet, parent); })
      .then([](const std::optional<bool>&) {
        lockParentMode();
        return Done{};
      });
}

void Shell::scrollToTop(int id) {
  const auto areas = slot(id)->findChildren<QAbstractScrollArea*>();
  // With no scroll area or with several there is no single top to go to, so nothing moves.
  if (areas.size() != 1) return;
  QScrollBar* bar = areas.front()->verticalScrollBar();
  const int from = bar->value();
  if (from == 0) return;
  QPointer<QScrollBar> target = bar;
  scroll_ = std::make_unique<KitAnimation>(this, 250, 0.0, [this, target, from] {
    // The scroll bar may go while the animation runs, and scroll_ is still empty if the first
    // animation calls back during its own construction.
    if (!target || !scroll_) return;
    const double t = scroll_->value();
    // Eases out: fast at first, slow at the end. From 800 at t = 0.5, eased is 0.875 and the bar
    // stands at 100; at t = 1 it is 0.
    const double eased = 1 - std::pow(1 - t, 3);
    target->setValue(static_cast<int>(std::lround(from * (1 - eased))));
  });
  scroll_->animateTo(1.0);
}

void Shell::rebuild() {
  // A shell taken out of its page (the page going) has nothing to build.
  StudyTables* found = StoreScope::find<StudyTables>(this);
  if (dying_ || !found) return;
  if (StoreScope::read<StoreSettings>(this).trees()) {
    QStringList ids;
    const StoreList<Course> courses = found->courses();
    for (const auto& course : *courses) ids << course.id;
    // Adds up over rebuilds: three courses and two rebuilds give 6.
    shapeAsks_ += static_cast<int>(ids.size());
    tree::TreeShape::prepare(ids);
  }
  focusOnlyForm = true;
  if (tab_ == 1 || tab_ == 3) {
    // Queued so that the tab does not switch in the middle of a build. The test is repeated
    // because another tab may have been chosen by then. setTab() leaves opened pages where they
    // are, unlike select().
    QMetaObject::invokeMethod(
        this, [this] { if (tab_ == 1 || tab_ == 3) setTab(kOverview); }, Qt::QueuedConnection);
  }
  publishMenu();
  ShellOffers::check(this, stepsShown_, [self = QPointer<Shell>(this)] { return self && self->routeCurrent_ && self->isVisible(); });
  built_ = true;
}

void Shell::publishMenu() {
  if (dying_) return;
  followRoutes();
  const RootNavigator* navigator = RootNavigator::find(this);
  // True while nothing lies over the shell; without a navigator no sheet has been opened yet.
  routeCurrent_ = !navigator || !navigator->top();
  const auto tabs = sideTabs(focusOnly());
  const int chosen = positionOf(tabs, tab_);
  // Search and new task have no page in the focus form.
  const bool studyForm = !focusOnly();
  // An unchanged menu is left in place, so frequent rebuilds do not publish it again. The last
  // test fails when another shell's menu has taken over, and then this one is published anew.
  if (menu_ && menu_->gekozen == chosen && menu_->schil == routeCurrent_ &&
      menu_->tabbladen.size() == tabs.size() && menu_->kanZoek == studyForm && menu_->kanTaak == studyForm &&
      MenuBarSync::shell() == menu_) {
    return;
  }
  auto model = std::make_shared<MenuShell>();
  for (const Tab& t : tabs) model->tabbladen.push_back(t.title);
  model->gekozen = chosen;
  model->schil = routeCurrent_;
  model->kanZoek = studyForm;
  model->kanTaak = studyForm;
  // The model can outlive the shell, as the destructor clears it with a queued call, so its
  // callbacks test a guarded pointer.
  QPointer<Shell> self = this;
  model->onTab = [self](int position) {
    // The menu gives a position in the visible tabs, not a tab id, so it is looked up and its
    // range checked.
    const auto tabs = sideTabs(focusOnly());
    if (self && position >= 0 && position < static_cast<int>(tabs.size())) {
      self->select(tabs[static_cast<std::size_t>(position)].id);
    }
  };
  model->onAction = [self](const QString& command) {
    if (self && command == QStringLiteral("instellingen")) self->settings();
  };
  menu_ = model;
  MenuBarSync::setShell(model);
}

void Shell::arrange() {
  if (dying_) return;
  const bool wide = ThemeX::wide(this);
  Frame next;
  // The order decides: a wide window takes the Mac side panel first, then the pad bar, then the
  // plain side. A narrow one gets the phone bar on any platform.
  if (wide && macLockInUse() && macLayout() != QStringLiteral("balk")) {
    next = Frame::MacSide;
  } else if (wide && FocusDark::isPadScreen(this)) {
    next = Frame::PadBar;
  } else if (!wide) {
    next = Frame::PhoneBar;
  } else {
    next = Frame::Side;
  }
  const bool sidebar = width() >= 1100;
  // Within the side frame the width still chooses between two widgets. Widening from 1000 to 1200
  // finds a Rail where a Sidebar is due, so it is replaced; from 1200 to 1300 nothing is remade.
  const bool rebuildSide = next != frame_ || !built_ || (next == Frame::Side && side_ &&
                                                       bool(qobject_cast<Sidebar*>(side_)) != sidebar);
  const bool hadBar = tabBar_ || side_;
  if (rebuildSide || !hadBar) {
    // The page stack stays: only what reaches it is made anew.
    delete side_.data();
    delete tabBar_.data();
    const auto onSelect = [this](int id) { select(id); };
    const auto onSettings = [this] { settings(); };
    switch (next) {
      case Frame::MacSide: side_ = new MacSidebar(tab_, onSelect, this); break;
      case Frame::PadBar: tabBar_ = new TabBar(tab_, onSelect, true, this); break;
      case Frame::PhoneBar: tabBar_ = new TabBar(tab_, onSelect, false, this); break;
      case Frame::Side:
        if (sidebar) side_ = new Sidebar(tab_, onSelect, onSettings, this);
        else side_ = new Rail(tab_, onSelect, onSettings, this);
        break;
    }
    frame_ = next;
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it must be
    // shown explicitly.
    if (side_) side_->show();
    if (tabBar_) tabBar_->show();
  }
  if (tabBar_) {
    tabBar_->setSelected(tab_);
    const FocusControl* focus = StoreScope::find<FocusControl>(this);
    // Dark needs the focus tab in front and a focus control in scope; on other tabs the bar stays
    // light even while focus runs.
    const bool dark =
        tab_ == kFocus && focus && FocusDark::shows(*focus, StoreScope::read<LockBridge>(this), false);
    tabBar_->setDark(dark);
  }
  if (auto* mac = qobject_cast<MacSidebar*>(side_)) mac->setSelected(tab_);
  if (auto* s = qobject_cast<Sidebar*>(side_)) s->setSelected(tab_);
  if (auto* r = qobject_cast<Rail*>(side_)) r->setSelected(tab_);
  place();
}

// A side panel takes its hinted width off the pages: a hint of 80 in a width of 1000 leaves them
// 920, starting at x = 80.
void Shell::place() {
  const QRect all = rect();
  if (side_) {
    const int w = side_->sizeHint().width();
    side_->setGeometry(0, 0, w, all.height());
    pages_->setGeometry(w, 0, all.width() - w, all.height());
  } else {
    // The pages reach under the floating bar.
    pages_->setGeometry(all);
    if (tabBar_) {
      tabBar_->setGeometry(tabBar_->placeIn(all));
      tabBar_->raise();
    }
  }
}

void Shell::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  arrange();
}

void Shell::themeChanged() {
  KitWidget::themeChanged();
  arrange();
}

// A handled key is consumed here. Mouse events are only watched, so the pages still get their own
// clicks and drags.
bool Shell::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      if (watched->isWidgetType() && onKey(static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
      if (frame_ == Frame::PhoneBar && watched->isWidgetType() && inside(watched, pages_)) swipe(watched, event);
      break;
    default:
      break;
  }
  return false;
}

bool Shell::onKey(QKeyEvent* event) {
  if (!isVisible()) return false;
  // A route opened since the last build counts at once.
  const RootNavigator* navigator = RootNavigator::find(this);
  // Both must hold: the state of the last menu update and the navigator as it is now.
  const bool inFront = routeCurrent_ && (!navigator || !navigator->top());
  KeyPress press;
  press.key = event->key();
  press.repeat = event->isAutoRepeat();
  const Qt::KeyboardModifiers mods = event->modifiers();
  press.control = mods & Qt::ControlModifier;
  press.shift = mods & Qt::ShiftModifier;
  press.alt = mods & Qt::AltModifier;
  press.meta = mods & Qt::MetaModifier;
  const KeyAsk ask = keyAsk(press, inFront, sideTabs(focusOnly()));
  switch (ask.kind) {
    case KeyAsk::Kind::None: return false;
    case KeyAsk::Kind::Search:
    case KeyAsk::Kind::NewTask: return true;  // no search or new task in the focus form
    case KeyAsk::Kind::Tab: select(ask.tab); return true;
  }
  return false;
}

// Gathers samples from press to release and judges the drag on release. An event passed on to a
// parent widget comes by again; the first release clears dragging_, so repeats stop there.
void Shell::swipe(QObject* /*watched*/, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  const double x = mouse->globalPosition().x();
  const quint64 at = mouse->timestamp();
  if (event->type() == QEvent::MouseButtonPress) {
    if (mouse->button() != Qt::LeftButton) return;
    dragging_ = true;
    drag_.assign(1, Sample{x, at});
    dragStartY_ = mouse->globalPosition().y();
    return;
  }
  if (!dragging_) return;
  drag_.push_back(Sample{x, at});
  if (event->type() != QEvent::MouseButtonRelease) return;
  dragging_ = false;
  const Sample last = drag_.back();
  // A drag that went more up or down than sideways is a scroll.
  const double dx = last.x - drag_.front().x;
  const double dy = mouse->globalPosition().y() - dragStartY_;
  // Left 40 and down 30 counts as a swipe; left 40 and down 50 does not, nor does a sideways move
  // under 18.
  if (std::abs(dx) < 18 || std::abs(dy) > std::abs(dx)) return;
  // The velocity of the last 100 ms of the drag.
  Sample from = drag_.front();
  // Takes the oldest sample within the window that is earlier than the release. With samples at 0,
  // 60, 150 and 200 ms it is the one at 150; moving from x = 300 to 260 gives -800 per second. If
  // none fits, the whole drag is averaged.
  for (const Sample& s : drag_) {
    if (last.at - s.at <= 100 && s.at < last.at) {
      from = s;
      break;
    }
  }
  const double dt = double(last.at - from.at) / 1000.0;
  // A press and release with the same timestamp would divide by zero, so the velocity is then 0.
  const double velocity = dt > 0 ? (last.x - from.x) / dt : 0;
  if (const auto target = swipeTarget(velocity, pages_->canPop(), phoneTabs(focusOnly()), tab_)) select(*target);
}

void Shell::startSwitches() {
  const auto afterFrame = [this](std::function<void(Shell*)> action) {
    // Runs once the event loop turns, after the constructor has finished. With the shell as
    // context, Qt drops the call if the shell is gone.
    QMetaObject::invokeMethod(this, [this, action] { action(this); }, Qt::QueuedConnection);
  };
  if (const auto task = startTask()) {
    afterFrame([wanted = *task](Shell* s) {
      // "nieuw" opens an empty task sheet; other values are looked up among the tasks, and one
      // without a match opens nothing.
      if (wanted == QStringLiteral("nieuw")) return openTaskSheet(s->pages_->currentWidget(), TaskSheetArgs{});
      if (const auto found = startTaskOf(*StoreScope::read<StudyTables>(s).tasks(), wanted)) {
        openItem(s->pages_->currentWidget(), StudyItem{*found});
      }
    });
  }
  // The documents screen fills in the start search itself.
  if (startSearch()) afterFrame([](Shell* s) { openDocuments(s->pages_->currentWidget(), false); });
  // Sheets open over the page stack's page when there is one.
  if (const auto sheet = startSheet()) openStartSheet(*sheet);
  if (const auto scene = app::startFocusTrial()) stageFocusTrial(this, *scene);
  if (const auto name = startCourse()) {
    afterFrame([wanted = *name](Shell* s) {
      if (const auto id = startCourseOf(*StoreScope::read<StudyTables>(s).courses(), wanted)) {
        openCourse(s->pages_->currentWidget(), *id);
      }
    });
  }
}

// Names that need the shell itself wait for the next turn of the event loop, others for 1200 or
// 1500 ms. A name not listed falls through to the routine scene.
void Shell::openStartSheet(const QString& name) {
  TimerSource* timers = &StoreScope::timers(this);
  const auto later = [this, timers](int ms, std::function<void(Shell*)> action) {
    timers->start(std::chrono::milliseconds(ms), bound(this, [this, action] { action(this); }));
  };
  const auto afterFrame = [this](std::function<void(Shell*)> action) {
    QMetaObject::invokeMethod(this, [this, action] { action(this); }, Qt::QueuedConnection);
  };
  // Passes the name along with the kind, since several names share one scene.
  const auto scene = [later, name](int ms, StartScene kind) {
    later(ms, [kind, name](Shell* s) { openStartScene(kind, s->pages_->currentWidget(), name); });
  };
  if (name == QStringLiteral("instellingen")) {
    afterFrame([](Shell* s) { s->settings(); });
  } else if (name == QStringLiteral("weergave")) {
    afterFrame([](Shell* s) { openAppearance(s->pages_->currentWidget()); });
  } else if (name == QStringLiteral("icloud")) {
    later(1200, [](Shell* s) { openCloudSheet(s->pages_->currentWidget()); });
  } else if (name == QStringLiteral("icloud-keuze")) {
    later(1200, [](Shell* s) { showCloudChoice(s->pages_->currentWidget(), QStringLiteral("iphone"), QStringLiteral("ipad")); });
  } else if (name == QStringLiteral("privacy")) {
    // The privacy dialog over the settings.
    afterFrame([](Shell* s) { s->settings(); });
    // The delay puts the dialog after the settings sheet, which opens on the next turn, so it ends
    // up on top.
    later(1200, [](Shell* s) { openPrivacy(s->pages_->currentWidget()); });
  } else if (name == QStringLiteral("overstap")) {
    later(1200, [](Shell* s) { showTagSwitchDialog(s->pages_->currentWidget()); });
  } else if (name == QStringLiteral("omzeild")) {
    scene(1200, StartScene::Bypass);
  } else if (name == QStringLiteral("mac-apps") || name == QStringLiteral("mac-sites")) {
    scene(1200, StartScene::MacList);
  } else if (name == QStringLiteral("oudermodus") || name == QStringLiteral("oudercode") ||
             name == QStringLiteral("herstelcode") || name == QStringLiteral("ouder-mail") ||
             name == QStringLiteral("ouder-bevestig")) {
    scene(1200, StartScene::ParentMode);
  } else if (name == QStringLiteral("meldingen") || name == QStringLiteral("meldingen-los")) {
    later(1500, [loose = name == QStringLiteral("meldingen-los")](Shell* s) { pushLockSteps(s, loose); });
  } else if (isTouchSheetScene(name)) {
    scene(1500, StartScene::TouchSheet);
  } else if (name == QStringLiteral("doel") || name == QStringLiteral("doel-wiel")) {
    const bool wheel = name == QStringLiteral("doel-wiel");
    later(1500, [wheel](Shell* s) {
      // Without a suitable active course no sheet opens.
      if (auto course = goalCourseOf(StoreScope::read<StudyFigures>(s).activeCourses())) {
        openActivitySheet(s->pages_->currentWidget(), ActivitySheetArgs{std::move(course), wheel});
      }
    });
  } else {
    scene(1500, StartScene::Routine);
  }
}

}  // namespace vamsu::app::shell
