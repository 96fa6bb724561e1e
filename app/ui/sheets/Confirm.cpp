/*
 * Builds a question with two buttons as a dialog route and turns the way that route ends into a
 * bool. Each button pops the route it sits in with its own answer wrapped in a std::any, and the
 * continuation on the route's result unwraps it again.
 */
#include "app/ui/sheets/Confirm.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <any>

#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

constexpr int kAlertWidest = 400;

Pressable* action(const QString& word, QColor AppColors::*color, bool answer, QWidget* parent) {
  auto* label = new KitLabel(word, [color](const QWidget* w) {
    // The colour comes in as a pointer to a member and is looked up in the palette of the widget
    // being styled, so no fixed colour is stored in the label.
    return ThemeX::ty(w).button().withColor(ThemeX::c(w).*color);
  });
  auto* box = new QWidget;
  auto* pad = new QHBoxLayout(box);
  pad->setContentsMargins(12, 10, 12, 10);
  pad->addWidget(label);
  label->setParent(box);
  auto* press = new Pressable(box, nullptr, parent);
  press->setOnTap([press, answer] {
    // The route is looked up at the tap, not while the dialog is still being built; outside a
    // route the tap does nothing.
    if (Route* route = Route::of(press)) route->pop(std::any(answer));
  });
  KitAccess::mark(press, KitAccess::Role::Button, word);
  return press;
}

}  // namespace

Future<bool> confirm(QWidget* context, const QString& question, const std::optional<QString>& yes) {
  // The builder captures the arguments by reference, so it has to run while they are still alive.
  Route* route = RootNavigator::of(context)->push(
      Route::Kind::Dialog,
      [&](QWidget* parent) {
        auto* alert = new QWidget(parent);
        alert->setObjectName(QStringLiteral("confirm"));
        auto* column = new QVBoxLayout(alert);
        column->setContentsMargins(24, 24, 16, 12);
        column->setSpacing(16);
        auto* text = new KitLabel(question, [](const QWidget* w) { return ThemeX::t(w).bodyLarge; }, 0, alert);
        column->addWidget(text);
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        auto* cancel = action(tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"), &AppColors::textSecondary, false, alert);
        cancel->setObjectName(QStringLiteral("confirmNo"));
        auto* ok = action(yes.value_or(tr4("Verwijder", "Delete", "Supprimer", "Löschen")), &AppColors::bad, true, alert);
        ok->setObjectName(QStringLiteral("confirmYes"));
        row->addWidget(cancel);
        row->addWidget(ok);
        column->addLayout(row);
        return alert;
      },
      true, kAlertWidest);
  return route->result().then([](const std::any& value) {
    // The pointer form of any_cast gives null instead of throwing when the route ended without a
    // bool, so a dialog closed without an answer counts as false.
    const bool* answer = std::any_cast<bool>(&value);
    return answer && *answer;
  });
}

}  // namespace vamsu::app
