/*
 * Opens the countdown sheet, the block-length sheet and the card picker on a harness screen and
 * checks what they show, save and close. In most of the sheet tests a recording host stands in for
 * the app's sheet layer: opening a sheet hands it the sheet's description, and the test then plays
 * the user by calling the stored save and choice callbacks. One countdown test registers no host
 * and goes through the app's navigator instead. The screen has to be started before anything opens
 * on it, and it is settled before widgets are read.
 */
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusCardPicker.h"
#include "app/ui/focusparts/FocusPills.h"
#include "app/ui/sheets/FocusSheets.h"
#include "app/ui/kit/Pressable.h"
#include <QTest>
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/sheets/SheetFrame.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;

// The sheet layer as the focus sheets reach it: the sheet's children on a
// page of the test, and a record of what was asked.
class RecordingSheets : public FocusSheetHost {
 public:
  // The host is registered for as long as this object lives and taken away again in the
  // destructor, so the next test starts without one. It holds a reference to the screen, so tests
  // declare it after the screen and it is destroyed first.
  explicit RecordingSheets(ScreenHarness& screen) : screen_(screen) { FocusSheetHost::setInstance(this); }
  ~RecordingSheets() override { FocusSheetHost::setInstance(nullptr); }

  // Keeps a copy of the description so that a test can call its save callback later, and mounts
  // the sheet's children so that they get a real layout. It answers at once instead of waiting for
  // the sheet to close.
  Future<Done> show(QWidget*, Sheet s) override {
    sheet = s;
    auto* page = new QWidget(screen_.place());
    auto* column = new QVBoxLayout(page);
    for (QWidget* child : s.children) column->addWidget(child);
    // The stretch takes the spare height, so the children stay at the top of the page.
    column->addStretch(1);
    screen_.mount(page);
    return done();
  }
  // Only counts. The page stays mounted, so the sheet's widgets can still be read after a save.
  void close(QWidget*) override { ++closed; }
  // Builds no real control: it stores the options and the callback and returns an empty widget. A
  // test makes the choice by calling the stored callback.
  QWidget* choice(std::vector<Option> options, bool value, std::function<void(bool)> onChanged,
                  QWidget* parent) override {
    choiceOptions = options;
    choiceValue = value;
    pick = std::move(onChanged);
    return new QWidget(parent);
  }
  void setChoice(QWidget*, bool value) override { choiceValue = value; }

  // Empty until a sheet is shown, which lets a test tell that nothing was opened.
  std::optional<Sheet> sheet;
  int closed = 0;
  std::vector<Option> choiceOptions;
  bool choiceValue = false;
  std::function<void(bool)> pick;

 private:
  ScreenHarness& screen_;
};

TEST(TimeWheelSheet, OpensOnTheGridAndSavesWithChoose) {
  ScreenHarness screen;
  screen.start();
  RecordingSheets sheets(screen);
  std::vector<int> saved;
  // The start of 0 lies below the shortest countdown, so the wheel stands on 0:05 and a save
  // without turning it passes 5.
  TimeWheelSheet::open(screen.place(), QStringLiteral("Aftellen"), 0, [&](int m) {
    saved.push_back(m);
    return done();
  });
  screen.settle();
  ASSERT_TRUE(sheets.sheet.has_value());
  EXPECT_EQ(sheets.sheet->title, QStringLiteral("Aftellen"));
  EXPECT_EQ(sheets.sheet->saveLabel, QStringLiteral("Kies"));
  auto* sheet = qobject_cast<TimeWheelSheet*>(sheets.sheet->children.at(0));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->wheel()->hours(), 0);
  EXPECT_EQ(sheet->wheel()->minutes(), 5);
  // Nothing is settled after this call: the save's future is already complete, so the close is
  // counted before the call returns.
  sheets.sheet->onSave();
  EXPECT_EQ(saved, std::vector<int>{5});
  EXPECT_EQ(sheets.closed, 1);
  for (const auto& [lang, text] : std::vector<std::pair<QString, QString>>{
           {"en", "Choose"}, {"de", "Auswählen"}, {"fr", "Choisir"}}) {
    useAppLocale(lang);
    EXPECT_EQ(TimeWheelSheet::chooseText(), text);
  }
  // The loop ends on French, so Dutch is set again before the test ends.
  useAppLocale(QStringLiteral("nl"));
}

