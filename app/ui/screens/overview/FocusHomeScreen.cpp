/*
 * Lays out the overview page as a fixed column of blocks and shows or hides them as the study data
 * changes. The constructor places empty slots for the forest and the focus time, and fill()
 * creates their contents the first time they are called for. After that the widgets are kept and
 * only their visibility or figures change. A spacer at the foot, sized by placeBarRoom(), keeps
 * the last block clear of the floating tab bar.
 */
#include "app/ui/screens/overview/FocusHomeScreen.h"

#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/chart/FigureTexts.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/tree/Weide.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/overview/FocusTimeCard.h"
#include "app/ui/screens/overview/HoursSection.h"
#include "app/ui/support/DataLinkLine.h"
#include "app/ui/support/UpdateCard.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/tree/ForestSection.h"

namespace vamsu::app::overview {
namespace {

// An empty container that holds a block's place in the column, so content made later still appears
// in the right order.
QWidget* slotOf(QWidget* parent) {
  auto* slot = new QWidget(parent);
  auto* column = new QVBoxLayout(slot);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  return slot;
}

}  // namespace

FocusHomeScreen::FocusHomeScreen(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("overzicht"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QString addLabel = tr4("Bezigheid toevoegen", "Add activity", "Ajouter une activité", "Aktivität hinzufügen");
  add_ = new HeaderCircle(AppIcons::plus, addLabel, [this] { add(); });
  add_->setObjectName(QStringLiteral("bezigheid-toevoegen"));
  frame_ = new PageFrame({.title = tr4("Overzicht", "Overview", "Aperçu", "Übersicht"), .action = add_}, this);
  layout->addWidget(frame_);
  QWidget* content = frame_->content();

  // The blocks stand in their order from the start; a block the study does
  // not call for is hidden and takes no room.
  frame_->addChild(new DataLinkLine(content));
  // The card is added only if an update check exists when the page is built; fill() does not
  // revisit this.
  if (UpdateView* check = UpdateCard::updateCheck()) frame_->addChild(new UpdateCard(*check, content));
  forestSlot_ = slotOf(content);
  forestSlot_->setObjectName(QStringLiteral("bos-blok"));
  // Its sky reaches the window's edges: a cloud drifts out of the window,
  // never out of a box inside it.
  frame_->addWideChild(forestSlot_);
  // The hours block gets the same add() as the header button, so both open the same sheet.
  hours_ = new HoursSection([this] { add(); }, content);
  frame_->addChild(hours_);
  timeSlot_ = slotOf(content);
  timeSlot_->setObjectName(QStringLiteral("focustijd-blok"));
  frame_->addChild(timeSlot_);
  barRoom_ = new QWidget(content);
  barRoom_->setObjectName(QStringLiteral("tabbalk-ruimte"));
  frame_->addChild(barRoom_);
  // Also called from themeChanged(); this first call gives the spacer its height before the page
  // is shown.
  placeBarRoom();

  StoreScope::follow(this,
                     {&StudyTables::coursesChanged, &StudyTables::studySessionsChanged, &StoreSettings::settingsChanged,
                      &StudyTables::programsChanged, &StudyTables::dayChanged},
                     [this] { fill(); });
  fill();
}

void FocusHomeScreen::fill() {
  const StudyTables& tables = StoreScope::read<StudyTables>(this);
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  const FocusControl& focus = StoreScope::read<FocusControl>(this);
  // The trees setting must be on, and there must be something to draw: at least one course, or a
  // meadow in the figures.
  const bool forest =
      StoreScope::read<StoreSettings>(this).trees() && (!tables.courses()->empty() || WeideOf(store).hasMeadow());
  // Built on first need and kept. Switching the trees off later only hides the slot, and switching
  // them on again shows the same section.
  if (forest && !forest_) {
    forest_ = new tree::ForestSection(std::nullopt, false, forestSlot_);
    forestSlot_->layout()->addWidget(forest_);
    forestSlot_->layout()->addWidget(new Gap(36, 32, forestSlot_));
  }
  forestSlot_->setVisible(forest);

  const bool anyRow = !tables.studySessions()->empty();
  // Figures are worked out only when there is a session. If the last one goes, the card stays as
  // it was but its slot is hidden.
  if (anyRow) {
    std::vector<Figure> figures = focusFigures(store, focus.focusNow());
    if (!focusTime_) {
      // The gap is added together with the card, once, so later fills do not stack up more space.
      timeSlot_->layout()->addWidget(new Gap(36, 32, timeSlot_));
      focusTime_ = new FocusTimeCard(std::move(figures), timeSlot_);
      timeSlot_->layout()->addWidget(focusTime_);
    } else {
      focusTime_->setFigures(std::move(figures));
    }
  }
  timeSlot_->setVisible(anyRow);
}

void FocusHomeScreen::themeChanged() {
  KitWidget::themeChanged();
  // Measured again here because the room depends on ThemeX::wide() and the safe inset, which may
  // differ by now.
  placeBarRoom();
}

// In a narrow window the tab bar floats over the page's foot: the page
// scrolls on far enough that its last block comes out from under it.
void FocusHomeScreen::placeBarRoom() {
  const double safe = PhoneFrame::safeInsets(this).bottom();
  // The inset plus 14 is subtracted from the bar's height, and the result is kept from going below
  // zero. With an inset of 20 and a bar of 84, the room would be 84 - 34 = 50; a wide window needs
  // none.
  const double room = ThemeX::wide(this) ? 0 : std::max(0.0, FocusDark::tabBar(safe) - (safe + 14));
  barRoom_->setFixedHeight(static_cast<int>(std::lround(room)));
}

void FocusHomeScreen::add() { openActivitySheet(this, ActivitySheetArgs{}); }

}  // namespace vamsu::app::overview
