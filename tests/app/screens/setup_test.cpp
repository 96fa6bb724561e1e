/*
 * Takes the first-run setup from the sync question through the touchpoint question to the focus
 * form, and checks what ends up in the study folder. Helpers find elements by object name, click
 * them and read the stored rows, so the checks cover what was written and not just what is shown.
 * SetupTest clears the static state that touches and the shop opener leave behind; SyncTest adds a
 * cloud folder on disk with a host that can be told to fail. Environment variables choose the
 * start sheet and have to be set before the screen starts. Time moves by screen.advance, which is
 * also what lets delayed reloads and repeated cloud questions happen.
 */
#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "app/data/setup/SetupTexts.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/data/study/CloudStudy.h"
#include "app/data/study/FileStorage.h"
#include "app/data/AppError.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/root/Home.h"
#include "app/ui/root/VamsuApp.h"
#include "app/ui/screens/setup/SetupScreen.h"
#include "app/ui/screens/setup/SetupStage.h"
#include "platform/paths/AppPaths.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScreenHarness.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::ScreenHarness;
using testing::ScreenSetup;
using testing::ScopedEnv;

// Reads what the folder holds, not the store's memory. A table that was never written counts as
// empty, so callers can take its size without a check.
Json rowsOf(const ScreenHarness& screen, const char* table) {
  const Json tables = screen.folder.stored();
  return tables.contains(table) ? tables[table] : Json::array();
}

// Null as soon as another page has taken the setup's place, so a test must know the setup is still
// there before it calls anything on the result.
SetupScreen* setupOf(const ScreenHarness& screen) { return qobject_cast<SetupScreen*>(screen.place()); }

template <typename W = QWidget>
W* find(const ScreenHarness& screen, const char* key) {
  // Null when no element of type W has this name; a wrong type gives null as well as a wrong name.
  return screen.root().findChild<W*>(QString::fromUtf8(key));
}

// A real click in the middle of an element (a kit button takes it on its
// pressable).
void click(QWidget* element) {
  // A missing element fails the test here, but the assertion returns from this helper alone and
  // the caller goes on.
  ASSERT_NE(element, nullptr);
  if (auto* button = qobject_cast<PrimaryButton*>(element)) element = button->pressable();
  QTest::mouseClick(element, Qt::LeftButton, {}, element->rect().center());
}

void clickKey(ScreenHarness& screen, const char* key) {
  click(find(screen, key));
  screen.settle();
}

// The stored values of a row that the setup decides.
Json picked(const Json& row, std::initializer_list<const char*> keys) {
  Json out = Json::object();
  for (const char* key : keys) {
    // A key the row lacks stays out of the result, so comparing with the expected object fails
    // instead of matching a null.
    if (row.contains(key)) out[key] = row[key];
  }
  return out;
}

// Keeps the stored order, which the tests compare as well as the names.
std::vector<std::string> courseNames(const ScreenHarness& screen) {
  std::vector<std::string> names;
  for (const Json& row : rowsOf(screen, "courses")) names.push_back(row["name"].get<std::string>());
  return names;
}

class SetupTest : public ::testing::Test {
 protected:
  // Taken touches are remembered statically, so one test's touch could otherwise be refused in the
  // next.
  void SetUp() override { TikMoment::resetTaken(); }
  // The opener is static too, and a test may give it a lambda that refers to its own locals; it
  // must be gone before another test could call it.
  void TearDown() override { SetupScreen::setShopOpener({}); }
};

