/*
 * Ties together the window's menus, the tray item, the floating focus panel and the app side's
 * channel. Calls from the app land in handle, which puts their content in fields; validateMenus
 * and pushStatus then redraw menus and tray from those fields, so state has to be stored before
 * they are called. The user's choices travel the other way through send, which drops everything
 * until registerMenuBar has run. Menu items are recognised by the tag in their data or by a
 * "bewerk" property, and the window's menus must exist before the constructor connects them.
 */
#include "host/menubar/MenuBar.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include "host/MainWindow.h"
#include "host/panel/FloatingFocus.h"
#include "host/panel/FloatingPanel.h"
#include "platform/channels/ChannelNames.h"
#include "platform/desktop/DesktopPin.h"
#include "platform/desktop/UserAttention.h"
#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"

namespace vamsu::host {
namespace {

const Json kEmpty = Json::object();

// A value of the wrong type counts as missing: 1 under the key gives the fallback, not true.
bool boolOf(const Json& map, const char* key, bool fallback = false) {
  const auto it = map.find(key);
  return it != map.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

QString textOf(const Json& map, const char* key, const QString& fallback) {
  const auto it = map.find(key);
  return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                            : fallback;
}

// 0 means no tag, as for an action whose data is empty or not a number.
int tagOf(const QAction* action) {
  bool ok = false;
  const int tag = action->data().toInt(&ok);
  return ok ? tag : 0;
}

// Goes depth first, and a submenu's own action is listed before its items. Callers that want only
// real items must skip actions that have a menu.
void collect(const QList<QAction*>& actions, QList<QAction*>& into) {
  for (QAction* action : actions) {
    into.append(action);
    if (QMenu* sub = action->menu()) collect(sub->actions(), into);
  }
}

}  // namespace

MenuBar::MenuBar(MainWindow& window, MenuBarServices services)
    : window_(window), services_(std::move(services)), floating_(std::make_unique<FloatingFocus>()) {
  QList<QAction*> all;
  collect(window_.menuBar()->actions(), all);
  for (QAction* action : all) {
    // The property goes before the tag: such an item sends its property text to the app and never
    // reaches menuCommand.
    if (const QVariant edit = action->property("bewerk"); edit.isValid()) {
      const std::string argument = edit.toString().toStdString();
      connect(action, &QAction::triggered, this, [this, argument] { send("bewerk", Json(argument)); });
    } else if (const int tag = tagOf(action); tag > 0 && tag < menutag::kTabSeparator) {
      // Tags from kTabSeparator up are left out here, because showMenu creates the tab items and
      // connects them itself.
      connect(action, &QAction::triggered, this, [this, tag] { menuCommand(tag); });
    }
    if (QMenu* menu = action->menu()) {
      connect(menu, &QMenu::aboutToShow, this, &MenuBar::validateMenus);
    }
  }
  window_.installEventFilter(this);
  validateMenus();
}

MenuBar::~MenuBar() {
  // The timer's callback holds a bare pointer to this object, so it must not fire after
  // destruction.
  if (frameSave_) services_.timers.cancel(frameSave_);
  if (registered_) services_.messenger.setHandler(channels::kMenuBar, nullptr);
  window_.removeEventFilter(this);
}

void MenuBar::registerMenuBar() {
  // The handler may be called when this object is gone; the guarded pointer then answers
  // NotImplemented, so the caller still gets a reply.
  QPointer<MenuBar> self(this);
  services_.messenger.setHandler(
      channels::kMenuBar,
      [self](const std::string& method, const Json& arguments, Responder respond) {
        if (!self) {
          respond(NotImplemented{});
          return;
        }
        self->handle(method, arguments, respond);
      });
  // Set before the two steps below: validateMenus enables the floating timer item by this flag,
  // and send needs it for the panel's buttons.
  registered_ = true;
  validateMenus();
  // Reopens the panel if it was showing when setFloating last stored its state. A trial run
  // neither reads nor writes this key.
  if (!services_.trial && services_.preferences.boolValue(kOpenKey).value_or(false)) {
    setFloating(true);
  }
}

void MenuBar::handle(const std::string& method, const Json& arguments, const Responder& respond) {
  // Arguments that are no object are read as an empty map, so each lookup below yields its
  // fallback.
  const Json& map = arguments.is_object() ? arguments : kEmpty;
  if (method == "toon") {
    const QString title = textOf(map, "titel", QString());
    showStatus(boolOf(map, "loopt"), title, textOf(map, "start", QStringLiteral("Start focusblok")),
               boolOf(map, "kanStart"), boolOf(map, "kanStop"));
    floating_->update(map);
    stayAwake(!title.isEmpty());
    respond(Json());
  } else if (method == "menu") {
    showMenu(map);
    respond(Json());
  } else if (method == "zweef") {
    toggleFloating();
    respond(Json());
  } else if (method == "thema") {
    // Here the argument is the bare text, not a map; anything but a string is passed on as no
    // choice.
    window_.applyLook(arguments.is_string()
                          ? std::optional<QString>(QString::fromStdString(arguments.get<std::string>()))
                          : std::nullopt);
    respond(Json());
  } else if (method == "klaar") {
    services_.attention.beep();
    services_.attention.requestAttention(&window_);
    respond(Json());
  } else {
    respond(NotImplemented{});
  }
}

void MenuBar::showStatus(bool running, const QString& title, const QString& startLabel,
                         bool canStart, bool canStop) {
  focusRunning_ = running;
  focusStartLabel_ = startLabel;
  focusCanStart_ = canStart;
  focusCanStop_ = canStop;
  title_ = title;
  // Must precede pushStatus, which does nothing until the first "toon" has supplied a status to
  // show.
  statusMade_ = true;
  pushStatus();
  validateMenus();
}

void MenuBar::pushStatus() {
  if (!statusMade_) return;
  QPointer<MenuBar> self(this);
  // Wraps a member function in a callback for the tray, which keeps the entries; once this object
  // is gone, the callback does nothing.
  const auto act = [self](void (MenuBar::*member)()) {
    return [self, member] {
      if (self) (self.data()->*member)();
    };
  };
  StatusItemState state;
  state.title = title_.isEmpty() ? QString() : QStringLiteral(" ") + title_;
  StatusMenuEntry first;
  if (focusRunning_) {
    first.title = QStringLiteral("Stop focusblok");
    if (focusCanStop_) first.action = act(&MenuBar::stopFocus);
  } else {
    first.title = focusStartLabel_;
    if (focusCanStart_) first.action = act(&MenuBar::startFocus);
  }
  // An entry without an action is shown disabled: a running block that may not be stopped gives a
  // greyed "Stop focusblok".
  first.enabled = bool(first.action);
  state.items.push_back(first);
  StatusMenuEntry floatItem;
  floatItem.title = QStringLiteral("Zwevende timer");
  floatItem.checkable = true;
  floatItem.checked = panelVisible();
  floatItem.action = act(&MenuBar::toggleFloating);
  state.items.push_back(floatItem);
  StatusMenuEntry separator;
  separator.separator = true;
  state.items.push_back(separator);
  StatusMenuEntry open;
  open.title = QStringLiteral("Open ") + services_.appName;
  open.action = act(&MenuBar::openApp);
  state.items.push_back(open);
  status_ = state;
  services_.tray.show(status_);
}

void MenuBar::stayAwake(bool on) { awake_ = on; }

void MenuBar::showMenu(const Json& map) {
  const auto selected = map.find("gekozen");
  // Clamped before the narrowing to int, so 5000000000 becomes 1000000 instead of some arbitrary
  // index. -1 means no tab is selected.
  menuSelected_ = selected != map.end() && selected->is_number_integer()
                      ? static_cast<int>(std::clamp<std::int64_t>(selected->get<std::int64_t>(),
                                                                  -1, 1'000'000))
                      : -1;
  menuShell_ = boolOf(map, "schil");
  menuText_ = boolOf(map, "tekst");
  // An app side that does not say has both.
  menuSearch_ = boolOf(map, "kanZoek", true);
  menuNewTask_ = boolOf(map, "kanTaak", true);
  QStringList tabs;
  if (const auto list = map.find("tabbladen"); list != map.end() && list->is_array()) {
    for (const Json& title : *list) {
      if (!title.is_string()) {
        // One bad title discards the whole list. Skipping only that title would shift the later
        // ones, and a tab's position is the number sent to the app.
        tabs.clear();
        break;
      }
      tabs.append(QString::fromStdString(title.get<std::string>()));
    }
  }
  // The items are rebuilt only when the titles differ; a new selection needs just validateMenus.
  // Without a view menu tabs_ stays as it was, so the next call tries again.
  if (tabs != tabs_) {
    if (QMenu* view = viewMenu()) {
      tabs_ = tabs;
      for (QAction* action : view->actions()) {
        if (tagOf(action) > menutag::kTabSeparator - 1) {
          // actions() returned a separate list, so removal does not disturb the loop. Removing an
          // action does not destroy it, hence the delete.
          view->removeAction(action);
          delete action;
        }
      }
      for (int i = 0; i < tabs_.size(); ++i) {
        // The earlier tabs already fill positions 0 to i - 1, so inserting at i keeps their order
        // ahead of the fixed items. Past the end this is null, and insertAction then appends.
        QAction* before = view->actions().value(i, nullptr);
        auto* tab = new QAction(tabs_[i], view);
        tab->setData(menutag::kFirstTab + i);
        tab->setCheckable(true);
        // Ctrl+1 to Ctrl+9 reach the first nine tabs; a tenth gets no shortcut.
        if (i < 9) tab->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + i)));
        connect(tab, &QAction::triggered, this, [this, tag = menutag::kFirstTab + i] { menuCommand(tag); });
        view->insertAction(before, tab);
      }
      if (!tabs_.isEmpty()) {
        QAction* before = view->actions().value(static_cast<int>(tabs_.size()), nullptr);
        auto* separator = new QAction(view);
        separator->setSeparator(true);
        // The tag lets the next rebuild remove this separator along with the tabs.
        separator->setData(menutag::kTabSeparator);
        view->insertAction(before, separator);
      }
    }
  }
  validateMenus();
}

