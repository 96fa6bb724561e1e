/*
 * Walks through the parent screens with simulated keys and taps: turning parent mode on with a
 * code, confirming a mail address or getting a rescue code instead, and the wait after wrong
 * codes. A local HTTP server plays the mail service. Pages are found by object name on the top
 * route, and because digests and network answers do not follow the app's clock, waitFor bridges
 * those steps before the next widget is used.
 */
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include "app/data/store/parent/ParentMode.h"
#include "app/data/store/AppStore.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/parent/ParentScreens.h"
#include "tests/app/screens/ItemSheetHelpers.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

using namespace sheettest;
using testing::LocalHttpServer;
using testing::ScreenHarness;

class ParentScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    server.on(QStringLiteral("/api/oudercode"), LocalHttpServer::Reply{200, {}, "{}", LocalHttpServer::Hold::None});
    env.set("VAMSU_MAIL_ROOT", server.url(QStringLiteral("/")).toString().toUtf8());
    screen.study(twoCourses());
    screen.start();
  }

  // Lets the digests (on the pool) and the mail service (on the network)
  // answer, however long they take; the app's own clock stays.
  bool waitFor(const std::function<bool()>& done) {
    // Each round settles first, so that answers from the pool or the network reach the widgets
    // before done looks at them.
    bool came = false;
    testing::waitUntil([&] {
      screen.settle();
      return came = done();
    });
    return came;
  }
  // Looks only in the top route, so a page further down is not found. findChild skips the widget
  // it is called on, hence the separate check of the content's own name.
  QWidget* onTop(const char* name) {
    Route* route = topRoute(screen);
    if (!route || !route->content()) return nullptr;
    if (route->content()->objectName() == name) return route->content();
    return route->content()->findChild<QWidget*>(QString::fromUtf8(name));
  }
  void typeCode(const char* code) {
    auto* pad = qobject_cast<CodePage*>(onTop("ouder-code"));
    ASSERT_TRUE(pad);
    QTest::keyClicks(pad, code);
    // Moves the app's clock past the pad's pause, which waitFor would not do, since it leaves that
    // clock standing.
    screen.advance(std::chrono::milliseconds(CodePage::kPauseMs));
  }
  void turnOnWithCode() {
    parentModeTapped(screen.place());
    screen.settle();
    ASSERT_TRUE(onTop("ouder-intro"));
    tap(onTop("ouder-aan"));
    ASSERT_TRUE(waitFor([this] { return onTop("ouder-code") != nullptr; }));
    typeCode("1234");
    // Both steps use a page named ouder-code, so the title is what tells the repeat from the first
    // entry.
    EXPECT_EQ(qobject_cast<CodePage*>(onTop("ouder-code"))->title(), "Herhaal de code");
    typeCode("1234");
    ASSERT_TRUE(waitFor([this] { return onTop("ouder-mail") != nullptr; }));
  }

  // Server and environment are declared before the screen, so they are destroyed after it and
  // outlast the app that uses them.
  LocalHttpServer server;
  testing::ScopedEnv env;
  ScreenHarness screen;
};

TEST_F(ParentScreens, TurningOnConfirmsTheParentsAddressByMail) {
  turnOnWithCode();
  EXPECT_TRUE(screen.store().parentMode().codeSet());
  QTest::keyClicks(onTop("ouder-mail"), "  ouder@example.org ");
  tap(onTop("ouder-volgende"));
  ASSERT_TRUE(waitFor([this] { return server.requestsFor(QStringLiteral("/api/oudercode")).size() == 1; }));
  // The request body carries the code meant for the parent's mail, so the test takes it from there
  // and types it in.
  const Json body = Json::parse(server.requestsFor(QStringLiteral("/api/oudercode"))[0].body.toStdString());
  EXPECT_EQ(body["email"], "ouder@example.org");
  EXPECT_EQ(body["doel"], "bevestig");
  const std::string code = body["code"].get<std::string>();
  // A disabled field ignores key presses, so it is not enough that the field exists.
  ASSERT_TRUE(waitFor([this] { return onTop("ouder-bevestig") && onTop("ouder-bevestig")->isEnabled(); }));
  QTest::keyClicks(onTop("ouder-bevestig"), QString::fromStdString(code));
  tap(onTop("ouder-bevestig-knop"));
  ASSERT_TRUE(waitFor([this] { return screen.memory.read("oudermodus").value_or(Json()).contains("mail"); }));
  const Json stored = *screen.memory.read("oudermodus");
  EXPECT_EQ(stored["mail"], "ouder@example.org");
  EXPECT_FALSE(stored.contains("herstel")) << "no rescue code with a confirmed address";
  EXPECT_EQ(stored.dump().find("1234"), std::string::npos);
  screen.settle();
  EXPECT_EQ(topRoute(screen), nullptr) << "no rescue code shown";
  EXPECT_TRUE(screen.store().parentMode().mailsStrikes());
}

