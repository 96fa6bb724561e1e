/*
 * Drives a MacSlot against a fake desktop and a hand-moved clock, and checks what it hides, when
 * it shows a notice and when its sweep timer runs. A test sets the locks with apply, then lets the
 * fake desktop report an app or moves the time on, and reads the hides, raises and subscriptions
 * that the fake has recorded. One FakeTime fills both of the slot's time arguments, so its delays
 * pass when a test advances it. Recorded hides pile up from step to step, which is why many steps
 * clear them first.
 */
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "host/lock/LockNotice.h"
#include "host/lock/MacSlot.h"
#include "platform/prefs/PreferenceStore.h"
#include "tests/support/FakeTime.h"
#include "tests/support/FakeWindowControl.h"

namespace vamsu::host {
namespace {

using namespace std::chrono_literals;
using testing::FakeTime;
using testing::FakeWindowControl;

// The id the slot is given as its own. apply leaves it out of the locked set: {kOwn,
// "org.game.Spel"} locks just "org.game.Spel".
constexpr const char* kOwn = "nl.vamsu.tirlu";

// The order of the members matters: prefs needs the path of dir, and slot is built from desktop,
// time and prefs, so it has to stay below them.
class MacSlotTest : public ::testing::Test {
 protected:
  MacSlotTest() {
    // Ids and names differ, so a test can tell a recorded hide, which holds the id, from a notice
    // title, which holds the name.
    desktop.apps = {{"org.game.Spel", "Spel", false}, {"chat", "Chat", true}, {"editor", "Editor", false}};
  }
  // How many notices were shown so far: each one is a new card.
  int noticesShown() {
    // Counts changes of the pointer, so two cards between two calls would add just one. Call it
    // after each step that may show a card.
    if (slot.notice() != lastSeen) {
      lastSeen = slot.notice();
      ++notices;
    }
    return notices;
  }