TEST_F(SetupTest, AFirstRunDeclinesSyncAndBeginsWithTheDefaultActivity) {
  ScreenHarness screen;
  screen.start();
  ASSERT_NE(setupOf(screen), nullptr);
  EXPECT_EQ(setupOf(screen)->step(), SetupScreen::Step::Sync);
  EXPECT_EQ(find<PrimaryButton>(screen, "sync-nee")->label(), QStringLiteral("Nee, alleen op deze computer"));
  // The question and its explanation take the lines they need.
  for (const char* key : {"setup-titel", "setup-uitleg"}) {
    auto* label = find<KitLabel>(screen, key);
    ASSERT_NE(label, nullptr);
    // More than one line shows that the text wraps, and the height check that no wrapped line is
    // cut off.
    EXPECT_GT(label->shownLines().size(), 1) << key;
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << key;
  }

  clickKey(screen, "sync-nee");
  // Under the test marker the touchpoint question waits for its own start
  // sheet: the focus form follows.
  ASSERT_EQ(setupOf(screen)->step(), SetupScreen::Step::Focus);
  EXPECT_NE(find(screen, "bezigheid-Werk"), nullptr);

  // Nothing has been chosen, so the setup has to fall back on its default activity.
  clickKey(screen, "begin");
  // Gives the store's delayed reload its time on the fake clock; the shell is checked after that.
  screen.advance(AppStore::kReloadDelay);

  const Json programs = rowsOf(screen, "programs");
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(picked(programs[0], {"name", "years", "kind", "trees", "general_moved"}),
            (Json{{"name", "Focus"}, {"years", 1}, {"kind", "focus"}, {"trees", true}, {"general_moved", true}}));
  const Json courses = rowsOf(screen, "courses");
  ASSERT_EQ(courses.size(), 1u);
  EXPECT_EQ(picked(courses[0], {"name", "color", "sort", "status"}),
            (Json{{"name", "Focus"}, {"color", 0}, {"sort", 10}, {"status", "busy"}}));
  // The ids are made during the run, so the link is checked by comparing the two rows and not
  // against a fixed value.
  EXPECT_EQ(courses[0]["program_id"], programs[0]["id"]);
  ASSERT_NE(screen.place(), nullptr);
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("shellPlace"));
}

TEST_F(SetupTest, ChosenChipsAndATypedActivityBecomeActivitiesInTheOrderChosen) {
  ScreenHarness screen;
  screen.start();
  clickKey(screen, "sync-nee");
  // Lezen is chosen before Werk, and the result has to keep that order.
  clickKey(screen, "bezigheid-Lezen");
  clickKey(screen, "bezigheid-Werk");
  clickKey(screen, "bezigheid-Studie");
  clickKey(screen, "bezigheid-Studie");  // chosen, then not
  auto* own = find<QLineEdit>(screen, "bezigheid-eigen");
  ASSERT_NE(own, nullptr);
  // Return is never pressed: begin itself must take the text from the field, without the spaces
  // around it.
  QTest::keyClicks(own, "  Piano ");
  clickKey(screen, "begin");
  screen.advance(AppStore::kReloadDelay);

  EXPECT_EQ(courseNames(screen), (std::vector<std::string>{"Lezen", "Werk", "Piano"}));
  std::vector<int> sorts;
  for (const Json& row : rowsOf(screen, "courses")) sorts.push_back(row["sort"].get<int>());
  // The sort values go up in tens in the order chosen, so Lezen gets 10, Werk 20 and Piano 30.
  EXPECT_EQ(sorts, (std::vector<int>{10, 20, 30}));
}

TEST_F(SetupTest, OwnActivitiesAreAddedOnceAndBlanksAddNothing) {
  ScreenHarness screen;
  screen.start();
  clickKey(screen, "sync-nee");
  auto* own = find<QLineEdit>(screen, "bezigheid-eigen");
  ASSERT_NE(own, nullptr);
  // Counts Pressables alone, as the text field shares the name prefix and would otherwise be
  // counted as a chip.
  const auto chips = [&] {
    std::vector<QString> keys;
    for (auto* p : screen.root().findChildren<Pressable*>()) {
      if (p->objectName().startsWith(QStringLiteral("bezigheid-"))) keys.push_back(p->objectName());
    }
    return keys.size();
  };
  ASSERT_EQ(chips(), 3u);

  // Blanks: nothing, and the field keeps its text.
  QTest::keyClicks(own, "   ");
  QTest::keyClick(own, Qt::Key_Return);
  screen.settle();
  EXPECT_EQ(own->text(), QStringLiteral("   "));
  EXPECT_EQ(chips(), 3u);
  // The blanks were left standing, so they have to go before the next name is typed.
  own->clear();

  // A chip's own name chooses that chip and adds none.
  QTest::keyClicks(own, "Werk");
  QTest::keyClick(own, Qt::Key_Return);
  screen.settle();
  // A name that was accepted empties the field, unlike the blanks above.
  EXPECT_EQ(own->text(), QString());
  EXPECT_EQ(chips(), 3u);

  // The same own activity twice: one chip, chosen once.
  for (int i = 0; i < 2; ++i) {
    // The field is looked up anew each time, so the test does not depend on it surviving the
    // arrival of a chip.
    QTest::keyClicks(find<QLineEdit>(screen, "bezigheid-eigen"), "Gitaar");
    QTest::keyClick(find<QLineEdit>(screen, "bezigheid-eigen"), Qt::Key_Return);
    screen.settle();
  }
  EXPECT_EQ(chips(), 4u);

  // Typed, not submitted, and equal to a chosen chip: still once.
  QTest::keyClicks(find<QLineEdit>(screen, "bezigheid-eigen"), "Gitaar");
  clickKey(screen, "begin");
  screen.advance(AppStore::kReloadDelay);
  // Gitaar was entered three times and appears once. Werk comes first because typing its name
  // chose it earlier.
  EXPECT_EQ(courseNames(screen), (std::vector<std::string>{"Werk", "Gitaar"}));
}