TEST_F(ParentScreens, TheConfirmationSaysWhyNoCodeWentOut) {
  turnOnWithCode();
  struct Case {
    int status;
    QString shown;
  };
  const std::vector<Case> cases{
      {429, "Te vaak geprobeerd. Probeer het later opnieuw."},
      {500, "Versturen lukte niet. Controleer je internet en probeer het opnieuw."},
  };
  for (const Case& c : cases) {
    server.on(QStringLiteral("/api/oudercode"), LocalHttpServer::Reply{c.status, {}, "{}", LocalHttpServer::Hold::None});
    // The first round already stands on the mail page; the second starts on the confirmation page
    // the first one ended on and has to go back.
    if (!onTop("ouder-mail")) tap(onTop("ouder-ander"));
    ASSERT_TRUE(waitFor([this] { return onTop("ouder-mail") != nullptr; }));
    qobject_cast<QLineEdit*>(onTop("ouder-mail"))->clear();
    QTest::keyClicks(onTop("ouder-mail"), "ouder@example.org");
    tap(onTop("ouder-volgende"));
    ASSERT_TRUE(waitFor([this] {
      auto* line = static_cast<KitLabel*>(onTop("dialoogFout"));
      return onTop("ouder-bevestig") && line && !line->text().isEmpty();
    }));
    EXPECT_EQ(static_cast<KitLabel*>(onTop("dialoogFout"))->text(), c.shown) << c.status;
  }
}

TEST_F(ParentScreens, WithoutAnAddressTheRescueCodeShowsOnce) {
  turnOnWithCode();
  tap(onTop("ouder-annuleer"));
  ASSERT_TRUE(waitFor([this] { return onTop("herstelcode") != nullptr; }));
  const QString shown = static_cast<KitLabel*>(onTop("herstelcode"))->text();
  // Two groups of four from 24 letters and 8 digits; I, O, 0 and 1 do not occur.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-HJ-NP-Z2-9]{4} [A-HJ-NP-Z2-9]{4}$")).match(shown).hasMatch())
      << shown.toStdString();
  EXPECT_TRUE(screen.store().parentMode().hasRescue());
  EXPECT_TRUE(screen.memory.read("oudermodus")->contains("herstel"));
  tap(onTop("ouder-klaar"));
  screen.settle();
  EXPECT_EQ(topRoute(screen), nullptr);
}

TEST_F(ParentScreens, FiveWrongCodesMakeThePadWait) {
  ParentMode& model = screen.store().parentMode();
  bool set = false;
  // The listener sets the flag on failure as well, so it says finished, not succeeded.
  model.setCode(QStringLiteral("1234")).listen([&set](const Done*, std::exception_ptr) { set = true; });
  ASSERT_TRUE(waitFor([&set] { return set; }));
  model.lock();
  Future<bool> asked = askParentCode(screen.place());
  screen.settle();
  auto* pad = qobject_cast<CodePage*>(onTop("ouder-code"));
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->title(), "Voer de code in");
  for (int i = 1; i <= 5; ++i) {
    typeCode("1111");
    ASSERT_TRUE(waitFor([pad] { return !pad->message().value_or(QString()).isEmpty(); }));
    EXPECT_EQ(*pad->message(), i < 5 ? QString("Verkeerde code") : QString("Probeer het over 1 min opnieuw")) << i;
  }
  QTest::keyClick(pad, Qt::Key_Escape);
  screen.settle();
  // Escape has to complete the future with false, or the caller would be left waiting for an
  // answer.
  ASSERT_TRUE(asked.isDone());
  EXPECT_FALSE(asked.value());
}

TEST(ParentTexts, WaitsMasksAndShapes) {
  // Waits round up to whole minutes: 150 s is 2.5 minutes and reads 3, 60 s stays 1, and 1 ms also
  // reads 1, not 0.
  EXPECT_EQ(parentWaitText(std::chrono::seconds(150)), "Probeer het over 3 min opnieuw");
  EXPECT_EQ(parentWaitText(std::chrono::seconds(60)), "Probeer het over 1 min opnieuw") << "a whole minute is one";
  EXPECT_EQ(parentWaitText(std::chrono::milliseconds(1)), "Probeer het over 1 min opnieuw");
  EXPECT_EQ(maskedAddress("ouder@example.org"), QString::fromUtf8("o••••@example.org"));
  EXPECT_EQ(maskedAddress("@example.org"), "@example.org");
  EXPECT_TRUE(emailShaped("a@b.nl"));
  // In order: no dot in the domain, a space, two @ signs, and an empty part between two dots.
  for (const char* bad : {"a@b", "a b@c.nl", "a@@b.nl", "a@b..nl"}) EXPECT_FALSE(emailShaped(bad)) << bad;
}

}  // namespace
}  // namespace vamsu::app
