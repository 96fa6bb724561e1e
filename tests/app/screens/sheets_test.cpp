/*
 * Opens sheets in a running app and checks how they are placed, closed, saved and stacked, where
 * their errors appear and in which language they speak, along with the small value helpers behind
 * them. Tests that need a screen build their own harness and give it a study before starting it,
 * so they share no state. Opening a sheet gives back its frame, to press and read while it is
 * open, and a future that tells how it ended. Opening, closing and finishing a save take effect
 * over time, so the tests settle the screen before they look at the outcome.
 */
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <any>
#include <vector>

#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/sheets/Confirm.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/data/store/study/StudyFields.h"
#include "app/ui/sheets/SheetValues.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// One row in each table, enough for the app to start with a study. The tests below do not read
// these names.
Json oneProgram() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses", {Json{{"id", "c1"}, {"name", "Wiskunde"}, {"sort", 1}, {"color", 2}}}}};
}

// The frame belongs to the open sheet and is not owned here, so use it while the sheet is up. The
// result can still be read after closing.
struct Opened {
  SheetFrame* frame = nullptr;
  Future<std::any> result;
};

// The builder refers to this function's own variables, so it counts on showSheet calling it before
// returning. It also moves the settings out, so it can make one sheet and no more.
Opened openFrame(QWidget* context, SheetFrame::Settings settings, bool dismissible = true) {
  Opened opened;
  opened.result = showSheet(
      context,
      [&](QWidget* parent) {
        opened.frame = new SheetFrame(std::move(settings), parent);
        return opened.frame;
      },
      dismissible);
  return opened;
}

// A tap on the element's pressable part, as the kit's tests tap.
void tap(QWidget* widget) {
  // Tries the widget itself, then the first Pressable inside it, and at last clicks the widget as
  // it is. It does not scroll, and the event goes straight to the widget even if something lies
  // over it.
  ASSERT_TRUE(widget);
  QWidget* press = qobject_cast<Pressable*>(widget);
  if (!press) press = widget->findChild<Pressable*>();
  if (!press) press = widget;
  QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
}

// Clicks the window at a point of the root, as a user clicks the scrim.
void clickAt(ScreenHarness& screen, QPoint at) {
  // childAt gives the innermost visible child at that point, whatever lies on top there. The click
  // needs coordinates of that child, hence the mapping from the root.
  QWidget* target = screen.root().childAt(at);
  ASSERT_TRUE(target);
  QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&screen.root(), at));
}

// Null when no navigator is found, so callers check it before using the route.
Route* topRoute(ScreenHarness& screen) {
  RootNavigator* navigator = RootNavigator::find(screen.place());
  return navigator ? navigator->top() : nullptr;
}

