/*
 * Starts a touch from inside the app and shows the widgets that let someone touch in without a
 * touchpoint. The lock state held by LockBridge is what they share: the two sheets and the row
 * subscribe to its changes and redraw from it in their own fill(). tikInApp() stores the touch's
 * answer, refreshes that state and only then decides whether to offer TikpuntenSheet. That sheet
 * embeds AppTapRow, which opens AppTapSheet once nothing is missing. When the mode is switched on
 * there, the first sheet closes itself with false, and tikInApp() takes that as its cue to touch
 * in at once.
 */
#include "app/ui/screens/lockscreen/TouchWithout.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVBoxLayout>

#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusTouch.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/screens/lockscreen/AppChoice.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/screens/lockscreen/LockRows.h"
#include "app/ui/screens/lockscreen/TikkenSheet.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// A QPointer turns null when its widget is destroyed, so this can be asked after an asynchronous
// wait. A widget that lives on but is hidden counts as gone too.
bool stillShown(const QPointer<QWidget>& context) { return context && context->isVisible(); }

// What the current mode's row says is missing; none for the touchpoint
// mode.
std::optional<QString> missingFor(const ZuveziState& state) {
  // The touchpoint mode is tested first, so appTapMissing() is not consulted for it and the row
  // shows no warning.
  return appTapModeOf(state) == AppTapMode::tagOnly ? std::nullopt : appTapMissing(state);
}

void openAppTapSheet(QWidget* context) {
  showSheet(context, [](QWidget* parent) { return new AppTapSheet(parent); });
}

}  // namespace

// The chain runs in three waits: the touch, the refresh, and the sheet if one is offered. The
// store pointer is held raw across them, so the store has to outlive the chain; the widget is held
// weakly because it may close meanwhile.
Future<Done> tikInApp(QWidget* context, bool offer) {
  LockBridge* lock = StoreScope::find<LockBridge>(context);
  if (!lock) return done();
  QPointer<QWidget> ctx(context);
  return Zuvezi::tapInApp().then([lock, ctx, offer](const LockAnswer& answer) -> Future<Done> {
    lock->setZuvezi(answer);
    // Whether the touch gave an answer is copied into the capture, as the answer reference belongs
    // to the outer callback and this one runs later. The refresh has to finish before the state is
    // read for the offer.
    return lock->refreshZuvezi().then([lock, ctx, offer, touched = answer.has_value()](const Done&) -> Future<Done> {
      if (touched || !offer) return done();
      const auto state = lock->zuvezi();
      if (!state || state->hasPoint || !stillShown(ctx)) return done();
      // Reached only when the touch gave nothing, offering is on, the state is known, no
      // touchpoint is registered and the caller is still on screen.
      return showAppSheet<bool>(ctx, [](QWidget* parent) { return new TikpuntenSheet(parent); })
          .then([lock, ctx](const std::optional<bool>& closed) {
            const auto now = lock->zuvezi();
            // An empty optional does not equal false, so a sheet closed without a result ends
            // here. The state is read again because it can have changed while the sheet was open.
            if (closed == false && now && now->appTapOn() && stillShown(ctx)) {
              if (FocusTouch* touch = FocusTouch::instance()) touch->tapInWithoutTag(ctx);
            }
            return Done{};
          });
    });
  });
}

// ------------------------------------------------------------ TikpuntenSheet

TikpuntenSheet::TikpuntenSheet(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("tikpunten"));
  // The row finds the store while it is built: the body is under the sheet
  // before the frame takes it.
  auto* body = new QWidget(this);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* shop = new PrimaryButton(tr4("Tikpunten kopen", "Buy touchpoints", "Acheter des balises", "Tipp-Punkte kaufen"),
                                 [] { shell::openSite(QStringLiteral("#winkel")); },
                                 PrimaryButton::Options{false, true, true}, body);
  shop->setObjectName(QStringLiteral("tikpunten-kopen"));
  shop->setMinimumHeight(52);
  column->addWidget(shop);
  row_ = new AppTapRow(body);
  column->addWidget(row_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new SheetFrame(SheetFrame::Settings{tr4("Tikpunten", "Touchpoints", "Balises", "Tipp-Punkte"), {body}},
                                   this));
  // The subscription comes before the first fill(), which also fixes the starting value that later
  // fills compare against.
  StoreScope::follow(this, {&LockBridge::lockChanged}, [this] { fill(); });
  fill();
}

// Closes the sheet only on a change from off to on. Opened while off, openedOn_ is false, and a
// later fill that finds the mode on queues the close. Opened while on, openedOn_ is true and the
// sheet stays, with just the shop button showing.
void TikpuntenSheet::fill() {
  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  const bool on = state && state->appTapOn();
  // Set on the first fill and left alone afterwards. An unknown state counts as off here.
  if (!openedOn_) openedOn_ = on;
  row_->setVisible(!on);
  layout()->invalidate();
  // closing_ keeps a second store change from queuing another close before the first one has run.
  if (on && !*openedOn_ && !closing_) {
    closing_ = true;
    QPointer<Route> route = Route::of(this);
    // After this frame: the mode sheet opened from the row closes with it.
    QMetaObject::invokeMethod(
        qApp,
        [route, self = QPointer<TikpuntenSheet>(this)] {
          // Both pointers are weak because the route or the sheet may be gone by the time the
          // event loop gets here.
          if (!route || !self) return;
          // Routes lying above this one are popped first, so that this route is on top when its
          // own pop follows.
          RootNavigator* navigator = RootNavigator::find(route);
          while (navigator && navigator->top() && navigator->top() != route) navigator->top()->pop();
          // The route is checked again after the other pops. The false passed here is the result
          // that tikInApp() waits for.
          if (route && route->current()) route->pop(false);
        },
        Qt::QueuedConnection);
  }
}