TEST_F(SetupTest, AProgrammeThatArrivedMeanwhileMakesBeginCreateNothing) {
  ScreenHarness screen;
  screen.start();
  clickKey(screen, "sync-nee");
  ASSERT_EQ(setupOf(screen)->step(), SetupScreen::Step::Focus);
  // Another device writes the study; this one has not looked yet.
  screen.folder.write(Json{{"programs", {Json{{"id", "p1"}, {"name", "Elders"}, {"sort", 1}}}}});

  clickKey(screen, "bezigheid-Werk");
  clickKey(screen, "begin");
  screen.advance(AppStore::kReloadDelay);

  const Json programs = rowsOf(screen, "programs");
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0]["name"], "Elders");
  // The store's own upkeep may give the programme its general activity;
  // the setup adds none of its own.
  const std::vector<std::string> names = courseNames(screen);
  // Looks for Werk alone, because the full list may hold an activity that the store added.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Werk"), 0) << ::testing::PrintToString(names);
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("shellPlace"));
}

TEST_F(SetupTest, TheTouchpointQuestionOffersTheShopAndTryingWithout) {
  ScopedEnv env;
  // Set before the screen starts, as this is what brings up the touchpoint question under the test
  // marker. Being declared before the screen, env also outlives it.
  env.set("VAMSU_BLAD", "tikpunt");
  ScreenHarness screen({testing::kPhoneSize, Brightness::Light, QStringLiteral("en")});
  std::vector<QUrl> opened;
  // Collects the addresses instead of opening a browser.
  SetupScreen::setShopOpener([&](const QUrl& url) { opened.push_back(url); });
  screen.start();
  clickKey(screen, "sync-nee");
  ASSERT_EQ(setupOf(screen)->step(), SetupScreen::Step::Tag);
  EXPECT_EQ(find<PrimaryButton>(screen, "tikpunt-ja")->label(), QStringLiteral("Yes"));

  clickKey(screen, "tikpunt-nee");
  ASSERT_EQ(opened.size(), 1u);
  // The end of the address carries the language the screen was set up with, here en.
  EXPECT_TRUE(opened[0].toString().endsWith(QStringLiteral("/en/#winkel"))) << opened[0].toString().toStdString();
  // Opening the shop is not an answer, so the question has to stay.
  EXPECT_EQ(setupOf(screen)->step(), SetupScreen::Step::Tag);

  // "Yes" probes; under the marker the probe sees nothing and the question stays.
  clickKey(screen, "tikpunt-ja");
  EXPECT_EQ(setupOf(screen)->step(), SetupScreen::Step::Tag);
  // The probe has ended, so the buttons must not be left blocked.
  EXPECT_FALSE(setupOf(screen)->busy());

  clickKey(screen, "tikpunt-later");
  EXPECT_EQ(setupOf(screen)->step(), SetupScreen::Step::Focus);
  // Answered here: the form shows no logo.
  EXPECT_FALSE(setupOf(screen)->stage()->logoShown());
}