// Comma and point both count as the decimal sign, and spaces around the number are dropped. Words
// such as "nan" and "inf" are numbers to many parsers, and 1e999 is beyond the largest double
// (about 1.8e308). All of them must give no value, so that nothing infinite gets into the study.
TEST(SheetValues, DecimalsAndEmptyTexts) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {{" 7,5 ", 7.5}, {"7.5", 7.5}, {"10", 10.0}, {"", std::nullopt}, {"negen", std::nullopt},
               {"nan", std::nullopt}, {"inf", std::nullopt}, {"-inf", std::nullopt}, {"1e999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(parseDecimal(QString::fromUtf8(c.text)), c.value) << c.text;
  // A text of spaces counts as empty, and any other text comes back trimmed.
  EXPECT_EQ(emptyToNull(QStringLiteral("  ")), std::nullopt);
  EXPECT_EQ(emptyToNull(QStringLiteral("  Lezen ")), QStringLiteral("Lezen"));
}

TEST(SheetValues, OnlyChangesKeepsTheStartOfAnEditOnly) {
  OnlyChanges<TaskFields> edit, fresh;
  // Counts how often the start values are really built: a new item must not ask for them at all,
  // so two keepStart calls leave this at one.
  int asked = 0;
  const auto titled = [&asked](const char* title) {
    ++asked;
    TaskFields fields;
    fields.title = QString::fromUtf8(title);
    return fields;
  };
  edit.keepStart(true, [&] { return titled("A"); });
  fresh.keepStart(false, [&] { return titled("B"); });
  EXPECT_EQ(asked, 1);
  ASSERT_TRUE(edit.before());
  EXPECT_EQ(edit.before()->title, QStringLiteral("A"));
  EXPECT_EQ(fresh.before(), std::nullopt);
}

// The two widths stand on either side of the border: 720 still gives a dialog, 719 already a
// bottom sheet.
TEST(SheetRoutes, ADialogFromSevenHundredTwentyWideABottomSheetBelow) {
  for (const int width : {720, 719}) {
    ScreenHarness screen(ScreenSetup{QSize(width, 800)});
    screen.study(oneProgram());
    screen.start();
    Opened opened = openFrame(screen.place(), {.title = QStringLiteral("Taak")});
    screen.settle();
    Route* route = topRoute(screen);
    ASSERT_TRUE(route);
    const QRect box = route->box()->geometry();
    if (width == 720) {
      EXPECT_TRUE(route->asDialog());
      EXPECT_EQ(box.width(), 520);
      // Tests that the box is centred without dividing: with 520 in a width of 720 it starts at
      // 100, and 2 * 100 + 520 = 720.
      EXPECT_EQ(box.x() * 2 + box.width(), route->width());
    } else {
      EXPECT_FALSE(route->asDialog());
      // QRect::bottom() is the last row inside the box, so a box that touches the lower edge ends
      // at the height minus one.
      EXPECT_EQ(box.bottom(), route->height() - 1);
    }
    // The route is inside the screenshot boundary, not a window of its own.
    EXPECT_TRUE(screen.root().shotBoundary()->isAncestorOf(route));
  }
}

TEST(SheetRoutes, ATallSheetScrollsItsBodyAndKeepsItsSaveButtonOnScreen) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(oneProgram());
  screen.start();
  std::vector<QWidget*> fields;
  // Thirty fields are far more than a phone window can show at once, so the body is forced to
  // scroll.
  for (int i = 0; i < 30; ++i) fields.push_back(sheetText(QStringLiteral("Veld %1").arg(i), QString()));
  Opened opened = openFrame(screen.place(), {.title = QStringLiteral("Lang"), .children = fields,
                                             .onSave = [] { return done(); }});
  screen.settle();
  QWidget* save = opened.frame->saveButton();
  // The button's place is turned into root coordinates first, as its own geometry is relative to
  // its parent and could not be compared with the window.
  const QRect onScreen(save->mapTo(&screen.root(), QPoint(0, 0)), save->size());
  EXPECT_TRUE(screen.root().rect().contains(onScreen));
  // A scroll bar has a maximum above zero when the content is taller than its view. The cast is
  // unchecked and relies on the body being a QScrollArea.
  EXPECT_GT(static_cast<QScrollArea*>(opened.frame->body())->verticalScrollBar()->maximum(), 0);
}

TEST(SheetRoutes, OnlyADismissibleSheetClosesOutsideOrWithEscape) {
  ScreenHarness screen(ScreenSetup{kDesktopSize});
  screen.study(oneProgram());
  screen.start();
  int pressedBelow = 0;
  // Lies on the page beneath the sheets and counts its presses, to show whether input gets
  // through.
  auto* below = screen.mount(new PrimaryButton(QStringLiteral("Onder"), [&] { ++pressedBelow; }, screen.place()));

  Opened fixed = openFrame(screen.place(), {.title = QStringLiteral("Vast")}, false);
  screen.settle();
  // The point (5, 5) lies outside the centred box, on the scrim.
  clickAt(screen, QPoint(5, 5));
  QTest::keyClick(fixed.frame, Qt::Key_Escape);
  // This event is sent to the button directly, so being covered would not stop it. The route has
  // to block input below it actively for the count to stay at zero.
  tap(below);
  screen.settle();
  EXPECT_FALSE(fixed.result.isDone());
  EXPECT_EQ(pressedBelow, 0) << "input below a route is blocked";
  // The close button works even on a sheet that cannot be dismissed otherwise. Closing ends the
  // future with an empty value, which is how a caller tells it from a saved result.
  tap(fixed.frame->closeButton());
  screen.settle();
  ASSERT_TRUE(fixed.result.isDone());
  EXPECT_FALSE(fixed.result.value().has_value());

  Opened loose = openFrame(screen.place(), {.title = QStringLiteral("Los")});
  screen.settle();
  clickAt(screen, QPoint(5, 5));
  screen.settle();
  ASSERT_TRUE(loose.result.isDone());
  EXPECT_FALSE(loose.result.value().has_value());
  Opened escaped = openFrame(screen.place(), {.title = QStringLiteral("Los")});
  screen.settle();
  QTest::keyClick(escaped.frame, Qt::Key_Escape);
  screen.settle();
  EXPECT_TRUE(escaped.result.isDone());
  // With both sheets gone the page takes input again, so the block does not outlast its route.
  tap(below);
  EXPECT_EQ(pressedBelow, 1);
}