// Without a test's own host the countdown sheet is the app's sheet frame
// over the page; its save button saves and closes it.
TEST(TimeWheelSheet, OnTheAppsSheetsItIsARouteThatItsSaveCloses) {
  ScreenHarness screen;
  screen.start();
  std::vector<int> saved;
  TimeWheelSheet::open(screen.place(), QStringLiteral("Aftellen"), 0, [&](int m) {
    saved.push_back(m);
    return done();
  });
  screen.settle();
  // With no host registered the sheet is a route on the navigator, and the top route's content is
  // the sheet frame.
  RootNavigator* navigator = RootNavigator::find(screen.place());
  ASSERT_TRUE(navigator && navigator->top());
  auto* frame = qobject_cast<SheetFrame*>(navigator->top()->content());
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(frame->findChild<TimeWheelSheet*>());
  auto* save = frame->saveButton()->findChild<Pressable*>();
  ASSERT_NE(save, nullptr);
  // A real click on the button inside the frame, so the path from button to save to close is
  // covered and not just the callback.
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  screen.settle();
  EXPECT_EQ(saved, std::vector<int>{5});
  EXPECT_FALSE(navigator->top()) << "the sheet closed after its save";
}

TEST(TimeWheelSheet, AFailedSaveKeepsItOpen) {
  ScreenHarness screen;
  screen.start();
  RecordingSheets sheets(screen);
  // The save is still pending when the save callback returns and fails only afterwards, so the
  // sheet must wait for the outcome before it decides to close.
  Future<Done> failing;
  TimeWheelSheet::open(screen.place(), QStringLiteral("Aftellen"), 45, [&](int) { return failing; });
  screen.settle();
  sheets.sheet->onSave();
  failing.fail(std::make_exception_ptr(std::runtime_error("nee")));
  EXPECT_EQ(sheets.closed, 0);
}

TEST(FocusLengthSheet, WithoutABlockLengthItOpensOnFiftyMinutesAndNoTimeSavesZero) {
  ScreenHarness screen;
  screen.start();
  RecordingSheets sheets(screen);
  // A block length of 0 stands for no time set; the sheet then offers 50 minutes as its start.
  screen.store().lengths().setFocusLength(0);
  screen.settle();
  FocusLengthSheet::open(screen.place());
  screen.settle();
  auto* sheet = qobject_cast<FocusLengthSheet*>(sheets.sheet->children.at(0));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheets.sheet->title, QStringLiteral("Tijd instellen"));
  EXPECT_EQ(sheets.sheet->saveLabel, QStringLiteral("Kies"));
  EXPECT_EQ(sheet->hours(), 0);
  EXPECT_EQ(sheet->minutes(), 50);
  // Under one hour the minutes start at 15, so 50 is item (50 - 15) / 5 = 7.
  EXPECT_EQ(sheet->minuteWheel()->selected(), 7) << "15, 20, …, 50";
  EXPECT_TRUE(sheets.choiceValue);
  ASSERT_EQ(sheets.choiceOptions.size(), 2u);
  EXPECT_EQ(sheets.choiceOptions[0].label, QStringLiteral("Geen tijd"));
  // Chooses "Geen tijd", as true stands for a set time. The hidden wheels still stand on 50, yet
  // the save must store 0.
  sheets.pick(false);
  EXPECT_FALSE(sheet->wheels()->isVisible());
  sheets.sheet->onSave();
  screen.settle();
  EXPECT_EQ(screen.store().lengths().blockMinutes(), 0);
  EXPECT_EQ(sheets.closed, 1);
}