TEST_F(SetupTest, AStaleLinkTouchLeavesTheTouchpointQuestionAndAFreshOneAnswersIt) {
  ScopedEnv env;
  // The touch stream is listened to outside the test marker only; a
  // demonstration folder keeps the sync question away.
  env.unset("VAMSU_TEST").set("VAMSU_DATA", "demo");
  ScreenHarness screen;
  screen.start();
  ASSERT_EQ(setupOf(screen)->step(), SetupScreen::Step::Tag);
  const std::int64_t now = screen.folder.time.nowMillis();

  // op is the time of the touch in milliseconds. This one is 61 seconds old, past the limit of 60,
  // so it must not answer a question that appeared later.
  Zuvezi::taps().handle("tik", Json{{"uitkomst", "koppelen"}, {"op", now - 61'000}});
  screen.settle();
  EXPECT_EQ(setupOf(screen)->step(), SetupScreen::Step::Tag);

  // Two seconds old and otherwise the same, so its age alone makes the difference.
  Zuvezi::taps().handle("tik", Json{{"uitkomst", "koppelen"}, {"op", now - 2'000}});
  screen.settle();
  EXPECT_EQ(setupOf(screen)->step(), SetupScreen::Step::Focus);
}

TEST_F(SetupTest, ATouchIsTakenOnceAndOnlyWhileFresh) {
  const std::int64_t now = 1'000'000'000;
  struct Case {
    std::int64_t at;
    bool taken;
  };
  ZuveziTap tap;
  // The limit is inclusive: 60,000 ms old is taken and 60,001 is not. The third case repeats the
  // second one's time and is refused as already taken. A time five seconds ahead is accepted, and
  // so is the last case, though it lies before the one just taken: a touch is known by its time
  // and need not be newer than the previous one.
  for (const Case c : {Case{now - 60'001, false}, Case{now - 60'000, true}, Case{now - 60'000, false},
                       Case{now + 5'000, true}, Case{now - 10, true}}) {
    tap.at = c.at;
    EXPECT_EQ(TikMoment::take(tap, now), c.taken) << c.at - now;
  }
  TikMoment::keepProbe(QStringLiteral("proeftik"));
  EXPECT_EQ(TikMoment::takeProbe(), QStringLiteral("proeftik"));
  // The first call took the probe away, so a second finds nothing.
  EXPECT_EQ(TikMoment::takeProbe(), std::nullopt);
}

// ---- The sync question against a cloud folder on disk ----

// The executable's side of the cloud folder, as it answers on this
// platform: the "Documents" folder inside the cloud folder when that is
// there. Counts the questions; can be told to fail.
class CloudFolderHost final : public CloudHost {
 public:
  // Counts failed questions too, since it goes up before failing is looked at.
  int asked = 0;
  bool failing = false;
  Future<std::optional<QString>> container() override {
    ++asked;
    // A plain runtime_error, so that callers meet a failure that is not an AppError.
    if (failing) return Future<std::optional<QString>>::failedWith(std::runtime_error("bus gone"));
    // The folder is looked up at each question, so a test can create or remove it while the screen
    // is running.
    const QString folder = AppPaths::cloudContainer();
    if (!QFileInfo(folder).isDir()) return Future<std::optional<QString>>::ready(std::nullopt);
    // Does nothing when Documents is already there.
    QDir(folder).mkdir(QStringLiteral("Documents"));
    return Future<std::optional<QString>>::ready(folder + QStringLiteral("/Documents"));
  }
  Future<std::optional<std::string>> readSource() override {
    return Future<std::optional<std::string>>::ready(std::nullopt);
  }
  Future<Done> saveSource(const std::string&) override { return done(); }
};

// The members are public because the lambdas in the case table reach them through a SyncTest&,
// which protected access would not allow from the derived test class.
class SyncTest : public SetupTest {
 public:
  void SetUp() override {
    SetupTest::SetUp();
    // Comes before a test calls start(), so the app meets the temporary data home and the fake
    // services from its first step.
    env.set("XDG_DATA_HOME", home.path().toUtf8());
    screen.folder.services.cloudAllowed = true;
    // The fixture keeps its own pointer to the host, so tests can set failing and read asked while
    // the app uses it.
    screen.folder.services.host = host;
    screen.folder.services.nudge = &nudge;
    screen.folder.services.support = screen.folder.dir.filePath("support");
  }

  // The same folder that CloudFolderHost answers with, so files written here are the ones the app
  // is pointed to.
  QString documents() const { return AppPaths::cloudContainer() + QStringLiteral("/Documents"); }
  void makeCloudFolder() const { QDir().mkpath(documents()); }
  void writeCloudStudy() const {
    testing::writeBytes(documents() + QStringLiteral("/vamsu.json"),
                        testing::studyText(Json{{"programs", {Json{{"id", "p1"}, {"name", "Van de telefoon"}, {"sort", 1}}}},
                                                {"courses", {Json{{"id", "c1"}, {"name", "Wiskunde"}, {"sort", 10}}}}}));
  }
  // Names a device that has a study, without writing the study itself. That is how a test shows a
  // copy that is still on its way.
  void announce(const char* device) const {
    testing::writeBytes(documents() + QStringLiteral("/bron.json"),
                        QByteArray::fromStdString(CloudStudy::sourceText(QString::fromLatin1(device),
                                                                         screen.folder.time.nowMillis())));
  }
  PrimaryButton* yes() const { return find<PrimaryButton>(screen, "sync-ja"); }
  // Empty when the line is missing or hidden, so text left in a hidden line does not count as an
  // error.
  QString error() const {
    auto* line = find<KitLabel>(screen, "sync-fout");
    return line && line->isVisible() ? line->text() : QString();
  }

  QTemporaryDir home;
  ScopedEnv env;
  ScreenHarness screen;
  std::shared_ptr<CloudFolderHost> host = std::make_shared<CloudFolderHost>();
  // Built on the screen's clock, so it has to be declared after screen.
  DownloadNudge nudge{screen.folder.time};
};

TEST_F(SyncTest, ACopyAlreadyThereJoinsAtOnceAndTheAppReplacesTheSetup) {
  makeCloudFolder();
  writeCloudStudy();
  screen.start();
  clickKey(screen, "sync-ja");
  screen.advance(AppStore::kReloadDelay);
  ASSERT_NE(screen.place(), nullptr);
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("shellPlace"));
  EXPECT_TRUE(screen.store().settings().cloudSync());
  // This name exists in the cloud copy alone, so it shows that the study was joined and not made
  // anew.
  EXPECT_EQ(screen.store().programs()->front().name, QStringLiteral("Van de telefoon"));
}

TEST_F(SyncTest, ACopyOnItsWayIsWaitedForAndJoinedSoonAfterItArrives) {
  makeCloudFolder();
  announce("iphone");
  screen.start();
  clickKey(screen, "sync-ja");
  EXPECT_EQ(yes()->label(), QStringLiteral("De cloudmap haalt je bezigheden op…"));
  // While the setup waits, both answers are blocked, so a second click cannot start another.
  EXPECT_FALSE(yes()->isEnabled());
  EXPECT_FALSE(find<PrimaryButton>(screen, "sync-nee")->isEnabled());

  // Taken after the click, so the question asked by the click itself is not counted.
  const int before = host->asked;
  screen.advance(10s);
  // Asked at 3, 6 and 9 s: never more than once in 3 s.
  EXPECT_EQ(host->asked - before, 3);
  ASSERT_NE(setupOf(screen), nullptr);
  writeCloudStudy();
  // Ten seconds have passed and the next question is due at 12; three more reach 13, enough for
  // the new file to be seen.
  screen.advance(3s);
  screen.advance(AppStore::kReloadDelay);
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("shellPlace"));
}

TEST_F(SyncTest, AnswersEndWithTheirTextAndTheQuestionUsableAgain) {
  // arrange prepares the cloud folder or the host, wait is how long the answer may take, and text
  // is worked out at the check, when the case has run.
  struct Case {
    const char* name;
    std::function<void(SyncTest&)> arrange;
    std::chrono::seconds wait;
    std::function<QString()> text;
  };
  const std::vector<Case> cases = {
      {"no cloud folder", [](SyncTest&) {}, 0s, [] { return errors::cloudOff(AppPaths::cloudContainer()); }},
      {"empty cloud folder", [](SyncTest& t) { t.makeCloudFolder(); }, 0s, [] { return setup_texts::nothingThere(); }},
      {"still missing after a minute",
       [](SyncTest& t) {
         t.makeCloudFolder();
         t.announce("iphone");
       },
       61s,
       [] {
         return QStringLiteral("De cloudmap haalt je bezigheden van je iPhone nog op. Dat kan een minuutje duren: "
                               "probeer het zo opnieuw.");
       }},
      // Not an AppError: the question must not stay blocked.
      {"a failure of another kind", [](SyncTest& t) { t.host->failing = true; }, 0s,
       [] { return errors::generic(); }},
  };
  // One start serves all the cases, so each also proves that the question still worked after the
  // previous failure.
  screen.start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Wipes what the previous case left, so each one begins without a cloud folder and with a
    // working host.
    QDir(AppPaths::cloudContainer()).removeRecursively();
    host->failing = false;
    c.arrange(*this);
    clickKey(screen, "sync-ja");
    // Goes second by second, so that a question can plan the next one in between. With a wait of 0
    // s the loop does not run, and the answer must already be there after the click.
    for (auto waited = 0s; waited < c.wait; waited += 1s) screen.advance(1s);
    EXPECT_EQ(error(), c.text());
    EXPECT_FALSE(setupOf(screen)->busy());
    EXPECT_TRUE(yes()->isEnabled());
    EXPECT_EQ(yes()->label(), setup_texts::syncYes());
  }
}

// ---- The stage's layout ----

TEST_F(SetupTest, TheStageFitsItsArtworkAndLogoToTheWindowHeight) {
  struct Case {
    int height;
    int art;
    bool logo;
  };
  // Window heights with the artwork size and the logo expected at each: in the lowest window the
  // logo gives way and the artwork is at its smallest.
  for (const Case c : {Case{500, 72, false}, Case{700, 104, true}, Case{900, 148, true}}) {
    SCOPED_TRACE(c.height);
    ScreenHarness screen(ScreenSetup{QSize(390, c.height)});
    screen.start();
    clickKey(screen, "sync-nee");
    SetupStage* stage = setupOf(screen)->stage();
    ASSERT_NE(stage, nullptr);
    // The size follows from the stage's height, which need not be the window's. Asserting this
    // first tells a wrong stage height from a stage that ignores the rule.
    ASSERT_EQ(SetupStage::artSizeFor(stage->height()), c.art) << "stage height " << stage->height();
    EXPECT_EQ(stage->artSize(), c.art);
    auto* tree = find(screen, "begin-boom");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->height(), c.art);
    // The artwork is decoration: the question's title says it all.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(find(screen, "setup-kunst"))->state().invisible);
    EXPECT_EQ(stage->logoShown(), c.logo);
    // Without trees the ring stands there, 0.72 of the artwork.
    click(find(screen, "begin-bomen"));
    // Waits 50 ms beyond the switch, so the tree has gone and the ring stands at its final size.
    screen.advance(std::chrono::milliseconds(SetupStage::kSwitchMs + 50));
    auto* ring = find(screen, "begin-ring");
    ASSERT_NE(ring, nullptr);
    // For artwork of 148 this is 106.56, so a whole pixel of rounding is allowed.
    EXPECT_NEAR(ring->height(), 0.72 * c.art, 1.0);
    EXPECT_EQ(find(screen, "begin-boom"), nullptr);
  }
}

TEST_F(SetupTest, TheAssistantStepShowsForItsStartSheetAndLaterClosesIt) {
  ScopedEnv env;
  // Chooses the assistant step as the start sheet, so it has to be set before the screen starts.
  env.set("VAMSU_BLAD", "koppel");
  ScreenHarness screen;
  // With a programme already stored, the study is not empty and the first-run questions have no
  // reason to come first.
  screen.study(Json{{"programs", {Json{{"id", "p1"}, {"name", "Focus"}, {"sort", 1}}}}});
  screen.start();
  ASSERT_NE(screen.place(), nullptr);
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("aiLinkStep"));
  EXPECT_EQ(find<KitLabel>(screen, "setup-titel")->text(), QStringLiteral("Koppel je AI"));
  clickKey(screen, "ai-koppel");  // no mailbox client: nothing happens
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("aiLinkStep"));
  // Later closes the step without linking anything and leads to the shell.
  clickKey(screen, "ai-later");
  EXPECT_EQ(screen.place()->objectName(), QStringLiteral("shellPlace"));
}

}  // namespace
}  // namespace vamsu::app