TEST(SheetFrameSave, OneSaveAtATimeAndTheStoreErrorInTheErrorLine) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(oneProgram());
  screen.start();
  AppStore& store = screen.store();
  int saves = 0;
  // Completed by hand further on, which keeps the save running for as long as the test wants to
  // look at it.
  Future<Done> pending;
  Opened opened = openFrame(screen.place(), {.title = QStringLiteral("Taak"), .onSave = [&] {
                                               ++saves;
                                               return pending;
                                             }});
  screen.settle();
  // Two taps and a direct call while the first save is still open: the frame itself has to refuse
  // the later ones, as save() does not pass through the disabled button.
  tap(opened.frame->saveButton());
  tap(opened.frame->saveButton());
  opened.frame->save();
  EXPECT_EQ(saves, 1);
  EXPECT_TRUE(opened.frame->busy());
  EXPECT_FALSE(opened.frame->saveButton()->isEnabled());

  // The store fails while the save runs: the text lands in the frame.
  store.setError(QStringLiteral("Kan niet bewaren."));
  // The error is put in the store before the save ends, because the frame looks for it at that
  // moment.
  pending.complete(Done{});
  screen.settle();
  EXPECT_FALSE(opened.frame->busy());
  EXPECT_EQ(opened.frame->error(), QStringLiteral("Kan niet bewaren."));
  EXPECT_TRUE(opened.frame->errorLine()->isVisible());
  EXPECT_EQ(opened.frame->errorLine()->accessibleName(), QStringLiteral("Kan niet bewaren."));
  // The text is shown in one place: the sheet takes it out of the store, so no snack bar repeats
  // it over the page.
  EXPECT_EQ(screen.root().snackBars().current(), nullptr);
  EXPECT_FALSE(store.error());

  // The next save clears the line before it runs.
  pending = Future<Done>();
  // A fresh future was needed, as the old one is complete and would end this save at once. The
  // error is read without settling, so it must be gone as soon as the save starts.
  tap(opened.frame->saveButton());
  EXPECT_EQ(saves, 2);
  EXPECT_EQ(opened.frame->error(), std::nullopt);
  pending.complete(Done{});
  screen.settle();

  // Under a confirmation dialog the sheet does not save.
  Future<bool> asked = confirm(opened.frame, QStringLiteral("Weg?"));
  screen.settle();
  // Called on the frame directly, past the dialog that covers it. The count stays at two because a
  // frame that is not on top must not act.
  opened.frame->save();
  EXPECT_EQ(saves, 2);
  tap(topRoute(screen)->findChild<QWidget*>(QStringLiteral("confirmNo")));
  screen.settle();
  ASSERT_TRUE(asked.isDone());
  EXPECT_FALSE(asked.value());
}

TEST(SheetFrameSave, AFailureNobodyTakesEndsInTheErrorLine) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(oneProgram());
  screen.start();
  std::optional<QString> storeText;
  // The return type is written out because a body that just throws would otherwise count as
  // returning void and not fit onSave.
  Opened opened = openFrame(screen.place(), {.title = QStringLiteral("Taak"), .onSave = [&]() -> Future<Done> {
                                               if (storeText) StoreScope::read(screen.place()).setError(storeText);
                                               throw std::runtime_error("kapot");
                                             }});
  screen.settle();
  tap(opened.frame->saveButton());
  screen.settle();
  // The exception's own text, "kapot", is not shown to the user. Without a store error the general
  // sentence takes its place.
  EXPECT_EQ(opened.frame->error(), QStringLiteral("Er ging iets mis."));
  EXPECT_FALSE(opened.frame->busy());

  storeText = QStringLiteral("De schijf is vol.");
  tap(opened.frame->saveButton());
  screen.settle();
  // When the store has set a text before the failure, that text wins over the general one, as it
  // says more.
  EXPECT_EQ(opened.frame->error(), storeText);
  // A caller that waits for `run` gets the failure.
  const Future<Done> run = opened.frame->run([] { return Future<Done>::failedWith(std::runtime_error("x")); });
  // The failure is passed on as well as handled: the future is done at once, without settling, and
  // carries the error.
  EXPECT_TRUE(run.isDone() && run.error());
}