// Ask only for tags above 0, since untagged items count as 0 and the first of them would match.
QAction* MenuBar::item(int tag) const {
  QList<QAction*> all;
  collect(window_.menuBar()->actions(), all);
  for (QAction* action : all) {
    if (!action->menu() && tagOf(action) == tag) return action;
  }
  return nullptr;
}

// Finds the menu by the floating timer item directly inside it, not by its title; moving that item
// elsewhere moves the tabs too.
QMenu* MenuBar::viewMenu() const {
  for (QAction* top : window_.menuBar()->actions()) {
    if (QMenu* menu = top->menu()) {
      for (QAction* action : menu->actions()) {
        if (tagOf(action) == menutag::kFloating) return menu;
      }
    }
  }
  return nullptr;
}

void MenuBar::menuCommand(int tag) {
  using namespace menutag;
  switch (tag) {
    case kSettings:
    case kSearch:
    case kNewTask:
      window_.bringForward();
      send("menu", Json(tag == kSettings ? "instellingen" : tag == kSearch ? "zoek" : "taak"));
      return;
    case kFocus:
      // Goes by the state the app last reported. focusRunning_ is not changed here; it follows
      // with the next "toon".
      send(focusRunning_ ? "stop" : "start");
      return;
    case kFloating:
      toggleFloating();
      return;
    case kOpen:
      window_.bringForward();
      return;
    default:
      if (tag >= kFirstTab) {
        window_.bringForward();
        // The app gets the tab's index, counted from 0: tag kFirstTab + 2 sends 2.
        send("tab", Json(tag - kFirstTab));
      }
      return;
  }
}