TEST(FocusLengthSheet, TheMinuteWheelKeepsItsValueWhenTheHoursCrossZero) {
  ScreenHarness screen;
  screen.start();
  RecordingSheets sheets(screen);
  screen.store().lengths().setFocusLength(20);
  screen.settle();
  FocusLengthSheet::open(screen.place());
  screen.settle();
  auto* sheet = qobject_cast<FocusLengthSheet*>(sheets.sheet->children.at(0));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->minuteWheel()->selected(), 1);
  // With an hour chosen the minute list begins at 0 instead of 15. The wheel keeps the value and
  // not the position: 20 moves from item 1 to item 4.
  sheet->hourWheel()->jumpTo(1);
  screen.settle();
  EXPECT_EQ(sheet->minutes(), 20);
  EXPECT_EQ(sheet->minuteWheel()->selected(), 4) << "0, 5, 10, 15, 20";
  // Item 1 is now 5 minutes, giving 1:05. Going back to zero hours would leave 0:05, which the
  // shorter list does not hold, so the wheel ends on its lowest value, 15.
  sheet->minuteWheel()->jumpTo(1);
  sheet->hourWheel()->jumpTo(0);
  screen.settle();
  EXPECT_EQ(sheet->minutes(), 15);
  EXPECT_EQ(sheet->minuteWheel()->selected(), 0);
  sheets.sheet->onSave();
  screen.settle();
  EXPECT_EQ(screen.store().lengths().blockMinutes(), 15);
  // 15 to 55 in steps of five makes 9 items; 0 to 55 makes 12.
  EXPECT_EQ(FocusLengthSheet::minuteOptions(0).size(), 9u);
  EXPECT_EQ(FocusLengthSheet::minuteOptions(3).size(), 12u);
}

TEST(OpenFocusSessionTime, ShowsTheCountdownSheetUnlessARoutineLockHolds) {
  ScreenHarness screen;
  screen.start();
  RecordingSheets sheets(screen);
  openFocusSessionTime(screen.place());
  screen.settle();
  ASSERT_TRUE(sheets.sheet.has_value());
  EXPECT_EQ(sheets.sheet->title, QStringLiteral("Aftellen"));
  // Cleared so that a sheet found at the end could only come from the second call.
  sheets.sheet.reset();
  ZuveziState state;
  state.nfc = true;
  // The start is taken from the focus clock's own now, ten minutes back, so the lock already holds
  // when the next lines ask.
  state.routineLock = RoutineLock{screen.store().focus().focusNow() - 10min, std::nullopt};
  screen.store().lockBridge().setZuvezi(state);
  // Without this precondition the second call would open the sheet for a good reason and the test
  // would prove nothing.
  ASSERT_TRUE(screen.store().focus().tapSettingsHeld());
  bool completed = false;
  openFocusSessionTime(screen.place()).then([&](const Done&) {
    completed = true;
    return Done{};
  });
  // A held call still completes, and without any settling, so a caller waiting on it is not left
  // hanging.
  EXPECT_TRUE(completed);
  EXPECT_FALSE(sheets.sheet.has_value());
}

TEST(FocusCardPicker, TheWheelAndPillsFollowTheCard) {
  ScreenHarness screen;
  screen.start();
  int done = 0;
  double row = 0;
  // The picker does not make its wheel itself: it calls the builder with the row height that
  // follows from the card, which the test records. The pills' object names begin with the given
  // prefix.
  auto* picker = screen.mount(new FocusCardPicker(
      [] {}, [&] { ++done; },
      [&](double r) {
        row = r;
        return new TimeWheel(25min, {}, r);
      },
      std::nullopt, QStringLiteral("tijd"), screen.place()));
  FocusCardLayout l;
  l.cardRect = QRectF(20, 97, 350, 600);
  // The button's top is in the same coordinates as the card, so the 461 below the card's top edge
  // is added to 97, giving 558.
  l.buttonTop = 97 + 461;
  l.buttonSize = 120;
  picker->setCardLayout(l);
  screen.settle();
  EXPECT_EQ(row, 60);
  EXPECT_EQ(picker->donePill()->objectName(), QStringLiteral("tijd-klaar"));
  EXPECT_EQ(picker->cancelPill()->objectName(), QStringLiteral("tijd-annuleer"));
  EXPECT_EQ(picker->donePill()->size(), QSize(150, 48));
  EXPECT_EQ(picker->donePill()->look().label, QStringLiteral("Klaar"));
  // The click goes to the pill's inner pressable, aimed at that widget's own centre.
  QTest::mouseClick(picker->donePill()->pressable(), Qt::LeftButton, {}, picker->donePill()->pressable()->rect().center());
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace vamsu::app
