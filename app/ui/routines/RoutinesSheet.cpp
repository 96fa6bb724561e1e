/*
 * Shows the stored routines as a list and lets the user open, switch or add them. fill() builds
 * the whole column from LockBridge and FocusControl, and runs once at the start and again whenever
 * one of their followed signals arrives. Opening a row or adding leads to a RoutineSheet, while a
 * switch goes straight to the lock through switched(). A routine is known by its position in the
 * list, and that index ties together row, switch and request.
 */
#include "app/ui/routines/RoutinesSheet.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/RoutineLabels.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/routines/RoutineSheet.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// Touches the first character only if there is one, as indexing an empty string is not allowed.
QString capitalised(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

}  // namespace

RoutinesSheet::RoutinesSheet(QWidget* parent) : ItemSheetBase(parent) {
  setObjectName(QStringLiteral("routinesSheet"));
  column_ = new KitWidget(this);
  auto* layout = new QVBoxLayout(column_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  setForm({column_}, SheetFrame::Settings{.title = tr4("Routines", "Routines", "Routines", "Routinen")});
  StoreScope::follow(this, {&LockBridge::lockChanged, &FocusControl::focusChanged}, [this] { fill(); });
  // Has to follow setForm and the making of column_, because fill() works on that column's layout.
  fill();
}

// Gives null for an index outside the last fill. The pointer should not be kept, since the next
// fill() replaces the rows.
QWidget* RoutinesSheet::row(int index) const {
  return index >= 0 && index < int(rows_.size()) ? rows_[std::size_t(index)] : nullptr;
}
Switch* RoutinesSheet::rowSwitch(int index) const {
  return index >= 0 && index < int(switches_.size()) ? switches_[std::size_t(index)] : nullptr;
}

void RoutinesSheet::fill() {
  // Built anew from the lock state each time: the sheet keeps nothing.
  auto* layout = static_cast<QVBoxLayout*>(column_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Out of the layout at once, but deleted only later: hidden, it
      // draws nothing over the new rows meanwhile.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  // These members still point at widgets that are about to be deleted, so they are emptied before
  // anything new is made. Parts that do not come back this time then read as null or as an empty
  // list.
  rows_.clear();
  switches_.clear();
  held_ = trouble_ = nullptr;
  add_ = nullptr;

  const LockBridge& lock = StoreScope::read<LockBridge>(this);
  const std::optional<ZuveziState> state = lock.zuvezi();
  // With no state known yet the list is empty, so no rows are made.
  const std::vector<Routine> routines = state ? state->routines : std::vector<Routine>{};
  const bool held = StoreScope::read<FocusControl>(this).tapSettingsHeld();

  if (held) {
    held_ = new KitWidget(column_);
    auto* pill = new QHBoxLayout(held_);
    pill->setContentsMargins(0, 0, 0, 0);
    pill->setSpacing(6);
    pill->addWidget(new AppIcon(AppIcons::lock, 16, held_, role(&AppColors::accent)));
    // The pill borrows the text of the "opSlot" refusal, so the notice beforehand and the refusal
    // itself read the same.
    pill->addWidget(new Pill(routineRefusedLabel(QStringLiteral("opSlot")), held_));
    held_->setObjectName(QStringLiteral("routines-vast"));
    layout->addWidget(held_, 0, Qt::AlignLeft);
  }
  if (state && state->routineError) {
    auto* line = new KitLabel(routineTroubleLabel(*state->routineError), [](const QWidget* w) {
      return ThemeX::ty(w).body().withColor(ThemeX::c(w).bad);
    }, 2, column_);
    line->setObjectName(QStringLiteral("routines-fout"));
    trouble_ = line;
    layout->addWidget(line);
  }
  if (!routines.empty()) {
    std::vector<QWidget*> rows;
    for (int i = 0; i < int(routines.size()); ++i) {
      // A copy, because the callback that opens the row runs long after the local list is gone.
      const Routine r = routines[std::size_t(i)];
      auto* line = new KitWidget(column_);
      auto* h = new QHBoxLayout(line);
      h->setContentsMargins(0, 8, 0, 8);
      auto* texts = new KitWidget(line);
      auto* v = new QVBoxLayout(texts);
      v->setContentsMargins(0, 0, 0, 0);
      v->setSpacing(2);
      const bool on = r.on();
      v->addWidget(new KitLabel(capitalised(r.timesLabel()), [on](const QWidget* w) {
        return ThemeX::ty(w).rowTitle().withTabular().withColor(on ? ThemeX::c(w).text : ThemeX::c(w).textSoft);
      }, 1, texts));
      v->addWidget(new KitLabel(r.daysLabel(), [](const QWidget* w) { return ThemeX::ty(w).meta(); }, 1, texts));
      std::function<void()> open;
      // While the settings are held, open stays empty. The row is then announced as a heading
      // instead of a button, as there is nothing to press.
      if (!held) {
        // The index tells the editor which routine to change, and r fills in its form.
        open = [this, i, r] { openRoutineSheet(this, RoutineSheet::Args{i, r, std::nullopt}); };
      }
      auto* press = new Pressable(texts, open, line);
      KitAccess::mark(press, open ? KitAccess::Role::Button : KitAccess::Role::Heading, r.label());
      h->addWidget(press, 1);
      std::function<void(bool)> onSwitch;
      // A held switch is disabled and also gets no handler, so switched() cannot be reached from
      // it.
      if (!held) onSwitch = [this, i](bool value) { switched(i, value); };
      auto* toggle = new Switch(on, onSwitch, line);
      toggle->setEnabled(!held);
      KitAccess::mark(toggle, KitAccess::Role::CheckBox, r.label());
      h->addWidget(toggle, 0, Qt::AlignVCenter);
      line->setObjectName(QStringLiteral("routine %1").arg(i));
      rows_.push_back(line);
      switches_.push_back(toggle);
      rows.push_back(line);
    }
    layout->addWidget(new KitRows(rows, 0.0, column_));
  }
  if (Routine::canAdd(routines)) {
    // The empty Args carry no index, so the editor adds a routine instead of changing one.
    add_ = new PrimaryButton(tr4("Routine toevoegen", "Add routine", "Ajouter une routine", "Routine hinzufügen"),
                             [this] { openRoutineSheet(this, {}); }, PrimaryButton::Options{.fullWidth = true}, column_);
    add_->setObjectName(QStringLiteral("routine-toevoegen"));
    layout->addWidget(add_);
  }
  column_->updateGeometry();
}

// Sends the new value and waits for the reply before storing anything. An answered state goes to
// LockBridge even when it holds a refusal, and the redraw is left to the signals followed in the
// constructor; the refusal is then shown as an error on this sheet.
void RoutinesSheet::switched(int index, bool on) {
  Zuvezi::setRoutineOn(index, on).listen(this, [this](const Zuvezi::State* state, std::exception_ptr) {
    // The pointer is null when the call failed, and the state inside it is empty when no state
    // came back. No new state is stored in either case, so the rows are rebuilt here by hand.
    if (!state || !*state) {
      // Nothing changed: the switch shows the stored value again.
      fill();
      return;
    }
    StoreScope::read<LockBridge>(this).setZuvezi(*state);
    if ((*state)->refused) SheetFrame::showError(routineRefusedLabel(*(*state)->refused));
  });
}

Future<Done> openRoutinesSheet(QWidget* context) {
  return showSheet(context, [](QWidget* parent) -> QWidget* { return new RoutinesSheet(parent); })
      .then([](const std::any&) { return Done{}; });
}

}  // namespace vamsu::app
