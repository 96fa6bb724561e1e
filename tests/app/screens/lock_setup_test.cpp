// The lock's set-up screens over a scripted lock channel: the app and
// website pickers, the touching settings, touching without a touchpoint
// and the set-up steps.
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "app/data/focusmodel/Millis.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/screens/lockscreen/AppChoice.h"
#include "app/ui/screens/lockscreen/AppPickers.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/screens/lockscreen/LockRows.h"
#include "app/ui/screens/lockscreen/TikkenSheet.h"
#include "app/ui/screens/lockscreen/TouchWithout.h"
#include "app/ui/screens/lockscreen/ZuveziSteps.h"
#include "app/ui/screens/shell/SettingsSheet.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"
#include "tests/app/screens/FocusFakes.h"
#include "platform/channels/ChannelNames.h"
#include "tests/support/ScopedEnv.h"

namespace vamsu::testing {
namespace {

using namespace std::chrono_literals;
using app::AppTapMode;
using app::LockAnswer;

// ------------------------------------------------------------ pure values

TEST(LockValues, SiteDomainTakesTheBareHostOrNothing) {
  EXPECT_EQ(app::MacSitesSheet::domain("HTTPS://WWW.Example.ORG:8080/a"), QString("example.org"));
  EXPECT_EQ(app::MacSitesSheet::domain("  nos.nl  "), QString("nos.nl"));
  EXPECT_EQ(app::MacSitesSheet::domain("sub.domain-x.co.uk/path?q"), QString("sub.domain-x.co.uk"));
  // Each of these fails for its own reason: no dot, an empty label, a user part, a letter outside
  // ASCII, a space inside, nothing at all. "x.com?q=1" is refused because its query follows the
  // host directly, while the "?q" of the accepted case above comes after a slash.
  for (const char* bad : {"hello", "a..b.nl", "user@x.com", "x.com?q=1", "bücher.de", "two words.nl", "", ".nl"}) {
    EXPECT_EQ(app::MacSitesSheet::domain(QString::fromUtf8(bad)), std::nullopt) << bad;
  }
}

// A count of zero drops out together with its separator, so 2, 0, 1 reads "2 apps · 1 website" and
// three zeros give an empty text. Singular and plural are chosen per part: in German 1, 1, 2 gives
// "Kategorie" but "Websites".
TEST(LockValues, CountsFollowEachLanguagesPlural) {
  const struct {
    const char* lang;
    int apps, categories, sites;
    const char* text;
  } cases[] = {
      {"nl", 2, 0, 1, "2 apps · 1 website"},  {"en", 2, 0, 1, "2 apps · 1 website"},
      {"nl", 1, 3, 0, "1 app · 3 categorieën"}, {"de", 1, 1, 2, "1 App · 1 Kategorie · 2 Websites"},
      {"fr", 1, 0, 2, "1 appli · 2 sites web"}, {"nl", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    app::useAppLocale(c.lang);
    EXPECT_EQ(app::zuveziCounts(c.apps, c.categories, c.sites), QString::fromUtf8(c.text)) << c.lang;
  }
  // The language is shared by the whole process, and the tests below compare with Dutch texts, so
  // each test that changes it puts "nl" back.
  app::useAppLocale("nl");
}

TEST(LockValues, FivePresetGroupsOfTheirSizesWithoutOverlap) {
  const auto groups = app::siteGroups();
  // This has to stop the test on failure, since the loop below indexes groups 0 to 4 without
  // checking the size again.
  ASSERT_EQ(groups.size(), 5u);
  const int sizes[] = {10, 7, 10, 7, 6};
  std::set<QString> all;
  for (int g = 0; g < 5; ++g) {
    EXPECT_EQ(groups[g].sites.size(), sizes[g]) << g;
    for (const QString& site : groups[g].sites) {
      EXPECT_EQ(app::siteDomain(site), site) << "a bare lower-case host: " << site.toStdString();
      // insert().second is false when the site was already in the set, so a site listed twice
      // within one group fails here as well as one shared by two groups.
      EXPECT_TRUE(all.insert(site).second) << "in two groups: " << site.toStdString();
    }
  }
  // Group 3 holds the news sites. The website picker test below relies on this same index and on
  // nos.nl being in it.
  for (const QString& site : groups[3].sites) {
    EXPECT_TRUE(site.endsWith(".nl") || site.endsWith(".be")) << site.toStdString();
  }
}

// ------------------------------------------------------------ the fixture

Json macState(Json extra = Json::object()) {
  // The starting point is a lock with nothing left to arrange: permission given, a touchpoint
  // known, the steps seen, but no apps or websites chosen. A test names only what differs from
  // that.
  Json state{{"mac", true},        {"nfc", true},           {"camera", true},
             {"toestemming", "ja"}, {"apparaat", true},       {"slotKan", true},
             {"slotKanZonder", true}, {"stappen", true},      {"apps", 0},
             {"sites", 0}};
  // Keys are replaced or added at the top level and not merged deeper: a "plan" given by a test is
  // the whole plan. A reply built from this also falls back to the base for what it leaves out, so
  // a test without a touchpoint has to repeat "apparaat": false in each reply.
  for (auto& [key, value] : extra.items()) state[key] = value;
  return state;
}

// Runs the real screens in a harness while the lock is played by a fake channel. state() pushes a
// lock state straight into the store, reply() decides what the fake answers to a method, and
// count() and last() read back what the screens sent. The find, click and flip helpers work on the
// top route, so a test acts on what lies in front.
class LockSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    screen.study(oneActivity());
    screen.start();
    env.unset("VAMSU_TEST");
    Messenger::setCurrent(&messenger);
    // Links are recorded here in place of being opened. The opener captures the fixture, which is
    // why TearDown() has to clear it before the fixture goes.
    app::shell::setLinkOpener([this](const QUrl& url) { opened.push_back(url); });
  }
  void TearDown() override {
    // Open sheets go first, while the fake channel is still current, because closing a sheet can
    // still lead to a call.
    closeAll();
    app::shell::setLinkOpener({});
    // The messenger is a member of the fixture, so the global pointer to it must be gone before
    // the member is destroyed.
    Messenger::setCurrent(nullptr);
    // A state with "mac" false makes the static ZuveziState::onMac() false, and without this reset
    // that would carry over into the next test.
    app::ZuveziState::resetPlatform();
  }
  app::AppStore& store() { return screen.store(); }
  // Sets the state without any call over the channel, so it adds nothing to count() by itself.
  // Sheets that are already open follow it once the screen has settled.
  void state(Json extra = Json::object()) {
    store().lockBridge().setZuvezi(app::ZuveziState::fromMap(macState(std::move(extra))));
    screen.settle();
  }
  // A reply that is a lock state.
  void reply(const std::string& method, Json extra = Json::object()) { fake.replies[method] = MethodResult(macState(std::move(extra))); }
  // Counts from the start of the test and is never reset. A test that cares about one stretch
  // takes the number before it and compares afterwards.
  long count(const std::string& method) const {
    return std::count_if(fake.calls.begin(), fake.calls.end(), [&](const auto& c) { return c.method == method; });
  }
  // Searches from the back, so the newest call of that name is found, or nullptr when there was
  // none. The pointer leads into fake.calls, so read it before the test acts again.
  const FakeLock::Call* last(const std::string& method) const {
    for (auto it = fake.calls.rbegin(); it != fake.calls.rend(); ++it) {
      if (it->method == method) return &*it;
    }
    return nullptr;
  }
  app::RootNavigator* navigator() { return app::RootNavigator::of(screen.place()); }
  // Zero means that no sheet or page lies over the base screen.
  int routes() { return int(navigator()->routes().size()); }
  void closeAll() {
    // The navigator and its top are looked up afresh each round, and the screen settles after each
    // pop so that the closed route is gone before the next look. pop() also closes the set-up
    // steps at a point where Escape leaves them open.
    while (auto* nav = app::RootNavigator::find(screen.place())) {
      if (!nav->top()) break;
      nav->top()->pop();
      screen.settle();
    }
  }
  // The shown widget of that name, in the top route when one is open.
  template <typename W = QWidget>
  W* find(const QString& name) {
    // With a route open, widgets on the screen or sheets beneath it are not found, so a false
    // result can also mean that something else lies on top. Without a route the whole window is
    // searched.
    QWidget* top = navigator()->top() ? static_cast<QWidget*>(navigator()->top()) : screen.place()->window();
    for (W* w : top->findChildren<W*>(name)) {
      if (w->isVisible()) return w;
    }
    return nullptr;
  }
  // Every visible kit text in the top route.
  QStringList texts() {
    QStringList all;
    QWidget* top = navigator()->top();
    // Without an open route the list is empty, so shows() is false for texts on the base screen.
    if (!top) return all;
    for (auto* label : top->findChildren<app::KitLabel*>()) {
      if (label->isVisible()) all << label->text();
    }
    for (auto* button : top->findChildren<app::PrimaryButton*>()) {
      if (button->isVisible()) all << button->label();
    }
    return all;
  }
  // Compares whole texts and not parts: "2 apps" is not found in a label that reads "2 apps · 1
  // website".
  bool shows(const QString& text) { return texts().contains(text); }
  void click(const QString& name) {
    QWidget* w = find(name);
    // A failed assertion leaves only this helper, and the test itself runs on. The message lists
    // the texts in view to show which sheet was open instead.
    ASSERT_TRUE(w) << name.toStdString() << " in " << texts().join(" | ").toStdString();
    clickOn(w);
    screen.settle();
  }
  void flip(const QString& name) {
    auto* control = find<app::Switch>(name);
    ASSERT_TRUE(control) << name.toStdString();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
    screen.settle();
  }
  template <typename T>
  T await(app::Future<T> future) {
    // Settles at most 200 times, so an answer that never comes fails the test in place of hanging
    // it. A future that ended without a value gives T{}, which the tests catch by asserting on the
    // answer.
    for (int i = 0; i < 200 && !future.isDone(); ++i) screen.settle();
    EXPECT_TRUE(future.isDone());
    return future.isDone() && future.hasValue() ? future.value() : T{};
  }
  void installedApps() {
    // The stored choice, org.b and nos.nl, and the list of installed apps are two separate
    // answers. A test that wants an empty choice replaces "macKeuze" after calling this, since the
    // later reply wins.
    fake.replies["macKeuze"] = MethodResult(Json{{"apps", Json::array({"org.b"})}, {"sites", Json::array({"nos.nl"})}});
    fake.replies["macApps"] = MethodResult(Json::array({Json{{"pakket", "org.a"}, {"naam", "Atlas"}},
                                                        Json{{"pakket", "org.b"}, {"naam", "Boek"}},
                                                        Json{{"pakket", "org.c"}, {"naam", "Chat"}}}));
  }