void MenuBar::validateMenus() {
  using namespace menutag;
  QList<QAction*> all;
  collect(window_.menuBar()->actions(), all);
  // Editing items need both a text field reported by the app and an active window, which is why
  // eventFilter validates again on activation changes.
  const bool editing = menuText_ && window_.isActiveWindow();
  for (QAction* action : all) {
    if (action->menu() || action->isSeparator()) continue;
    if (action->property("bewerk").isValid()) {
      action->setEnabled(editing);
      continue;
    }
    const int tag = tagOf(action);
    switch (tag) {
      case kSettings:
        action->setEnabled(menuShell_);
        break;
      case kSearch:
        action->setEnabled(menuShell_ && menuSearch_);
        break;
      case kNewTask:
        action->setEnabled(menuShell_ && menuNewTask_);
        break;
      case kFocus:
        action->setText(focusRunning_ ? QStringLiteral("Stop focusblok") : focusStartLabel_);
        action->setEnabled(focusRunning_ ? focusCanStop_ : focusCanStart_);
        break;
      case kFloating:
        action->setEnabled(registered_);
        action->setChecked(panelVisible());
        break;
      case kOpen:
        action->setText(QStringLiteral("Open ") + services_.appName);
        action->setEnabled(true);
        break;
      default:
        if (tag >= kFirstTab) {
          action->setEnabled(menuShell_);
          action->setChecked(tag - kFirstTab == menuSelected_);
        }
        break;
    }
  }
}

