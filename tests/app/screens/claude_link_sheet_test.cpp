// The assistant link sheet, mounted headless over the real root with a
// mailbox client that talks to the local server.

#include <QLabel>
#include <QNetworkAccessManager>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "app/data/postbus/HttpPostbusApi.h"
#include "app/data/store/postbus/PostbusSync.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/StudyTime.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/sheets/ClaudeLinkSheet.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

using testing::LocalHttpServer;
using testing::ScreenHarness;
using namespace std::chrono_literals;

// Clicks the widget itself if it is a Pressable, else the first Pressable inside it, else the
// plain widget. This lets callers pass a wrapper found by name. A null widget fails the test but
// ends only this helper.
void tap(QWidget* widget) {
  ASSERT_TRUE(widget);
  QWidget* press = qobject_cast<Pressable*>(widget);
  if (!press) press = widget->findChild<Pressable*>();
  if (!press) press = widget;
  QTest::mouseClick(press, Qt::LeftButton, {}, press->rect().center());
}

// Collects the texts in tree order, and the check on "AI|sinds " relies on that order once they
// are joined. Visibility is judged relative to root, so a part hidden inside the sheet is left out
// even though its label exists.
QStringList shownTexts(const QWidget* root) {
  QStringList texts;
  for (const QWidget* widget : root->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(root)) continue;
    if (const auto* kit = qobject_cast<const KitLabel*>(widget)) texts << kit->text();
    if (const auto* plain = qobject_cast<const QLabel*>(widget)) texts << plain->text();
  }
  return texts;
}

Route* top(ScreenHarness& screen) { return RootNavigator::find(screen.place())->top(); }

TEST(ClaudeLinkSheetTest, ShowsTheConnectorTheStepsAndACodeThatCountsDown) {
  LocalHttpServer server;
  const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
  ScreenHarness screen;
  screen.study(Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}},
                    {"postbus", {Json{{"id", "postbus"}, {"url", base.toStdString()}, {"user_id", "u"}, {"secret", "s"}}}}});
  screen.start();
  AppStore& store = screen.store();
  server.on("/app/links", LocalHttpServer::Reply{200, {}, R"({"links":[{"id":"L1","since":"2024-06-01T10:00:00Z"}]})"});
  server.on("/app/code", [&](const LocalHttpServer::Request&) {
    // The expiry is worked out when the request comes in, from the store's own clock: 600'000'000
    // microseconds are 600 seconds, which the box shows as "nog 10:00". A fixed time would make
    // the countdown depend on when the code is asked for.
    const std::string expires = isoMoment(store.clock().nowMicros() + 600'000'000);
    return LocalHttpServer::Reply{200, {}, QByteArray::fromStdString(R"({"code":"K7Q-2M9","expires_at":")" + expires + "\"}")};
  });
  server.on("/app/snapshot", LocalHttpServer::Reply{204, {}, {}});
  QNetworkAccessManager network;
  auto api = std::make_shared<HttpPostbusApi>(base, network, store.clock(), store.timers());
  // Declared last, so the client is destroyed before the api, network, screen and server it was
  // built on.
  PostbusSync client(store.backend(), base, api, store.memory(), [] { return true; }, store.clock(), store.timers());

  ClaudeLinkSheet::show(screen.place(), client);
  screen.settle();
  auto* sheet = top(screen)->content()->findChild<ClaudeLinkSheet*>();
  // findChild() searches only below an object, so the case where the route's content is the sheet
  // itself needs its own cast.
  if (!sheet) sheet = qobject_cast<ClaudeLinkSheet*>(top(screen)->content());
  ASSERT_TRUE(sheet);
  // The reply comes over a real local connection, so the test waits until the links are in before
  // it reads the texts.
  testing::waitUntil([&] { return client.links().has_value(); });
  screen.settle();

  const QString all = shownTexts(sheet).join(QLatin1Char('|'));
  EXPECT_TRUE(all.contains(base + QStringLiteral("/mcp"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Claude › Instellingen › Connectors › Eigen connector"))) << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Plak de link en vul de code in")));
  EXPECT_TRUE(all.contains(QStringLiteral("AI|sinds "))) << "a link without a name: " << all.toStdString();
  EXPECT_TRUE(all.contains(QStringLiteral("Alles weghalen")));

  ASSERT_TRUE(sheet->codeButton());
  EXPECT_EQ(sheet->codeButton()->label(), QStringLiteral("Code"));
  tap(sheet->codeButton());
  testing::waitUntil([&] { return sheet->codeBox() != nullptr && !client.busy(); });
  // A QPointer turns null when its object is destroyed, which is how the end of the test sees that
  // the box is gone.
  QPointer<CodeBox> box = sheet->codeBox();
  EXPECT_EQ(box->codeText(), QStringLiteral("K7Q-2M9"));
  EXPECT_EQ(box->leftText(), QStringLiteral("nog 10:00"));
  // Moves the harness's time instead of waiting, so the countdown drops by exactly one second.
  screen.advance(1s);
  EXPECT_EQ(box->leftText(), QStringLiteral("nog 9:59"));

  // Unlinking asks first; saying no sends nothing.
  tap(sheet->findChild<QWidget*>(QStringLiteral("unlink")));
  screen.settle();
  QWidget* no = top(screen)->findChild<QWidget*>(QStringLiteral("confirmNo"));
  ASSERT_TRUE(no);
  EXPECT_TRUE(shownTexts(top(screen)).contains(QStringLiteral("AI ontkoppelen?")));
  tap(no);
  screen.settle();
  EXPECT_TRUE(server.requestsFor("/app/links/L1").empty());

  // Closing the sheet ends the box and its timer.
  ASSERT_TRUE(box->ticking());
  top(screen)->pop();
  screen.settle();
  // Objects released with deleteLater() stay alive until their deferred delete event is handled.
  // Sending those events now makes the check on the box independent of the event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(box);
  // Counted after the sheet is gone, as the base for the check that three more seconds add no
  // timers.
  const std::size_t timers = screen.folder.time.pendingTimers();
  screen.advance(3s);
  EXPECT_LE(screen.folder.time.pendingTimers(), timers) << "a timer still ticks for the closed sheet";
  client.dispose();
}

}  // namespace
}  // namespace vamsu::app