  ScreenHarness screen{{kDesktopSize}};
  ScopedEnv env;
  // Declared before the fake that is built on it: members are made in this order and destroyed in
  // reverse, so the messenger outlives the fake.
  Messenger messenger;
  FakeLock fake{messenger};
  RecordingTouch touch;
  std::vector<QUrl> opened;
};

// ------------------------------------------------------------ the choice

TEST_F(LockSetup, ClosingTheAppPickerSendsNothingAndAnswersTheState) {
  state();
  installedApps();
  // The pushed state has 0 apps and this reply has 1, so the 1 expected at the end shows that the
  // answer was asked from the lock and not taken from the store.
  reply("staat", {{"apps", 1}});
  auto picked = app::pickLockApps(screen.place());
  screen.settle();
  auto* sheet = find<app::SlotAppsSheet>("mac-apps");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->chosen(), std::set<QString>{"org.b"});
  EXPECT_TRUE(find("app org.a") && find("app org.c"));
  QTest::keyClick(navigator()->top(), Qt::Key_Escape);
  const LockAnswer answer = await(picked);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->apps, 1);
  EXPECT_EQ(count("kiesApps"), 0);
  EXPECT_EQ(count("kiesSites"), 0);
}

// The picker's search field is made before its sheet stands in the page,
// so it must take the page's look once it does, in dark as in light.
TEST_F(LockSetup, TheAppPickersSearchFieldTakesThePagesLook) {
  state();
  installedApps();
  for (const app::Brightness look : {app::Brightness::Dark, app::Brightness::Light}) {
    // The look is set before the picker opens, so the field is made under it and has to take it
    // over when its sheet is placed in the page.
    screen.setLook(look);
    screen.settle();
    auto picked = app::pickLockApps(screen.place());
    screen.settle();
    auto* search = find<QLineEdit>("zoek");
    ASSERT_TRUE(search);
    const QImage drawn = search->grab().toImage();
    // One pixel near the right end at half height stands for the field's ground. The comparison
    // uses rgb(), which leaves transparency out.
    const QColor ground = drawn.pixelColor(drawn.width() - 6, drawn.height() / 2);
    const app::AppColors& colors = look == app::Brightness::Dark ? app::AppColors::dark() : app::AppColors::light();
    EXPECT_EQ(ground.rgb(), colors.track.rgb()) << (look == app::Brightness::Dark ? "dark" : "light");
    closeAll();
    // The picker's flow has to be finished before the next round opens another one.
    await(picked);
  }
}