  FakeTime time;
  FakeWindowControl desktop;
  QTemporaryDir dir;
  PreferenceStore prefs{dir.filePath("standaard.json")};
  MacSlot slot{desktop, time, time, prefs, kOwn};
  LockNotice* lastSeen = nullptr;
  int notices = 0;
};

TEST_F(MacSlotTest, WhatSwitchesEnforcementOnAndOff) {
  struct Case {
    std::set<std::string> apps, sites;
    bool on;
    std::set<std::string> locked;
  };
  const Case cases[] = {
      {{kOwn}, {}, false, {}},                      // the own app alone locks nothing
      {{}, {"example.org"}, true, {}},              // a site alone keeps the sweep going
      {{kOwn, "org.game.Spel"}, {}, true, {"org.game.Spel"}},
      {{}, {}, false, {}},
  };
  // The rows run in turn on one slot, so each also tests the step from the row before it. From the
  // second row to the third it stays on, and still has three subscriptions and one timer, not six
  // and two.
  for (const Case& c : cases) {
    slot.apply(c.apps, c.sites);
    EXPECT_EQ(slot.on(), c.on);
    EXPECT_EQ(slot.lockedApps(), c.locked);
    EXPECT_EQ(desktop.subscriptions(), c.on ? 3u : 0u);
    EXPECT_EQ(time.pendingTimers(), c.on ? 1u : 0u) << "the sweep timer";
  }
  EXPECT_EQ(desktop.hides, std::vector<std::string>{"org.game.Spel"});
  // The last row takes it from on to off. The first row finds it off already, and that is no
  // release.
  EXPECT_EQ(desktop.releases, 1) << "turned off once";
}

TEST_F(MacSlotTest, SitesAreKeptInPlainOrder) {
  slot.apply({}, {"zeta.nl", "Alpha.org", "alpha.org"});
  // Order is by byte value: 'A' (65) comes before 'a' (97), so two spellings of one name both
  // stay, the capital first.
  EXPECT_EQ(slot.lockedSites(), (std::vector<std::string>{"Alpha.org", "alpha.org", "zeta.nl"}));
  EXPECT_TRUE(desktop.hides.empty()) << "no app is hidden for a site";
}

TEST_F(MacSlotTest, ApplyingAgainHidesAgainWithoutASecondTimerOrSubscription) {
  slot.apply({"org.game.Spel", "chat"}, {});
  desktop.hides.clear();
  slot.apply({"org.game.Spel", "chat"}, {});
  EXPECT_EQ(desktop.subscriptions(), 3u);
  EXPECT_EQ(time.pendingTimers(), 1u);
  // Running locked apps are asked to hide on every apply, hidden or not.
  EXPECT_EQ(desktop.hides, (std::vector<std::string>{"org.game.Spel", "chat"}));
  EXPECT_EQ(noticesShown(), 0) << "hiding on apply tells nothing";
}

TEST_F(MacSlotTest, ALockedAppThatComesForwardIsHiddenAndAnnounced) {
  slot.apply({"org.game.Spel"}, {});
  desktop.hides.clear();
  int shown = 0;
  // The plus turns each lambda into a plain function pointer. Without it the two would have
  // different types and the list could not be deduced.
  for (const auto come : {+[](FakeWindowControl& d) { d.activate("org.game.Spel"); },
                          +[](FakeWindowControl& d) { d.showAgain("org.game.Spel"); }}) {
    // Three seconds is past the 2.5 s in which an app gets no second notice, so the second way of
    // coming forward shows its own card. The sweep runs meanwhile, hence the clearing after the
    // advance and not before.
    time.advance(3s);
    desktop.hides.clear();
    const int raised = desktop.raises;
    come(desktop);
    EXPECT_EQ(desktop.hides, std::vector<std::string>{"org.game.Spel"});
    EXPECT_EQ(desktop.raises, raised + 1) << "the own window comes forward";
    ASSERT_TRUE(slot.notice());
    EXPECT_EQ(slot.notice()->title(), LockNotice::titleFor("Spel"));
    EXPECT_EQ(noticesShown(), ++shown);
  }
  // An unlocked app is left alone.
  desktop.hides.clear();
  desktop.activate("editor");
  EXPECT_TRUE(desktop.hides.empty());
  desktop.launch({"org.game.Spel", "Spel", false});
  EXPECT_FALSE(desktop.hides.empty());
}

TEST_F(MacSlotTest, AnAppThatComesStraightBackIsHiddenAgainAfterAMoment) {
  slot.apply({"org.game.Spel"}, {});
  desktop.activate("org.game.Spel");
  desktop.hides.clear();
  desktop.find("org.game.Spel")->hidden = false;  // it shows itself again at once
  // The second look comes 150 ms after the activation: nothing at 149 ms, a hide at 150. The first
  // sweep is due at 300 ms, so it can't be what hides the app here.
  time.advance(149ms);
  EXPECT_TRUE(desktop.hides.empty());
  time.advance(1ms);
  EXPECT_EQ(desktop.hides, std::vector<std::string>{"org.game.Spel"});

  // Still hidden a moment later: nothing more.
  desktop.activate("org.game.Spel");
  desktop.hides.clear();
  // This ends at 150 + 150 = 300 ms, so the first sweep falls in it as well and must also leave
  // the hidden app alone.
  time.advance(150ms);
  EXPECT_TRUE(desktop.hides.empty());
}

TEST_F(MacSlotTest, OneNoticePerAppEveryTwoAndAHalfSeconds) {
  slot.apply({"org.game.Spel", "chat"}, {});
  desktop.activate("org.game.Spel");
  EXPECT_EQ(noticesShown(), 1);
  time.advance(1s);
  desktop.hides.clear();
  desktop.activate("org.game.Spel");
  EXPECT_EQ(desktop.hides.front(), "org.game.Spel") << "hidden all the same";
  EXPECT_EQ(noticesShown(), 1);
  // The 2.5 s run from the notice, not from the latest activation: those at 1 s and 2.499 s show
  // nothing and don't start the wait afresh, so the one at 2.5 s gets a card.
  time.advance(1499ms);
  desktop.activate("org.game.Spel");
  EXPECT_EQ(noticesShown(), 1) << "a moment before 2.5 s";
  time.advance(1ms);
  desktop.activate("org.game.Spel");
  EXPECT_EQ(noticesShown(), 2) << "2.5 s after the first";
  // Another app within the time: its own notice replaces the first at once.
  desktop.activate("chat");
  EXPECT_EQ(noticesShown(), 3);
  EXPECT_EQ(slot.notice()->title(), LockNotice::titleFor("Chat"));
  EXPECT_EQ(slot.lastNotice()->id, "chat");
  EXPECT_EQ(slot.lastNotice()->atMicros, time.nowMicros());
}

TEST_F(MacSlotTest, TheNoticeTexts) {
  struct Case {
    const char* language;
    QString name, title, line;
  };
  const Case cases[] = {
      {"nl", "Spel", "Spel staat op slot", "Tot je uittikt met TIRLU."},
      {"nl", "", "Op slot", "Tot je uittikt met TIRLU."},
      {"en", "Spel", "Spel is locked", "Until you touch out with TIRLU."},
      {"en", "", "Locked", "Until you touch out with TIRLU."},
      {"de", "Spel", "Spel ist gesperrt", "Bis du in TIRLU abtippst."},
      {"fr", "", "Verrouillé", "Jusqu’à ce que vous badgiez dans TIRLU."},
  };
  // The language is passed in, so the rows don't depend on the machine's. An empty name selects a
  // title that can stand by itself.
  for (const Case& c : cases) {
    EXPECT_EQ(LockNotice::titleFor(c.name, c.language), c.title);
    EXPECT_EQ(LockNotice::line(c.language), c.line);
  }
  // An app without a name.
  desktop.apps.push_back({"naamloos", "", false});
  slot.apply({"naamloos"}, {});
  desktop.activate("naamloos");
  ASSERT_TRUE(slot.notice());
  EXPECT_EQ(slot.notice()->title(), LockNotice::titleFor(""));
}

TEST_F(MacSlotTest, TheNoticeSitsInTheMiddleTakesNoFocusAndFades) {
  slot.apply({"org.game.Spel"}, {});
  desktop.activate("org.game.Spel");
  LockNotice* notice = slot.notice();
  ASSERT_TRUE(notice);
  EXPECT_TRUE(notice->isVisible());
  EXPECT_EQ(desktop.keptAbove, 1);
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  // Half the card's 440 by 160 is taken off the middle: on a free area of 1920 by 1080 at 0,0 it
  // stands at 740,460.
  EXPECT_EQ(notice->geometry(), QRect(available.x() + available.width() / 2 - 220,
                                      available.y() + available.height() / 2 - 80, 440, 160));
  EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(notice->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(notice->testAttribute(Qt::WA_ShowWithoutActivating));
  // The card is still up at 2400 ms, partly faded at 2550 and gone at 2700.
  time.advance(2400ms);
  EXPECT_TRUE(notice->isVisible());
  time.advance(150ms);
  EXPECT_LT(notice->windowOpacity(), 1.0);
  EXPECT_TRUE(notice->isVisible());
  time.advance(150ms);
  EXPECT_FALSE(notice->isVisible());
  // A pointer from notice() therefore doesn't mean that a card is on screen; ask isVisible for
  // that.
  EXPECT_EQ(slot.notice(), notice) << "kept after it closed";
}

TEST_F(MacSlotTest, TheSweepHidesWhatShowsAndAnnouncesOnlyTheAppInFront) {
  slot.apply({"org.game.Spel", "chat"}, {});
  desktop.hides.clear();
  // A locked app shows in the background without coming forward.
  desktop.find("org.game.Spel")->hidden = false;
  desktop.find("chat")->hidden = true;
  time.advance(300ms);
  EXPECT_EQ(slot.ticks(), 1);
  EXPECT_EQ(desktop.hides, std::vector<std::string>{"org.game.Spel"}) << "the hidden one is left alone";
  EXPECT_EQ(noticesShown(), 0);
  EXPECT_EQ(desktop.raises, 0);

  // It comes to the front without any news of it: the sweep catches it.
  desktop.find("chat")->hidden = false;
  desktop.front = "chat";
  desktop.hides.clear();
  time.advance(300ms);
  EXPECT_EQ(slot.ticks(), 2);
  EXPECT_EQ(desktop.hides, std::vector<std::string>{"chat"}) << "only the app in front, this time";
  EXPECT_EQ(noticesShown(), 1);

  // Off: the sweep stops, the count stays.
  slot.apply({}, {});
  // Three seconds would hold ten more sweeps of 300 ms. They also outlast the notice's own timers,
  // which is why none is pending afterwards.
  time.advance(3s);
  EXPECT_EQ(slot.ticks(), 2);
  EXPECT_EQ(time.pendingTimers(), 0u) << "nothing left behind but a closed notice's nothing";
}

}  // namespace
}  // namespace vamsu::host
