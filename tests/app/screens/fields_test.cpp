/*
 * Runs form fields, course and sheet navigation, host facts, the support line, the update card and
 * a whole item sheet, for the most part inside a ScreenHarness with a live store. The screen tests
 * share one order: pick a size, hand over the study tables, start the screen, then mount widgets
 * under screen.place() and tap or type. Results come back through callbacks that fill local
 * variables, through text and colours on the widgets, or through the stored study file. Some
 * helpers reach process-wide state (the device caller, the store opener, the clipboard, the lock
 * platform), so those tests set it up themselves and several put it back at the end.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStyleHints>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <any>

#include "app/core/AppDevice.h"
#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/LocalBackend.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/fields/PickFields.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/SnackBar.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/sheets/SheetForm.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/support/SupportLine.h"
#include "app/ui/support/UpdateCard.h"
#include "app/ui/theme/AppTheme.h"
#include "tests/support/FakeFiles.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::kDesktopSize;
using testing::kPhoneSize;
using testing::ScreenHarness;
using testing::ScreenSetup;

// The tests lean on these exact rows: c2 is the preselected course, the labels are compared in
// sort order, and colour 12 is checked against the palette. Each call builds a new value, so a
// test may append rows to its copy without touching another test.
Json study() {
  return Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
              {"courses",
               {Json{{"id", "c1"}, {"name", "Wiskunde"}, {"sort", 1}, {"color", 12}},
                Json{{"id", "c2"}, {"name", "Biologie"}, {"sort", 2}, {"color", 3}}}}};
}

// A page on screen to put widgets on; what hides itself stays hidden.
QWidget* holder(ScreenHarness& screen) {
  // The page gets a layout here because put() adds its widget through page->layout() and would
  // dereference null without one.
  auto* page = new QWidget(screen.place());
  new QVBoxLayout(page);
  return screen.mount(page);
}

// Hands back the pointer it was given with its own type, so a test can build, place and keep a
// widget in one expression. Adding it to the layout makes the page its parent, so the page deletes
// it.
template <typename W>
W* put(QWidget* page, W* widget) {
  page->layout()->addWidget(widget);
  testing::spin();
  return widget;
}

// A tap on the element's pressable part, as the kit's tests tap.
void tap(QWidget* widget) {
  // ASSERT_TRUE returns from tap() only. The calling test records the failure and carries on with
  // its next line, so a tap on a missing widget does not end the test by itself.
  ASSERT_TRUE(widget);
  // The target is looked for in order: the widget itself if it is a Pressable, then a Pressable
  // found below it, and at last the plain widget. The click lands in the middle of whichever was
  // found, in that widget's own coordinates.
  QWidget* press = qobject_cast<Pressable*>(widget);
  if (!press) press = widget->findChild<Pressable*>();
  if (!press) press = widget;
  QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
}

TEST(FormFields, ChoiceReportsNothingOnlyWhenNoneIsAllowed) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(study());
  screen.start();
  // Both choices write to this one list, so the order of the taps below decides the index: loose
  // low, strict low, strict high.
  std::vector<std::optional<QVariant>> told;
  const std::vector<Choice::Option> options{{QStringLiteral("low"), QStringLiteral("Laag")},
                                            {QStringLiteral("high"), QStringLiteral("Hoog")}};
  auto report = [&](const std::optional<QVariant>& v) { told.push_back(v); };
  // With allowNone a tap on the chosen chip reports nullopt. Without it the same tap reports the
  // chosen value again, so the callback still runs: three taps give nullopt, low, high.
  auto* loose = new Choice(options, QVariant(QStringLiteral("low")), report, {.allowNone = true}, screen.place());
  auto* strict = new Choice(options, QVariant(QStringLiteral("low")), report, {}, screen.place());
  screen.mount(loose);
  screen.mount(strict);
  tap(loose->chip(QStringLiteral("low")));
  tap(strict->chip(QStringLiteral("low")));
  tap(strict->chip(QStringLiteral("high")));
  // This has to be fatal, because the next lines index told[0] to told[2].
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0], std::nullopt);
  EXPECT_EQ(told[1], QVariant(QStringLiteral("low")));
  EXPECT_EQ(told[2], QVariant(QStringLiteral("high")));
  // The selected chip is filled with `button`, the other with `track`.
  const QImage picture = strict->grab().toImage();
  const AppColors& c = ThemeX::c(strict);
  // The chip's corner is used as a place in the picture of the whole choice, and the offset moves
  // 6 across and 14 down into the chip's fill.
  const QPoint low = strict->chip(QStringLiteral("low"))->geometry().topLeft() + QPoint(6, 14);
  const QPoint high = strict->chip(QStringLiteral("high"))->geometry().topLeft() + QPoint(6, 14);
  // grab() gives device pixels while geometry is in logical ones, so points are scaled before
  // reading. At a ratio of 2 the offset (6, 14) becomes (12, 28).
  const qreal ratio = picture.devicePixelRatio();
  // The last tap was on high, yet low still has the selected fill. A tap reports the wish and does
  // not move the selection by itself.
  EXPECT_EQ(picture.pixelColor(low * ratio), c.button);
  EXPECT_EQ(picture.pixelColor(high * ratio), c.track);
}

TEST(FormFields, CourseChoiceFollowsTheStoresCourses) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(study());
  screen.start();
  // Starts at a value no course has, so the nullopt expected after the tap can only come from the
  // callback.
  std::optional<QString> picked = QStringLiteral("x");
  auto* choice = screen.mount(new CourseChoice(QStringLiteral("c2"), [&](const auto& id) { picked = id; }, screen.place()));
  ASSERT_EQ(choice->options().size(), 2u);
  EXPECT_EQ(choice->options()[0].label, QStringLiteral("Wiskunde"));
  // Colour 12 is the course palette's third colour.
  EXPECT_EQ(choice->options()[0].dot(AppColors::light()), AppColors::light().course(2));
  // Tapping the course already chosen reports nullopt, so a course choice can be emptied without
  // asking for that in its arguments.
  tap(choice->chip(QStringLiteral("c2")));
  EXPECT_EQ(picked, std::nullopt);
  // The whole set of tables is sent again with one more course. The same mounted widget must then
  // list three options, which shows that it follows the store and does not keep the list it was
  // built with.
  Json more = study();
  more["courses"].push_back(Json{{"id", "c3"}, {"name", "Scheikunde"}, {"sort", 3}});
  screen.changeElsewhere(more);
  ASSERT_EQ(choice->options().size(), 3u);
  EXPECT_EQ(choice->options()[2].label, QStringLiteral("Scheikunde"));
  // Still selected although the tap above reported nullopt: the callback only filled picked, and
  // nobody gave the widget a new value.
  EXPECT_TRUE(choice->selected(QStringLiteral("c2")));
}

TEST(FormFields, PickBoxesShowValuesPlaceholdersAndClearControls) {
  ScreenHarness screen(ScreenSetup{kDesktopSize});
  screen.study(study());
  screen.start();
  // The -1 is no time of day, so a clear that reported nothing would leave it standing and fail
  // the check.
  std::optional<int> time = -1;
  // Times are minutes since midnight: 540 / 60 = 9, shown as 9:00 with no leading zero on the
  // hour.
  auto* clock = screen.mount(new TimeField(540, [&](const auto& m) { time = m; }, QStringLiteral("Begin"), screen.place()));
  EXPECT_EQ(clock->pickBox()->text(), QStringLiteral("9:00"));
  tap(clock->pickBox()->clearButton());
  EXPECT_EQ(time, std::nullopt);
  // Zero is midnight, a real value and not the empty one. It must show 0:00 and keep its clear
  // button, so code that treats 0 as "no time" would break here.
  clock->setValue(0);
  EXPECT_EQ(clock->pickBox()->text(), QStringLiteral("0:00"));
  EXPECT_TRUE(clock->pickBox()->clearButton());

  // Without a date the label text doubles as the placeholder, drawn in the soft text colour, and
  // there is nothing to clear even though clearing is allowed by the fourth argument.
  auto* empty = screen.mount(new DateField(std::nullopt, {}, QStringLiteral("Datum"), true, screen.place()));
  EXPECT_EQ(empty->pickBox()->text(), QStringLiteral("Datum"));
  EXPECT_EQ(empty->pickBox()->label()->style().color, ThemeX::c(empty).textSoft);
  EXPECT_EQ(empty->pickBox()->clearButton(), nullptr);
  // The fourth argument is false here, so the clear button is missing although there is a date. 13
  // June 2024 is a Thursday, hence the Dutch "do".
  auto* fixed = screen.mount(new DateField(QDate(2024, 6, 13), {}, QStringLiteral("Datum"), false, screen.place()));
  EXPECT_EQ(fixed->pickBox()->text(), QStringLiteral("do 13 jun"));
  EXPECT_EQ(fixed->pickBox()->clearButton(), nullptr);

  // The time picker starts at 9:00 without a value and gives minutes.
  std::optional<int> picked;
  auto* none = screen.mount(new TimeField(std::nullopt, [&](const auto& m) { picked = m; }, QStringLiteral("Eind"), screen.place()));
  tap(none->pickBox()->box());
  screen.settle();
  // The picker opens as a route on the root navigator, not as a child of the field, so its editor
  // is looked up under the top route.
  auto* edit = RootNavigator::find(screen.place())->top()->findChild<QTimeEdit*>();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->time(), QTime(9, 0));
  // 14:05 would be 14 * 60 + 5 = 845 minutes. The edit is left with Escape, and picked is expected
  // to stay empty.
  edit->setTime(QTime(14, 5));
  QTest::keyClick(edit, Qt::Key_Escape);
  screen.settle();
  EXPECT_EQ(picked, std::nullopt);
}

// current() is static and shared by the whole process, so the test checks that it is empty both
// before the first page and after the last one is gone.
TEST(Navigation, TheCourseInViewIsTheNewestPage) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(study());
  screen.start();
  EXPECT_EQ(CourseInView::current(), std::nullopt);
  auto* first = new CourseInView(QStringLiteral("c1"), nullptr, screen.place());
  auto* second = new CourseInView(QStringLiteral("c2"), nullptr, screen.place());
  EXPECT_EQ(CourseInView::current(), QStringLiteral("c2"));
  // Removing the newest page uncovers the one below it, so the older page must stay remembered
  // while it is covered.
  delete second;
  EXPECT_EQ(CourseInView::current(), QStringLiteral("c1"));
  delete first;
  EXPECT_EQ(CourseInView::current(), std::nullopt);
}

TEST(Navigation, EachItemOpensItsSheet) {
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  Json tables = study();
  tables["grade_items"] = Json::array();
  screen.study(tables);
  screen.start();
  const StudyFigures& store = screen.store().figures();
  // Three grade items that differ only in what decides the sheet: one with a date and no grade,
  // one with neither, and one with a grade and no date.
  GradeItem past;
  past.courseId = QStringLiteral("c1");
  past.kind = QStringLiteral("assignment");
  past.date = QDate(2024, 6, 1);
  GradeItem undated;
  undated.courseId = QStringLiteral("c1");
  // Copied from undated, so the grade is the only difference between the Date case and the
  // Assessment case.
  GradeItem graded = undated;
  graded.grade = 7;
  // The type held by the StudyItem counts before its contents: the same graded item gives
  // Registration when wrapped in one and Assessment when passed bare.
  const struct {
    StudyItem item;
    ItemSheet sheet;
  } cases[] = {{Registration{graded}, ItemSheet::Registration},
               {AgendaEvent{}, ItemSheet::Event},
               {Task{}, ItemSheet::TaskView},
               {past, ItemSheet::Result},
               {undated, ItemSheet::Date},
               {graded, ItemSheet::Assessment},
               {Course{}, ItemSheet::None},
               {Doc{}, ItemSheet::None}};
  // A failure prints the index of the alternative held by the item, which tells the types apart
  // but not the three grade items.
  for (const auto& c : cases) EXPECT_EQ(itemSheetFor(c.item, store), c.sheet) << c.item.index();
  // A row that has no sheet opens nothing.
  openItem(screen.place(), Course{});
  openItem(screen.place(), Doc{});
  // The navigator itself is still missing, so neither call got as far as opening a route.
  EXPECT_EQ(RootNavigator::find(screen.place()), nullptr);
}

// Stands in for the host side of AppDevice while it lives. It answers at once, or with later set
// it keeps the callbacks in waiting until the test calls them, which lets a test look at the time
// before the answer.
struct FakeHost {
  Json answer = Json{{"versie", "1.2"}, {"build", "34"}, {"os", "Debian 12"}};
  int asked = 0;
  std::vector<std::function<void(const Json&)>> waiting;
  bool later = false;
  FakeHost() {
    // The caller is static and captures this, so the fake must outlive whatever may ask. Declaring
    // it before the screen in a test does that, since locals are destroyed in reverse order.
    AppDevice::setCaller([this](const std::string& method, std::function<void(const Json&)> done) {
      EXPECT_EQ(method, "info");
      ++asked;
      if (later) {
        waiting.push_back(done);
      } else {
        done(answer);
      }
    });
  }
  // Takes the lambda out again, which would otherwise point at a destroyed object in the next
  // test.
  ~FakeHost() { AppDevice::setCaller({}); }
};

TEST(AppDeviceTest, AnEmptyVersionAsksAgainAndASuccessNever) {
  FakeHost host;
  // An answer with an empty version counts as no facts and is not kept, so the second call asks
  // again. The third is served from the kept facts, which makes two questions for three calls.
  host.answer["versie"] = "";
  EXPECT_EQ(AppDevice::info().value(), std::nullopt);
  host.answer["versie"] = "1.2";
  EXPECT_EQ(AppDevice::info().value(), (DeviceFacts{"1.2", "34", "Debian 12"}));
  EXPECT_EQ(AppDevice::info().value(), (DeviceFacts{"1.2", "34", "Debian 12"}));
  EXPECT_EQ(host.asked, 2);
  // Dutch and an empty language both give the bare root, while another language adds its own
  // folder before the fragment: root + "de/#winkel". The joins work because the root ends in a
  // slash.
  EXPECT_EQ(siteUrl(QStringLiteral("#vragen"), QStringLiteral("nl")), siteRoot() + QStringLiteral("#vragen"));
  EXPECT_EQ(siteUrl(QStringLiteral("#vragen"), QString()), siteRoot() + QStringLiteral("#vragen"));
  EXPECT_EQ(siteUrl(QStringLiteral("#winkel"), QStringLiteral("de")), siteRoot() + QStringLiteral("de/#winkel"));
  EXPECT_TRUE(siteRoot().endsWith(QLatin1Char('/')));
}

TEST(SupportLineTest, ShowsAfterTheAnswerAndAHeldPressCopiesTheSummary) {
  FakeHost host;
  // Set before the line is built, since the line asks for the facts on its own and one callback
  // must already be waiting below.
  host.later = true;
  ScreenHarness screen(ScreenSetup{kPhoneSize});
  screen.study(study());
  screen.start();
  QWidget* page = holder(screen);
  auto* line = put(page, new SupportLine(page));
  EXPECT_FALSE(line->isVisible());
  // isVisible() counts as 0 or 1 here, so a hidden line gives 0 whatever height it holds.
  EXPECT_EQ(line->height() * line->isVisible(), 0);
  ASSERT_EQ(host.waiting.size(), 1u);
  host.waiting[0](host.answer);
  screen.settle();
  EXPECT_TRUE(line->isVisible());
  EXPECT_EQ(line->label()->text(), QStringLiteral("TIRLU 1.2 (34) · Debian 12"));
  EXPECT_EQ(line->objectName(), QStringLiteral("support-regel"));
  EXPECT_EQ(line->accessibleDescription(), QStringLiteral("Gegevens voor de klantenservice kopiëren"));

  // The clipboard outlives the test, so it is emptied first. Text found after the press must then
  // come from this press.
  QApplication::clipboard()->clear();
  // The hold time comes from the style hints instead of a fixed number. One millisecond short of
  // it must copy nothing, and the next one completes the hold.
  const int hold = QGuiApplication::styleHints()->mousePressAndHoldInterval();
  QTest::mousePress(line, Qt::LeftButton);
  screen.advance(std::chrono::milliseconds(hold - 1));
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());
  screen.advance(1ms);
  QTest::mouseRelease(line, Qt::LeftButton);
  // The copied summary ends with the language, which the visible label leaves out.
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("TIRLU 1.2 (34) · Debian 12 · nl"));

  // A later line shows the kept facts at once, asking nothing.
  auto* again = put(page, new SupportLine(page));
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(host.asked, 1);
}

TEST(SupportLineTest, TheSummaryNamesTheLockWhileItIsInUse) {
  ScreenHarness screen(ScreenSetup{kPhoneSize, Brightness::Light, QStringLiteral("en")});
  screen.study(study());
  screen.start();
  screen.store().lockBridge().setZuvezi(ZuveziState::fromMap(Json{{"nfc", true},
                                                     {"mac", true},
                                                     {"camera", true},
                                                     {"tikpunten", 2},
                                                     {"zonderTikpunt", true},
                                                     {"uittikkenMetTikpunt", true}}));
  const QString summary = supportSummary(DeviceFacts{"1.2", "34", "Debian 12"}, screen.store().focus(),
                                         screen.store().lockBridge(), screen.store().lengths());
  // Each fact has its own line, with the app and device first. Comparing the split list also
  // catches an extra or missing line, not just a wrong one.
  EXPECT_EQ(summary.split(QLatin1Char('\n')),
            (QStringList{QStringLiteral("TIRLU 1.2 (34) · Debian 12 · en"), QStringLiteral("Touchpoints: 2"),
                         QStringLiteral("Focus: Off"),
                         QStringLiteral("Touch in & out: ") + QStringLiteral("Touch out"),
                         QStringLiteral("Without a touchpoint: Touch in only")}));
  // The reset is static and not tied to this screen. The checks above are EXPECTs, so it also runs
  // after a mismatch.
  ZuveziState::resetPlatform();
}

// Update state that a test can steer by hand. Writing to found or dismissed tells nobody, so a
// test that does so must emit changed() itself, while dismiss() does both.
class FakeUpdate : public UpdateView {
 public:
  bool found = true;
  bool dismissed = false;
  bool storeFound() const override { return found; }
  bool visible(bool inFocus) const override { return !inFocus && !dismissed; }
  QString page() const override { return QStringLiteral("https://tirlu.app/mac/"); }
  void dismiss() override {
    // Set before the signal, so a listener that asks visible() from its handler already gets
    // false.
    dismissed = true;
    emit changed();
  }
};

TEST(UpdateCardTest, OpensTheStorePageAndGoesWhenDismissed) {
  ScreenHarness screen(ScreenSetup{kDesktopSize});
  screen.study(study());
  screen.start();
  FakeUpdate check;
  // visible() is already true at this point, so the card stays hidden only because no store was
  // found.
  check.found = false;
  QString opened;
  // openStore() gives access to a shared function. The old one is kept, because the replacement
  // captures the local opened by reference and must not stay behind after the test.
  const auto browser = UpdateCard::openStore();
  UpdateCard::openStore() = [&](const QString& url) { opened = url; };
  QWidget* page = holder(screen);
  auto* card = put(page, new UpdateCard(check, page));
  EXPECT_FALSE(card->isVisible());
  check.found = true;
  emit check.changed();
  EXPECT_TRUE(card->isVisible());
  tap(card->findChild<QWidget*>(QStringLiteral("update-bijwerken")));
  EXPECT_EQ(opened, check.page());
  tap(card->findChild<QWidget*>(QStringLiteral("update-weg")));
  EXPECT_FALSE(card->isVisible());
  UpdateCard::openStore() = browser;
}

// A small task sheet made of the frame and the fields, the way the item
// sheets are: its save writes through the store and closes only on success.
class TryTaskSheet : public QWidget {
 public:
  explicit TryTaskSheet(QWidget* parent) : QWidget(parent) {
    // The submit handler uses frame, which is assigned further down. That works because it
    // captures this and reads frame only when Enter is pressed.
    title = sheetText(QStringLiteral("Titel"), QString(), {.autofocus = true, .onSubmit = [this] {
                                                             frame->saveFromControl();
                                                           }},
                      this);
    auto* course = new CourseChoice(std::nullopt, [this](const auto& id) { courseId = id; }, this);
    auto* due = new DateField(std::nullopt, {}, QStringLiteral("Deadline"), true, this);
    auto* toggle = new Toggle(QStringLiteral("Belangrijk"), false, {}, this);
    frame = new SheetFrame({.title = QStringLiteral("Taak"),
                            .children = {title, new Labeled(QStringLiteral("Vak"), course, this), due, toggle},
                            .onSave = [this] { return save(); }},
                           this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
  }

  Future<Done> save() {
    // The write may finish after the sheet is gone. The QPointer turns null in that case, so the
    // continuation skips the pop instead of using a deleted widget.
    QPointer<TryTaskSheet> self(this);
    return StoreScope::read(this)
        .add("tasks", Json{{"title", fieldText(title).trimmed().toStdString()}})
        .then([self](bool ok) {
          // Popping with a value completes the future that showSheet() returned. After a failed
          // write nothing is popped, so the sheet stays open with its text.
          if (ok && self) Route::of(self)->pop(std::any(true));
          return Done{};
        });
  }

  QWidget* title;
  SheetFrame* frame;
  std::optional<QString> courseId;
};

class SheetEndToEnd : public ::testing::TestWithParam<QSize> {};

TEST_P(SheetEndToEnd, TypedAndSavedWithEnterTheRowIsInTheStudyFile) {
  ScreenHarness screen(ScreenSetup{GetParam()});
  screen.study(study());
  screen.start();
  TryTaskSheet* sheet = nullptr;
  // The builder stores the new sheet on its way out, since showSheet() returns only the future.
  // The pointer is for use while the sheet is open, so after closing the test looks at the file
  // alone.
  Future<std::any> closed = showSheet(screen.place(), [&](QWidget* parent) { return sheet = new TryTaskSheet(parent); });
  screen.settle();
  QTest::keyClicks(sheet->title, QStringLiteral("Hoofdstuk 3 lezen"));
  // Enter runs the full path: the field's onSubmit, the frame's saveFromControl(), then save(),
  // the store's write and the pop.
  QTest::keyClick(sheet->title, Qt::Key_Return);
  screen.settle();
  ASSERT_TRUE(closed.isDone());
  const Json tasks = screen.folder.stored()["tasks"];
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0]["title"], "Hoofdstuk 3 lezen");
}

TEST_P(SheetEndToEnd, AFailedWriteShowsInTheSheetAndKeepsTheTyping) {
  ScreenHarness screen(ScreenSetup{GetParam()});
  screen.study(study());
  testing::FailingFileSystem failing;
  // The file system is swapped before start(), so the store works on the failing one from the
  // beginning.
  screen.folder.services.files = &failing;
  screen.start();
  // Switched on only after the start, so opening the study is not disturbed. Just the "write"
  // operation fails.
  failing.failWhen = [](const std::string& operation, const QString&) { return operation == "write"; };
  TryTaskSheet* sheet = nullptr;
  Future<std::any> closed = showSheet(screen.place(), [&](QWidget* parent) { return sheet = new TryTaskSheet(parent); });
  screen.settle();
  QTest::keyClicks(sheet->title, QStringLiteral("Lezen"));
  QTest::keyClick(sheet->title, Qt::Key_Return);
  screen.settle();
  EXPECT_FALSE(closed.isDone());
  ASSERT_TRUE(sheet->frame->error());
  EXPECT_FALSE(sheet->frame->error()->isEmpty());
  EXPECT_TRUE(sheet->frame->errorLine()->isVisible());
  EXPECT_EQ(fieldText(sheet->title), QStringLiteral("Lezen"));
  // The failure is told in one place: the sheet shows it, and neither a snack bar nor the store's
  // own error repeats it.
  EXPECT_EQ(screen.root().snackBars().current(), nullptr);
  EXPECT_FALSE(screen.store().error());
}

// The names replace the plain indexes in the test output. GoogleTest accepts only letters, digits
// and underscores in them.
INSTANTIATE_TEST_SUITE_P(Sizes, SheetEndToEnd, ::testing::Values(kDesktopSize, kPhoneSize),
                         [](const auto& info) { return info.param == kDesktopSize ? "desktop" : "phone"; });

}  // namespace
}  // namespace vamsu::app