TEST_F(LockSetup, OffTheComputerTheAppPickerReadsThePhonesOwnChannel) {
  state({{"mac", false}});
  ASSERT_FALSE(app::ZuveziState::onMac());
  // The computer's answers are set up on purpose: if the picker asked the wrong channel, Atlas
  // would show and the checks below would fail.
  installedApps();
  // The phone build's channel: its installed apps and its lock status.
  std::vector<std::string> asked;
  messenger.setHandler(channels::kSlot, [&asked](const std::string& method, const Json&, Responder respond) {
    asked.push_back(method);
    // Methods other than "apps" get the status with the chosen app. The recorded list at the end
    // shows that "stand" is the only one.
    if (method == "apps") {
      respond(MethodResult(Json::array({Json{{"pakket", "nl.x"}, {"naam", "Xylo"}},
                                        Json{{"pakket", "nl.y"}, {"naam", "Yak"}}})));
    } else {
      respond(MethodResult(Json{{"gekozen", Json::array({"nl.y"})}}));
    }
  });
  app::showSheet(screen.place(), [](QWidget* parent) { return new app::SlotAppsSheet(true, parent); });
  screen.settle();
  auto* sheet = find<app::SlotAppsSheet>("mac-apps");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->chosen(), std::set<QString>{"nl.y"});
  EXPECT_TRUE(find("app nl.x") && find("app nl.y"));
  EXPECT_FALSE(find("app org.a")) << "the computer's list is not asked for";
  // Compares the full list, so an extra call or another order fails too: the status with the
  // choice is read before the installed apps.
  EXPECT_EQ(asked, (std::vector<std::string>{"stand", "apps"}));
  EXPECT_EQ(count("macApps"), 0);
  EXPECT_EQ(count("macKeuze"), 0);
}

TEST_F(LockSetup, SavedAppsStandWhenTheWebsitePickerIsClosed) {
  state();
  installedApps();
  reply("kiesApps", {{"apps", 2}});
  auto picked = app::pickLockApps(screen.place());
  screen.settle();
  // The chosen app comes first; the search filters by name.
  QTest::keyClicks(find<QLineEdit>("zoek"), "CHA");
  screen.settle();
  // "CHA" finds "Chat" whatever the case, and Atlas is gone from view.
  EXPECT_FALSE(find("app org.a"));
  click("app org.c");
  // Boek is hidden by the search but stays chosen, so ticking Chat makes two. A filter must not
  // touch the choice.
  EXPECT_EQ(find<app::SlotAppsSheet>("mac-apps")->frame()->saveButton()->label(), "Volgende · 2 apps");
  clickOn(find<app::SlotAppsSheet>("mac-apps")->frame()->saveButton());
  screen.settle();
  // Saving the apps leads straight on to the website picker, with the apps already sent. Closing
  // this second sheet therefore takes nothing back.
  ASSERT_TRUE(find("mac-sites"));
  QTest::keyClick(navigator()->top(), Qt::Key_Escape);
  const LockAnswer answer = await(picked);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->apps, 2);
  const auto* sent = last("kiesApps");
  ASSERT_TRUE(sent);
  // The whole choice is sent and not just the change, as identifiers with a name for each chosen
  // app. Atlas, never chosen, is in neither.
  EXPECT_EQ(sent->arguments["apps"], Json::array({"org.b", "org.c"}));
  EXPECT_EQ(sent->arguments["namen"], (Json{{"org.b", "Boek"}, {"org.c", "Chat"}}));
  EXPECT_EQ(count("kiesSites"), 0);
}