// A sheet over another takes its place: nothing of the one beneath shows
// beside it (no edge of its box, no second scrim over the page), and it
// shows again as the upper one closes. A small dialog over a sheet leaves
// the sheet in view.
TEST(SheetRoutes, ASheetOverASheetHidesItAndADialogDoesNot) {
  for (const QSize size : {kDesktopSize, kPhoneSize}) {
    SCOPED_TRACE(size.width());
    ScreenHarness screen(ScreenSetup{size});
    screen.study(oneProgram());
    screen.start();
    // The top left corner of the window, on the scrim whatever the size.
    const auto corner = [&screen] {
      // The picture is in device pixels, so the point is scaled: at a ratio of 2, the point (2, 2)
      // is pixel (4, 4).
      const QImage picture = screen.grab();
      return picture.pixel(int(2 * picture.devicePixelRatio()), int(2 * picture.devicePixelRatio()));
    };
    Opened lower = openFrame(screen.place(), {.title = QStringLiteral("Onder")});
    screen.settle();
    Route* below = topRoute(screen);
    ASSERT_TRUE(below);
    // The scrim's colour with one sheet open, kept as the measure. A second scrim over the first
    // would make this corner darker.
    const QRgb once = corner();
    // Opened from the lower sheet's frame and not from the page, the way a sheet opens another.
    Opened upper = openFrame(lower.frame, {.title = QStringLiteral("Boven")});
    screen.settle();
    Route* above = topRoute(screen);
    ASSERT_NE(above, below);
    EXPECT_FALSE(below->isVisible());
    EXPECT_EQ(corner(), once) << "the page is dimmed once";
    // Just outside the upper box, nothing of the lower one.
    const QRect box(above->box()->mapTo(&screen.root(), QPoint()), above->box()->size());
    const QImage picture = screen.grab();
    const double ratio = picture.devicePixelRatio();
    // Two points just above and just below the middle of the upper box, where an edge of the lower
    // box would stick out.
    for (const QPoint at : {QPoint(box.center().x(), box.top() - 2), QPoint(box.center().x(), box.bottom() + 2)}) {
      // A bottom sheet reaches the lower edge of the window, so the point beneath it falls outside
      // and is skipped.
      if (!screen.root().rect().contains(at)) continue;
      const QPoint px(int(at.x() * ratio), int(at.y() * ratio));
      // Compared with a point on the same row near the left edge, so that the two differ in
      // nothing but their distance from the box.
      const QPoint far(int(2 * ratio), int(at.y() * ratio));
      EXPECT_EQ(picture.pixel(px), picture.pixel(far)) << "beside the upper box at " << at.y();
    }
    tap(upper.frame->closeButton());
    screen.settle();
    EXPECT_TRUE(below->isVisible());
    EXPECT_EQ(corner(), once);
    // A dialog over the sheet.
    confirm(lower.frame, QStringLiteral("Zeker?"));
    screen.settle();
    EXPECT_NE(topRoute(screen), below);
    EXPECT_TRUE(below->isVisible());
  }
}

TEST(SheetFrameSave, WithTwoSheetsOnlyTheUpperOneActs) {
  ScreenHarness screen(ScreenSetup{kDesktopSize});
  screen.study(oneProgram());
  screen.start();
  int deleted = 0;
  Opened lower = openFrame(screen.place(), {.title = QStringLiteral("Onder"), .onDelete = [&] { ++deleted; }});
  screen.settle();
  Opened upper = openFrame(lower.frame, {.title = QStringLiteral("Boven"), .onDelete = [] {}});
  screen.settle();
  // A static call without a frame: it finds the uppermost sheet by itself, and returns true when a
  // sheet took the text.
  EXPECT_TRUE(SheetFrame::showError(QStringLiteral("Fout")));
  EXPECT_EQ(upper.frame->error(), QStringLiteral("Fout"));
  EXPECT_EQ(lower.frame->error(), std::nullopt);
  // The tap reaches the lower button although its sheet is hidden, so the count shows that a
  // covered sheet ignores its own buttons.
  tap(lower.frame->deleteButton());
  EXPECT_EQ(deleted, 0);
  SheetFrame::clearError();
  EXPECT_EQ(upper.frame->error(), std::nullopt);

  tap(upper.frame->closeButton());
  screen.settle();
  // The same tap works once the upper sheet has closed: the lower one was held back, not switched
  // off for good.
  tap(lower.frame->deleteButton());
  EXPECT_EQ(deleted, 1);
  tap(lower.frame->closeButton());
  screen.settle();
  // With no sheet open nobody takes the text, and false lets the caller show it elsewhere.
  EXPECT_FALSE(SheetFrame::showError(QStringLiteral("Fout")));
}