// ---------------------------------------------------------------- AppTapRow

AppTapRow::AppTapRow(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("zonder-tikpunt-rij"));
  // The 14 of space above the row belongs to this holder, so hiding the holder removes the gap
  // along with the row.
  holder_ = new QWidget(this);
  auto* inner = new QVBoxLayout(holder_);
  inner->setContentsMargins(0, 14, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(holder_);
  StoreScope::follow(this, {&LockBridge::lockChanged, &FocusControl::focusChanged}, [this] { fill(); });
  fill();
  if (startSheet() == QStringLiteral("zonder-tikpunt")) {
    // The sheet opens after 700 ms, and only if the row is visible by then, which leaves a row
    // that fill() has hidden without a sheet.
    StoreScope::timersOr(this).start(std::chrono::milliseconds(700), bound(this, [this] {
                                       if (isVisible()) openAppTapSheet(this);
                                     }));
  }
}

// Builds the row anew on each change instead of updating it, since its text, colour and action all
// depend on the current state.
void AppTapRow::fill() {
  LockBridge& lock = StoreScope::read<LockBridge>(this);
  const auto state = lock.zuvezi();
  delete row_;
  // Cleared before the early return below, so the next fill() does not delete the same widget
  // twice.
  row_ = nullptr;
  if (!state || !state->nfc || StoreScope::read<ParentMode>(this).codeSet()) {
    holder_->setVisible(false);
    return;
  }
  holder_->setVisible(true);
  const auto note = appTapNote(*state);
  const bool held = StoreScope::read<FocusControl>(this).tapSettingsHeld();
  std::function<void()> action;
  // While the tap settings are held the action stays empty: the row still shows the mode but opens
  // nothing.
  if (!held) {
    action = [this] {
      LockBridge& lock = StoreScope::read<LockBridge>(this);
      // The state is read at the moment of the tap, not taken from the fill that built the row.
      const auto now = lock.zuvezi();
      if (!now) return;
      // With nothing missing the mode sheet opens. Otherwise the tap leads to the missing part:
      // choosing apps if access is allowed, asking for access if not.
      if (!missingFor(*now)) return openAppTapSheet(this);
      (now->allowed() ? pickLockApps(this) : allowLock(this)).listen([&lock](const LockAnswer* answer, std::exception_ptr failure) {
        // The answer is read only when there is no failure; a failed request leaves the store as
        // it was.
        if (!failure) lock.setZuvezi(*answer);
      });
    };
  }
  auto* row = new SettingRow(tr4("Zonder tikpunt", "Without a touchpoint", "Sans balise", "Ohne Tipp-Punkt"),
                             note.value_or(appTapModeLabel(appTapModeOf(*state))), nullptr,
                             note ? role(&AppColors::warn) : KitColor{}, action);
  row->setObjectName(QStringLiteral("zonder-tikpunt"));
  row_ = new KitRows({row}, 0.0, holder_);
  holder_->layout()->addWidget(row_);
}

// ---------------------------------------------------------------- AppTapSheet

AppTapSheet::AppTapSheet(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("waarmee-tik-je"));
  auto* body = new QWidget;
  std::vector<QWidget*> rows;
  for (AppTapMode m : {AppTapMode::tagOnly, AppTapMode::free, AppTapMode::strictOut}) {
    auto* row = new CheckRow(appTapModeTitle(m), false, {}, {});
    row->setObjectName(QStringLiteral("zonder-tikpunt-") + appTapModeKey(m));
    // The mode's numeric value is the index, so the three modes must stay within 0 to 2 to fit
    // rows_.
    rows_[int(m)] = row;
    rows.push_back(row);
  }
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new KitRows(rows, 0.0, body));
  frame_ = new SheetFrame(
      SheetFrame::Settings{tr4("Waarmee tik je?", "How do you touch in?", "Comment badger ?", "Womit tippst du?"), {body}},
      this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame_);
  StoreScope::follow(this, {&LockBridge::lockChanged, &FocusControl::focusChanged}, [this] { fill(); });
  fill();
}

// Moves the tick to the stored mode. A tap only calls chooseAppTap(); the tick follows when the
// store reports the change and this runs again.
void AppTapSheet::fill() {
  const auto state = StoreScope::read<LockBridge>(this).zuvezi();
  frame_->setVisible(bool(state));
  if (!state) return;
  const bool held = StoreScope::read<FocusControl>(this).tapSettingsHeld();
  const AppTapMode current = appTapModeOf(*state);
  for (AppTapMode m : {AppTapMode::tagOnly, AppTapMode::free, AppTapMode::strictOut}) {
    auto* row = static_cast<CheckRow*>(rows_[int(m)]);
    // The strict mode is offered only with a known touchpoint, but it stays visible while it is
    // the current mode. Without a touchpoint and with the free mode set, two rows show; with the
    // strict mode set, all three do, so the tick is not lost.
    row->setVisible(m != AppTapMode::strictOut || state->hasPoint || current == AppTapMode::strictOut);
    row->set(m == current, held ? std::function<void()>() : [this, m] { chooseAppTap(this, m); }, std::nullopt);
  }
}

}  // namespace vamsu::app