TEST_F(LockSetup, WebsitePickerAddsOwnDomainsAndWholeGroups) {
  state();
  installedApps();
  app::showSheet(screen.place(), [](QWidget* parent) { return new app::MacSitesSheet(parent); });
  screen.settle();
  auto* sheet = find<app::MacSitesSheet>("mac-sites");
  ASSERT_TRUE(sheet);
  // The chosen websites come from the stored choice that the lock answers, not from the state,
  // which holds only a count.
  EXPECT_EQ(sheet->chosenSorted(), QStringList{"nos.nl"});

  QTest::keyClicks(sheet->field(), "hello");
  QTest::keyClick(sheet->field(), Qt::Key_Return);
  screen.settle();
  EXPECT_TRUE(shows("Dat is geen website"));
  QTest::keyClicks(sheet->field(), "HTTPS://WWW.Example.ORG:8080/a");
  click("eigen-site-toevoegen");
  EXPECT_FALSE(shows("Dat is geen website"));
  EXPECT_TRUE(find("site example.org")) << "an own domain shows as a chip";
  EXPECT_TRUE(sheet->field()->text().isEmpty());

  // The news group holds nos.nl already: "Alles" adds the rest, "Geen"
  // takes all of them away, the one chosen before included.
  const QStringList news = app::siteGroups()[3].sites;
  click("groep 3");
  for (const QString& site : news) EXPECT_TRUE(sheet->chosenSorted().contains(site)) << site.toStdString();
  EXPECT_TRUE(shows("Geen"));
  click("groep 3");
  // Only the group's own sites are taken away, and example.org, added by hand, stays. Together
  // with tiktok.com that makes the two websites on the save button below.
  EXPECT_EQ(sheet->chosenSorted(), QStringList{"example.org"});
  click("site tiktok.com");
  EXPECT_EQ(sheet->frame()->saveButton()->label(), "Bewaar · 2 websites");

  // The language changes while the sheet is open, so the refusal has to be worded at the moment it
  // is shown.
  app::useAppLocale("en");
  QTest::keyClicks(sheet->field(), "a..b.nl");
  QTest::keyClick(sheet->field(), Qt::Key_Return);
  screen.settle();
  EXPECT_TRUE(shows(QString::fromUtf8("That’s not a website")));
  app::useAppLocale("nl");
}

// A website chip is as wide as what it shows: the padlock's room only
// while it is chosen, so an unchosen site stands in the middle of its chip.
TEST_F(LockSetup, AWebsiteChipIsAsWideAsWhatItShows) {
  state();
  installedApps();
  app::showSheet(screen.place(), [](QWidget* parent) { return new app::MacSitesSheet(parent); });
  screen.settle();
  QWidget* chip = find("site tiktok.com");
  ASSERT_TRUE(chip);
  // Measures the site's name in the chip's own type style at a given weight, rounded up because a
  // widget's width is a whole number of pixels.
  const auto textWidth = [chip](int weight) {
    return int(std::ceil(app::KitText::naturalWidth(QStringLiteral("tiktok.com"), app::ThemeX::ty(chip).body().withWeight(weight))));
  };
  EXPECT_EQ(chip->width(), textWidth(400) + 28) << "unchosen: 14 of room on each side of the site";
  click("site tiktok.com");
  // Gives the chip time to reach its new width before it is measured.
  screen.advance(std::chrono::milliseconds(200));
  // The name turns from weight 400 to 600 when chosen, so the text itself is measured anew. On top
  // come the same 28 for the sides and 17 for the padlock, 45 in all.
  EXPECT_EQ(chip->width(), textWidth(600) + 28 + 17) << "chosen: the padlock before the site";
}

TEST_F(LockSetup, ATooLargeChoiceShowsOnTheSettingsRow) {
  state({{"apps", 3}, {"sites", 1}});
  const auto& links = app::shell::settingsLinks();
  ASSERT_TRUE(links.appsLabel);
  EXPECT_EQ(links.appsLabel(*store().lockBridge().zuvezi()).first, "3 apps · 1 website");
  installedApps();
  // The lock answers with the old counts and a refusal. The row must then show the limit, although
  // the same 3 and 1 gave "3 apps · 1 website" just before.
  reply("kiesApps", {{"apps", 3}, {"sites", 1}, {"geweigerd", "teveelApps"}});
  links.openApps(screen.place(), {});
  screen.settle();
  clickOn(find<app::SlotAppsSheet>("mac-apps")->frame()->saveButton());
  screen.settle();
  // Closes the website picker that followed the save. The refusal came with the apps' reply and
  // has to survive this.
  QTest::keyClick(navigator()->top(), Qt::Key_Escape);
  screen.settle();
  EXPECT_EQ(links.appsLabel(*store().lockBridge().zuvezi()).first, "Max 50 apps");
}

