/*
 * Announces a newer version in a card whose visibility depends on the update check and on whether
 * focus runs. A change in either leads to the same fill, which reads both again and shows or hides
 * the whole widget. The button passes the check's page to a replaceable opener and the cross tells
 * the check to dismiss; neither hides the card itself, which waits for the check's signal. The
 * card holds the check by reference, so the check must outlive it.
 */
#include "app/ui/support/UpdateCard.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

#include "app/data/store/focus/FocusControl.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

// Hands out the one shared function by reference, so assigning to it replaces the opener for every
// card. The button looks it up at each click, so cards already built follow too.
std::function<void(const QString& url)>& UpdateCard::openStore() {
  static std::function<void(const QString&)> open = [](const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
  };
  return open;
}

namespace {

// A QPointer turns null when the check is destroyed, so updateCheck then returns null instead of a
// dangling pointer.
QPointer<UpdateView>& installedCheck() {
  static QPointer<UpdateView> check;
  return check;
}

}  // namespace

UpdateView* UpdateCard::updateCheck() { return installedCheck().data(); }

// Takes no ownership. Cards already built keep the check they were given.
void UpdateCard::setUpdateCheck(UpdateView* check) { installedCheck() = check; }

UpdateCard::UpdateCard(UpdateView& check, QWidget* parent) : KitWidget(parent), check_(check) {
  setObjectName(QStringLiteral("update-kaart"));
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(20, 16, 8, 16);
  row->setSpacing(4);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 2, 0, 0);
  column->setSpacing(14);
  column->addWidget(new KitLabel(tr4("Er is een nieuwe versie van TIRLU", "A new version of TIRLU is available",
                                     "Une nouvelle version de TIRLU est disponible",
                                     "Eine neue Version von TIRLU ist verfügbar"),
                                 [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 0, inner));
  auto* update = new PrimaryButton(tr4("Bijwerken", "Update", "Mettre à jour", "Aktualisieren"),
                                   [this] { openStore()(check_.page()); }, PrimaryButton::Options{.fullWidth = false},
                                   inner);
  update->setObjectName(QStringLiteral("update-bijwerken"));
  column->addWidget(update, 0, Qt::AlignLeft);
  row->addLayout(column, 1);
  auto* cross = new QWidget;
  // Margins of 15 around an icon of 14 fill the 44 exactly (15 + 14 + 15), giving a small cross a
  // large area to press.
  cross->setFixedSize(44, 44);
  auto* crossLayout = new QHBoxLayout(cross);
  crossLayout->setContentsMargins(15, 15, 15, 15);
  crossLayout->addWidget(new AppIcon(AppIcons::close, 14, cross, role(&AppColors::textSoft)));
  auto* close = new Pressable(cross, [this] { check_.dismiss(); }, inner);
  close->setObjectName(QStringLiteral("update-weg"));
  const QString closeWord = tr4("Sluit", "Close", "Fermer", "Schließen");
  close->setToolTip(closeWord);
  KitAccess::mark(close, KitAccess::Role::Button, closeWord);
  row->addWidget(close, 0, Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  card_ = new Surface(inner, this, {}, false, 0.0);
  layout->addWidget(card_);
  // The gap is part of this widget, so hiding the card also removes the space below it.
  layout->addWidget(new Gap(36, 32, this));

  StoreScope::follow(this, {&FocusControl::focusChanged}, [this] { fill(); });
  connect(&check_, &UpdateView::changed, this, &UpdateCard::fill);
  // The connections only report later changes; the first state has to be set here.
  fill();
}

void UpdateCard::fill() {
  // Without a store the check is not asked further and the focus state is not read.
  const bool shown = check_.storeFound() && check_.visible(StoreScope::read<FocusControl>(this).inFocus());
  setVisible(shown);
}

}  // namespace vamsu::app