// Each language gets its own app, since the language is fixed when the harness is built.
TEST(SheetTexts, FrameAndConfirmSpeakTheAppsLanguage) {
  const struct {
    const char* language;
    const char* save;
    const char* remove;
    const char* close;
    const char* cancel;
  } cases[] = {{"nl", "Bewaar", "Verwijder", "Sluit", "Annuleer"},
               {"en", "Save", "Delete", "Close", "Cancel"},
               {"fr", "Enregistrer", "Supprimer", "Fermer", "Annuler"},
               {"de", "Speichern", "Löschen", "Schließen", "Abbrechen"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ScreenHarness screen(ScreenSetup{kDesktopSize, Brightness::Light, QString::fromUtf8(c.language)});
    screen.study(oneProgram());
    screen.start();
    Opened plain = openFrame(screen.place(), {.title = QStringLiteral("T"), .onSave = [] { return done(); },
                                              .onDelete = [] {}});
    screen.settle();
    EXPECT_EQ(plain.frame->saveButton()->label(), QString::fromUtf8(c.save));
    EXPECT_EQ(plain.frame->deleteButton()->accessibleName(), QString::fromUtf8(c.remove));
    EXPECT_EQ(plain.frame->closeButton()->toolTip(), QString::fromUtf8(c.close));
    // The function is written with its full name because the variable `done` being declared here
    // already hides it. A label given by the caller replaces the translated one.
    Opened done = openFrame(plain.frame, {.title = QStringLiteral("T"), .onSave = [] { return vamsu::app::done(); },
                                          .saveLabel = QStringLiteral("Klaar")});
    screen.settle();
    EXPECT_EQ(done.frame->saveButton()->label(), QStringLiteral("Klaar"));

    // Without a label of its own the question's "yes" speaks of deleting, so a question about
    // something else has to pass one, as further on with "Stop".
    Future<bool> outside = confirm(done.frame, QStringLiteral("?"));
    screen.settle();
    Route* dialog = topRoute(screen);
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("confirmNo"))->accessibleName(), QString::fromUtf8(c.cancel));
    EXPECT_EQ(dialog->findChild<QWidget*>(QStringLiteral("confirmYes"))->accessibleName(), QString::fromUtf8(c.remove));
    // A click beside the dialog counts as "no": the future ends with false and does not stay open,
    // so a caller waiting for it always goes on.
    clickAt(screen, QPoint(3, 3));
    screen.settle();
    ASSERT_TRUE(outside.isDone());
    EXPECT_FALSE(outside.value());
    Future<bool> yes = confirm(done.frame, QStringLiteral("?"), QStringLiteral("Stop"));
    screen.settle();
    QWidget* stop = topRoute(screen)->findChild<QWidget*>(QStringLiteral("confirmYes"));
    EXPECT_EQ(stop->accessibleName(), QStringLiteral("Stop"));
    tap(stop);
    screen.settle();
    ASSERT_TRUE(yes.isDone());
    EXPECT_TRUE(yes.value());
  }
}

TEST(TextSheetTest, SelectsSavesTrimmedAndClosesWithNothing) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(oneProgram());
  screen.start();
  Future<std::optional<QString>> named =
      TextSheet::show(screen.place(), {.title = QStringLiteral("Naam"), .initial = QStringLiteral("Oud")});
  screen.settle();
  auto* field = topRoute(screen)->findChild<QLineEdit*>();
  ASSERT_TRUE(field);
  // The old name is selected as the sheet opens, so the first key replaces it. That is why typing
  // "  Nieuw " ends as "Nieuw" and not as "Oud  Nieuw", the spaces around it being trimmed on
  // saving.
  EXPECT_EQ(field->selectedText(), QStringLiteral("Oud"));
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Naam"));
  EXPECT_TRUE(field->hasFocus());
  QTest::keyClicks(field, QStringLiteral("  Nieuw "));
  // Return in the field saves, so no button is pressed here.
  QTest::keyClick(field, Qt::Key_Return);
  screen.settle();
  ASSERT_TRUE(named.isDone());
  EXPECT_EQ(named.value(), QStringLiteral("Nieuw"));

  Future<std::optional<QString>> closed = TextSheet::show(screen.place(), {.title = QStringLiteral("Naam")});
  screen.settle();
  tap(topRoute(screen)->findChild<SheetFrame*>()->closeButton());
  screen.settle();
  ASSERT_TRUE(closed.isDone());
  // Closing without saving gives no text at all, so the caller can leave the old name as it was.
  EXPECT_EQ(closed.value(), std::nullopt);
}

}  // namespace
}  // namespace vamsu::app