// A browser that could run the extension but never did keeps chosen websites
// open: the row says so as for a missing permission and opens the apps
// sheet, which names the browser. With no website chosen, neither names one.
TEST_F(LockSetup, ABrowserWithoutTheExtensionShowsOnTheRowAndInTheAppsSheet) {
  const auto& links = app::shell::settingsLinks();
  state({{"apps", 2}, {"browsersZonderExtensie", {"Chromium", "Firefox"}}});
  EXPECT_EQ(links.appsLabel(*store().lockBridge().zuvezi()).first, "2 apps") << "no websites, nothing stays open";
  links.openApps(screen.place(), {});
  screen.settle();
  ASSERT_TRUE(find("mac-apps")) << "the row goes straight to the picker";
  QTest::keyClick(navigator()->top(), Qt::Key_Escape);
  screen.settle();
  app::showSheet(screen.place(), [](QWidget* parent) { return new app::AppsSheet(parent); });
  screen.settle();
  ASSERT_TRUE(find("apps"));
  EXPECT_FALSE(find("browser Chromium") || find("browser Firefox")) << "the sheet names no browser either";
  EXPECT_FALSE(shows("Werkt niet · geen extensie"));
  QTest::keyClick(navigator()->top(), Qt::Key_Escape);
  screen.settle();

  // One chosen website is the only difference from the first half, and it changes both the row's
  // text and the sheet that the row opens.
  state({{"apps", 2}, {"sites", 1}, {"browsersZonderExtensie", {"Chromium", "Firefox"}}});
  EXPECT_EQ(links.appsLabel(*store().lockBridge().zuvezi()).first, "Werkt niet · geen extensie");
  links.openApps(screen.place(), {});
  screen.settle();
  EXPECT_FALSE(find("mac-apps"));
  ASSERT_TRUE(find("apps"));
  EXPECT_TRUE(find("browser Chromium") && find("browser Firefox"));
  // The sheet keeps the counts beside the note, whereas the row shows the note in their place.
  EXPECT_TRUE(shows("2 apps · 1 website"));
  EXPECT_TRUE(shows("Werkt niet · geen extensie"));
  app::useAppLocale("en");
  EXPECT_EQ(app::noExtensionNote(), "Not working · no extension");
  app::useAppLocale("nl");
}

TEST_F(LockSetup, WithoutPermissionTheRowOpensTheAppsSheetWithItsButton) {
  state({{"toestemming", "nee"}, {"apps", 2}});
  bool closed = false;
  // The callback handed to openApps() must have run by the time the apps sheet is open.
  app::shell::settingsLinks().openApps(screen.place(), [&] { closed = true; });
  screen.settle();
  EXPECT_TRUE(closed);
  ASSERT_TRUE(find("apps"));
  EXPECT_TRUE(find("apps-toestemming"));
  EXPECT_TRUE(shows("2 apps"));
  EXPECT_FALSE(find("mac-apps"));
  // The reply takes "toestemming": "ja" from the base state. Once that is adopted the sheet has no
  // permission left to ask for and drops its button.
  reply("toestemming", {{"apps", 2}});
  click("apps-toestemming");
  EXPECT_EQ(count("toestemming"), 1);
  EXPECT_FALSE(find("apps-toestemming")) << "the permission answered is adopted";
}

// ------------------------------------------------------------ touching sheet

app::TikkenSheet* openTikken(ScreenHarness& screen, bool wheel) {
  app::showSheet(screen.place(), [wheel](QWidget* parent) { return new app::TikkenSheet(wheel, parent); });
  screen.settle();
  auto* nav = app::RootNavigator::of(screen.place());
  return nav->top()->findChild<app::TikkenSheet*>();
}

TEST_F(LockSetup, TouchingSheetShowsNothingWithoutTheLock) {
  auto* sheet = openTikken(screen, false);
  EXPECT_FALSE(find("stand-tot"));
  closeAll();
  state({{"nfc", false}});
  sheet = openTikken(screen, false);
  // The sheet itself does open without the lock; it is its rows that stay away until a usable
  // state arrives.
  ASSERT_TRUE(sheet);
  EXPECT_FALSE(find("stand-tot"));
  state();
  EXPECT_TRUE(find("stand-tot")) << "it follows the lock state";
}

TEST_F(LockSetup, HeldSettingsCloseTheWheelAndDropItsValue) {
  // This plan ends by counting down from 45 minutes, which is what gives the sheet a wheel to
  // show.
  state({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}}});
  auto* sheet = openTikken(screen, true);
  ASSERT_TRUE(sheet->wheelOpen());
  auto* wheel = find<app::TimeWheel>("tijdwiel");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->property("extent").toDouble(), 50) << "a window of 800 high";
  EXPECT_FALSE(find("tikken-op-slot"));
  // A value on the wheel, then a routine lock holds the settings.
  QWheelEvent turn(QPointF(10, 10), wheel->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
  // The event goes to each part of the wheel directly, so every column that listens turns by one
  // notch (120 units) wherever it lies.
  for (auto* part : wheel->findChildren<QWidget*>()) QApplication::sendEvent(part, &turn);
  // The wheel needs time to come to rest before its value counts as pending.
  screen.advance(1s);
  ASSERT_TRUE(sheet->pendingMinutes());
  const long before = count("instellen");
  // Taken from the store's own clock, so that the routine lock, from a minute ago until an hour
  // ahead, is running by the time the app goes by.
  const auto now = store().clock().nowMillis();
  state({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}},
         {"routineSlot", {{"sinds", now - 60000}, {"tot", now + 3600000}}}});
  EXPECT_TRUE(find("tikken-op-slot"));
  EXPECT_TRUE(shows("Wijzigen na uittikken"));
  EXPECT_FALSE(sheet->wheelOpen());
  EXPECT_FALSE(sheet->pendingMinutes());
  for (const char* name : {"stand-tot", "stand-aftellen", "standaardtijd", "zonder-tikpunt-tagOnly", "zonder-tikpunt-free"}) {
    // The rows must still be there, only disabled: held settings stay readable.
    ASSERT_TRUE(find(name)) << name;
    EXPECT_FALSE(find(name)->isEnabled()) << name;
  }
  EXPECT_FALSE(find("vast")->isEnabled());
  closeAll();
  // Closing the sheet is the moment at which a pending value could still be written, so the count
  // is compared after it.
  EXPECT_EQ(count("instellen"), before) << "a dropped value is never written";
}