// Only watches: the base class returns false, so the window still receives the event.
bool MenuBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_ && (event->type() == QEvent::ActivationChange ||
                              event->type() == QEvent::WindowActivate ||
                              event->type() == QEvent::WindowDeactivate)) {
    validateMenus();
  }
  return QObject::eventFilter(watched, event);
}

bool MenuBar::panelVisible() const { return panel_ && panel_->isVisible(); }

void MenuBar::toggleFloating() { setFloating(!panelVisible()); }

void MenuBar::setFloating(bool show) {
  if (show) {
    // The panel is made on first showing and afterwards only hidden, so its place and connections
    // last until this object goes.
    if (!panel_) {
      QPointer<MenuBar> self(this);
      floating_->onStart = [self] { if (self) self->send("start"); };
      floating_->onStop = [self] { if (self) self->send("stop"); };
      floating_->onClose = [self] { if (self) self->setFloating(false); };
      floating_->onOpen = [self] { if (self) self->openApp(); };
      panel_ = std::make_unique<FloatingPanel>(*floating_);
      // Placed before the moved signal is connected, so this first placement does not schedule a
      // save.
      placePanel();
      connect(panel_.get(), &FloatingPanel::moved, this, &MenuBar::saveFrameSoon);
    }
    // Pinned both ways the window manager reads it: the property of a
    // window not yet mapped, read when it is taken in, and the request for a
    // mapped one. Qt's show() waits for the X server, and the manager may
    // take the window in meanwhile, before a property set only afterwards.
    services_.pin.onAllDesktops(panel_.get());
    panel_->show();
    // Shown without being activated: the user's window keeps the focus.
    services_.pin.onAllDesktops(panel_.get());
  } else if (panel_) {
    panel_->hide();
  }
  if (!services_.trial) services_.preferences.set(kOpenKey, PrefValue(show));
  // Both calls read panelVisible() for their check marks, so they come after the panel is shown or
  // hidden.
  pushStatus();
  validateMenus();
}

void MenuBar::placePanel() {
  // Without stored bytes, or when Qt rejects them, the panel gets its first place on the primary
  // screen.
  if (auto saved = services_.preferences.bytesValue(kFrameKey);
      saved && panel_->restoreGeometry(*saved)) {
    return;
  }
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    panel_->move(FloatingPanel::firstPlace(screen->availableGeometry()));
  } else {
    panel_->move(0, 0);
  }
}

// Each move restarts the wait, so a drag with many moves writes the geometry once, kFrameSave
// after the last.
void MenuBar::saveFrameSoon() {
  if (frameSave_) services_.timers.cancel(frameSave_);
  frameSave_ = services_.timers.start(kFrameSave, [this] {
    // 0 means no save is pending; cleared here so that a finished timer is not cancelled later.
    frameSave_ = 0;
    if (panel_) services_.preferences.set(kFrameKey, PrefValue(panel_->saveGeometry()));
  });
}

void MenuBar::send(const std::string& method, Json argument) {
  if (!registered_) return;
  services_.messenger.invoke(channels::kMenuBar, method, std::move(argument), nullptr,
                             ChannelEnd::App);
}

void MenuBar::startFocus() { send("start"); }
void MenuBar::stopFocus() { send("stop"); }
void MenuBar::openApp() { window_.bringForward(); }

}  // namespace vamsu::host