TEST_F(LockSetup, AWheelValueIsWrittenOnlyWhenItDiffers) {
  state({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}}});
  ASSERT_TRUE(store().lengths().focusCountsDown());
  const int stored = store().lengths().focusCountdownMinutes();
  auto* sheet = openTikken(screen, false);
  EXPECT_FALSE(find("tijdwiel"));
  click("standaardtijd");
  ASSERT_TRUE(find("tijdwiel"));
  EXPECT_TRUE(find<app::TimeRow>("standaardtijd")->expanded());
  // Closing it unchanged writes nothing.
  click("standaardtijd");
  screen.advance(300ms);
  // Both calls are checked, so that opening and closing the wheel leaves the plan alone by either
  // way.
  EXPECT_EQ(count("instellen"), 0);
  EXPECT_EQ(count("plan"), 0);
  // A new value is written when the wheel closes.
  click("standaardtijd");
  auto* wheel = find<app::TimeWheel>("tijdwiel");
  QWheelEvent turn(QPointF(10, 10), wheel->mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton, {},
                   Qt::NoScrollPhase, false);
  for (auto* part : wheel->findChildren<QWidget*>()) QApplication::sendEvent(part, &turn);
  screen.advance(1s);
  ASSERT_TRUE(sheet->pendingMinutes());
  const int chosen = *sheet->pendingMinutes();
  EXPECT_NE(chosen, stored);
  // The test does not fix which value one notch gives, only what holds for any value on the wheel:
  // a multiple of 5, from 5 up to 775.
  EXPECT_EQ(chosen % 5, 0);
  EXPECT_GE(chosen, 5);
  EXPECT_LE(chosen, 775);
  click("standaardtijd");
  screen.advance(300ms);
  const auto* sent = last("instellen");
  ASSERT_TRUE(sent);
  // The value sent has to be the one that was pending before the wheel closed.
  EXPECT_EQ(sent->arguments["einde"]["minuten"], chosen);
}

TEST_F(LockSetup, TheWheelRowsAre44BelowAWindowOf700) {
  // The window's size is given when a harness is made, so this test needs a second one of 650
  // high. The fixture's helpers keep working on the first.
  ScreenHarness low{{QSize(1200, 650)}};
  low.study(oneActivity());
  low.start();
  // Written out because state() feeds only the fixture's own store.
  low.store().lockBridge().setZuvezi(app::ZuveziState::fromMap(macState({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}}})));
  low.settle();
  openTikken(low, true);
  auto* top = app::RootNavigator::of(low.place())->top();
  auto* wheel = top->findChild<app::TimeWheel*>("tijdwiel");
  ASSERT_TRUE(wheel);
  EXPECT_EQ(wheel->property("extent").toDouble(), 44);
  // closeAll() in TearDown() does not reach this harness, so its sheet is closed here.
  app::RootNavigator::of(low.place())->top()->pop();
  low.settle();
}

TEST_F(LockSetup, TheFixedSwitchAsksFirstAndSwitchesOffAtOnce) {
  state({{"plan", {{"einde", {{"soort", "af"}, {"minuten", 45}}}}}});
  openTikken(screen, false);
  flip("vast");
  ASSERT_TRUE(find("vast-vraag"));
  EXPECT_TRUE(shows("Vast tot de tijd om is"));
  EXPECT_TRUE(find("vast-noodstop"));
  EXPECT_FALSE(find("waarschuwing-instellingen")) << "no footnote about a setting a computer lacks";
  // After cancelling, the switch must still be off and nothing may have been sent: the flip alone
  // changes nothing.
  click("waarschuwing-annuleer");
  EXPECT_FALSE(find("vast-vraag"));
  EXPECT_FALSE(find<app::Switch>("vast")->on());
  EXPECT_EQ(count("instellen"), 0);

  // Cancelling left the switch off, so the "on" state is set from the lock's side. Switching off
  // then goes out at once, with no question in between.
  state({{"plan", {{"vast", true}, {"einde", {{"soort", "af"}, {"minuten", 45}}}}}});
  EXPECT_TRUE(find<app::Switch>("vast")->on());
  flip("vast");
  EXPECT_FALSE(find("vast-vraag"));
  const auto* sent = last("instellen");
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->arguments["vast"], false);
}

TEST_F(LockSetup, TheStrictRowHidesWithoutATouchpointUnlessItIsCurrent) {
  state({{"apparaat", false}});
  openTikken(screen, false);
  EXPECT_TRUE(find("zonder-tikpunt-free"));
  EXPECT_FALSE(find("zonder-tikpunt-strictOut"));
  // The same device without a touchpoint, but now with the strict mode in force: both flags
  // together make it the current one. The row then shows in the open sheet, ticked and with a note
  // on why it does not work, so that the current choice is never hidden.
  state({{"apparaat", false}, {"zonderTikpunt", true}, {"uittikkenMetTikpunt", true}});
  auto* strict = find<app::CheckRow>("zonder-tikpunt-strictOut");
  ASSERT_TRUE(strict);
  EXPECT_TRUE(strict->ticked());
  EXPECT_EQ(strict->note(), QString("Werkt niet · geen tikpunt"));
}

TEST_F(LockSetup, TurningOnTheSoftLockSendsTheModeAfterItsQuestion) {
  state();
  reply("zonderTikpunt", {{"zonderTikpunt", true}});
  openTikken(screen, false);
  click("zonder-tikpunt-free");
  ASSERT_TRUE(find("intikken-vraag"));
  EXPECT_TRUE(shows("Zacht slot"));
  // The row only opens the question; the lock hears nothing until it is confirmed.
  EXPECT_EQ(count("zonderTikpunt"), 0);
  click("zacht-aan");
  const auto* sent = last("zonderTikpunt");
  ASSERT_TRUE(sent);
  // Compares the whole argument object, so an extra key would fail as well.
  EXPECT_EQ(sent->arguments, (Json{{"aan", true}}));
  // The tick follows from the lock's reply, as the base state has no such mode set.
  EXPECT_TRUE(find<app::CheckRow>("zonder-tikpunt-free")->ticked());
}

// ------------------------------------------------------------ without a touchpoint

TEST_F(LockSetup, ATouchThatProducedNothingOffersTouchpointsOnlyWithoutOne) {
  state();
  reply("staat");
  app::tikInApp(screen.place());
  screen.settle();
  EXPECT_EQ(count("tikAan"), 1);
  EXPECT_EQ(routes(), 0) << "a touchpoint is known";

  state({{"apparaat", false}});
  // Without this override a "staat" reply would carry "apparaat": true from the base and bring the
  // touchpoint back.
  reply("staat", {{"apparaat", false}});
  app::tikInApp(screen.place());
  screen.settle();
  ASSERT_TRUE(find("tikpunten"));
  EXPECT_TRUE(shows("Tikpunten"));
  EXPECT_TRUE(shows("Tikpunten kopen"));
  click("tikpunten-kopen");
  ASSERT_EQ(opened.size(), 1u);
  // Only the end of the address matters here: the link has to land on the shop's part of the page.
  EXPECT_TRUE(opened.front().toString().endsWith("#winkel")) << opened.front().toString().toStdString();
}

TEST_F(LockSetup, SwitchingOnFromTheRowClosesBothSheetsAndTouchesIn) {
  state({{"apparaat", false}});
  reply("staat", {{"apparaat", false}});
  // The reply has to say again that there is no touchpoint, and it turns the mode on. With that
  // the touch can go through without a tag.
  reply("zonderTikpunt", {{"apparaat", false}, {"zonderTikpunt", true}});
  app::tikInApp(screen.place());
  screen.settle();
  click("zonder-tikpunt");
  ASSERT_TRUE(find("waarmee-tik-je"));
  click("zonder-tikpunt-free");
  click("zacht-aan");
  screen.settle();
  EXPECT_EQ(routes(), 0) << "the mode sheet and the touchpoints sheet closed together";
  // The full list is compared, so the touch in happens exactly once and nothing else is called.
  EXPECT_EQ(touch.calls, std::vector<std::string>{"tapInWithoutTag"});
}

TEST_F(LockSetup, ParentModeLeavesOnlyTheShop) {
  // A parent code, as parent mode keeps it.
  bool written = false;
  // The write answers later through its callback, and the loop below runs events until it has.
  // Loading before that would find no code. No code is entered in this test; the record only has
  // to make codeSet() true.
  screen.memory.write("oudermodus", Json{{"zout", "AAAAAAAAAAAAAAAAAAAAAA=="}, {"code", "00"}},
                      [&written] { written = true; });
  while (!written) QCoreApplication::processEvents();
  store().parentMode().load();
  ASSERT_TRUE(store().parentMode().codeSet());
  state({{"apparaat", false}});
  app::showSheet(screen.place(), [](QWidget* parent) { return new app::TikpuntenSheet(parent); });
  screen.settle();
  EXPECT_TRUE(find("tikpunten-kopen"));
  EXPECT_FALSE(find("zonder-tikpunt"));
}

// ------------------------------------------------------------ set-up steps

TEST_F(LockSetup, TheShellOffersTheStepsOnceToADeviceThatHasNotSeenThem) {
  fake.replies["meldingen"] = MethodResult(Json("open"));
  state({{"stappen", false}});
  screen.settle();
  ASSERT_EQ(routes(), 1);
  EXPECT_TRUE(find<app::ZuveziSteps>("zuvezi-stappen"));
  closeAll();
  // A changed state gives the shell a fresh reason to offer the steps, still marked as not seen.
  // Without that change the check below would prove little.
  state({{"stappen", false}, {"apps", 1}});
  screen.settle();
  EXPECT_EQ(routes(), 0) << "closed once, they are not offered again in this run";
}

TEST_F(LockSetup, StepsWaitBeforeAPressCountsAndTheAppsStepCannotBeSkipped) {
  state();
  fake.replies["meldingen"] = MethodResult(Json("open"));
  app::pushZuveziSteps(screen.place(), {});
  screen.settle();
  auto* steps = find<app::ZuveziSteps>("zuvezi-stappen");
  ASSERT_TRUE(steps);
  EXPECT_EQ(steps->stepTitle(), "Apps en websites op slot");
  EXPECT_EQ(find<app::PrimaryButton>("stap-knop")->label(), "Kies");
  EXPECT_FALSE(find("stappen-later"));
  EXPECT_FALSE(find("stap-tekst"));
  // With no apps or websites chosen there is no way past this step: no "later" button, and Escape
  // leaves the page open.
  EXPECT_FALSE(steps->backAllowed());
  QTest::keyClick(steps, Qt::Key_Escape);
  screen.settle();
  EXPECT_EQ(routes(), 1);

  // Within 700 ms the main button does nothing.
  click("stap-knop");
  EXPECT_EQ(routes(), 1);
  EXPECT_EQ(count("macKeuze"), 0);

  // A chosen website finishes the step and the next one shows at once.
  installedApps();
  // Replaces the choice set just above with an empty one, so that the website picked below is what
  // finishes the step.
  fake.replies["macKeuze"] = MethodResult(Json{{"apps", Json::array()}, {"sites", Json::array()}});
  reply("kiesApps");
  reply("kiesSites", {{"sites", 1}});
  // One millisecond past the wait, so the press counts now.
  screen.advance(701ms);
  click("stap-knop");
  // Saving without a single app is allowed and leads on to the websites. One website is enough to
  // finish the step.
  clickOn(find<app::SlotAppsSheet>("mac-apps")->frame()->saveButton());
  screen.settle();
  click("site nu.nl");
  clickOn(find<app::MacSitesSheet>("mac-sites")->frame()->saveButton());
  screen.settle();
  EXPECT_EQ(find<app::ZuveziSteps>("zuvezi-stappen")->stepTitle(), app::ZuveziSteps::notifyTitle());
  EXPECT_EQ(app::ZuveziSteps::notifyTitle(), "Een seintje\nals je tijd om is");
  EXPECT_EQ(find<app::PrimaryButton>("stap-knop")->label(), "Doorgaan");

  // The notification step is the last: its question closes the page, once.
  fake.replies["meldingen"] = MethodResult(Json("ja"));
  reply("stappenGezien", {{"sites", 1}});
  // The wait starts again with each step, so a double press on the step before cannot run through
  // this one unseen.
  click("stap-knop");
  EXPECT_EQ(count("stappenGezien"), 0) << "pressed within 700 ms of the step";
  screen.advance(701ms);
  click("stap-knop");
  screen.settle();
  EXPECT_EQ(routes(), 0);
  EXPECT_EQ(count("stappenGezien"), 1);
}

TEST_F(LockSetup, LaterWaitsTooAndJumpsToTheNotifications) {
  // With apps already chosen the step may be left, so "later" is there and going back is allowed,
  // unlike in the test above.
  state({{"apps", 2}});
  fake.replies["meldingen"] = MethodResult(Json("open"));
  app::pushZuveziSteps(screen.place(), {});
  screen.settle();
  auto* steps = find<app::ZuveziSteps>("zuvezi-stappen");
  ASSERT_TRUE(find("stappen-later"));
  EXPECT_TRUE(steps->backAllowed());
  click("stappen-later");
  // The early press is dropped and not kept for later: a second one is needed after the wait.
  EXPECT_EQ(steps->shownStep(), 0);
  screen.advance(701ms);
  click("stappen-later");
  EXPECT_EQ(steps->shownStep(), 1);
  EXPECT_EQ(steps->stepTitle(), app::ZuveziSteps::notifyTitle());
}

TEST_F(LockSetup, StepsAfterASetUpTouchLockTheWaitingSessionOnce) {
  const auto now = store().clock().nowMillis();
  // A session that began a minute ago and is not locked yet. It waits for something to lock.
  const Json running{{"actief", true}, {"start", now - 60000}, {"slot", false}};
  state(running);
  installedApps();
  fake.replies["macKeuze"] = MethodResult(Json{{"apps", Json::array()}, {"sites", Json::array()}});
  // A reply replaces the whole state, so each one repeats the running session. Left out, the
  // session would be over as soon as the apps were saved.
  reply("kiesApps", running);
  Json chosen = running;
  chosen["apps"] = 1;
  // No app or website is clicked in this test. The count of 1 in this reply is what finishes the
  // step, so the lock's answer decides and not what was ticked.
  reply("kiesSites", chosen);
  reply("stappenGezien", chosen);
  ASSERT_TRUE(store().focus().ownSession());
  app::pushZuveziSteps(screen.place(), {false, true});
  screen.settle();
  screen.advance(701ms);
  click("stap-knop");
  clickOn(find<app::SlotAppsSheet>("mac-apps")->frame()->saveButton());
  screen.settle();
  clickOn(find<app::MacSitesSheet>("mac-sites")->frame()->saveButton());
  screen.settle();
  // The session is locked as soon as the apps step is finished. The same count after the page has
  // closed shows that closing does not lock it again.
  EXPECT_EQ(count("slot"), 1);
  // Without a notification step the apps step was the last: it closed.
  EXPECT_EQ(routes(), 0);
  EXPECT_EQ(count("stappenGezien"), 1);
  EXPECT_EQ(count("slot"), 1) << "locked at most once";
}

}  // namespace
}  // namespace vamsu::testing
