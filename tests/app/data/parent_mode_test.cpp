/*
 * Takes ParentMode through its life: setting and checking codes, the wait after wrong ones, the
 * rescue code, mailed codes and the queue of strikes. Its MailService posts to a local server,
 * which answers 200 unless a test says otherwise, and the tests learn a mailed code from the
 * request body, as the record does not hold it in clear. The record lives under "oudermodus" in a
 * FileMemory, so a second ParentMode on the same memory stands for a new start of the app. The
 * fake clock moves only by time.advance(), so waits and expiry are exact.
 */
#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/store/parent/MailService.h"
#include "app/data/store/parent/ParentMode.h"
#include "platform/json/Json.h"
#include "tests/support/FakeTime.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/Waiting.h"

namespace vamsu::app {
namespace {

using testing::LocalHttpServer;

// Waits on the event loop (pool digests, HTTP) for a future, however long
// that takes; the fake clock does not move meanwhile.
template <typename T>
const T& settle(const Future<T>& f) {
  testing::waitUntil([&] { return f.isDone(); });
  // A failed future throws here, which ends a test that expects success and lets EXPECT_THROW
  // catch a refused request.
  if (f.error()) std::rethrow_exception(f.error());
  // The reference may not outlive the future passed in, so callers copy the result or use it
  // within the same expression.
  return f.value();
}

LocalHttpServer::Reply answer(int status) { return {status, {}, QByteArray("{}"), LocalHttpServer::Hold::None}; }

class ParentModeTest : public ::testing::Test {
 protected:
  ParentModeTest() {
    mail.setBase(server.url(QStringLiteral("/")));
    server.on(QStringLiteral("/api/oudercode"), answer(200));
    server.on(QStringLiteral("/api/ouderstrike"), answer(200));
  }

  std::optional<Json> record() const { return memory.read("oudermodus"); }
  // The code that went out in the last request to that path.
  QString sentCode() const {
    // Takes the last request, so a test must have sent a code first: back() on an empty list is
    // undefined.
    const auto sent = server.requestsFor(QStringLiteral("/api/oudercode"));
    return QString::fromStdString(Json::parse(sent.back().body.toStdString())["code"].get<std::string>());
  }
  void withEmail() {
    settle(parent->setCode(QStringLiteral("1234")));
    settle(parent->setEmail(QStringLiteral("ouder@example.org")));
  }

  QTemporaryDir dir;
  FileMemory memory{[this] { return dir.path(); }};
  testing::FakeTime time;
  LocalHttpServer server;
  MailService mail{QUrl(), time};
  // Declared last, so it is built after the memory, clock and mail it is given and destroyed
  // before them.
  std::unique_ptr<ParentMode> parent = std::make_unique<ParentMode>(memory, time, mail);
};

TEST_F(ParentModeTest, TurningOnStoresOnlySlowDigests) {
  EXPECT_TRUE(settle(parent->check(QStringLiteral("0000")))) << "off lets every code through";
  EXPECT_FALSE(record()) << "and writes nothing";

  settle(parent->setCode(QStringLiteral("1234")));
  const QString rescue = settle(parent->newRescue());
  const auto r = record();
  ASSERT_TRUE(r);
  std::vector<std::string> keys;
  for (const auto& [k, v] : r->items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"zout", "code", "herstel"}));
  EXPECT_EQ((*r)["zout"].get<std::string>().size(), 24u);
  const std::string code = (*r)["code"].get<std::string>();
  EXPECT_EQ(code.size(), 64u);
  EXPECT_EQ(QString::fromStdString(code), QString::fromStdString(code).toLower());
  const std::string text = r->dump();
  EXPECT_EQ(text.find("1234"), std::string::npos);
  EXPECT_EQ(text.find(rescue.toStdString()), std::string::npos);
  EXPECT_TRUE(parent->unlocked());

  // A new start reads the record locked; the right code opens it.
  ParentMode again(memory, time, mail);
  // Unlocking belongs to the object and is not stored, so this one knows that a code is set but
  // starts locked.
  EXPECT_TRUE(again.codeSet());
  EXPECT_FALSE(again.unlocked());
  EXPECT_TRUE(settle(again.check(QStringLiteral("1234"))));
  EXPECT_TRUE(again.unlocked());

  settle(parent->turnOff());
  EXPECT_FALSE(record());
  settle(parent->setCode(QStringLiteral("1234")));
  EXPECT_NE((*record())["zout"], (*r)["zout"]) << "a new salt after turning off";
}

TEST_F(ParentModeTest, WrongCodesOfEveryKindShareOneGrowingWait) {
  settle(parent->setCode(QStringLiteral("1234")));
  settle(parent->newRescue());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(settle(parent->check(QStringLiteral("1111"))));
  // The wrong rescue code counts with the three above, so the next wrong code is the fifth and
  // brings the first wait, one minute.
  EXPECT_FALSE(settle(parent->checkRescue(QStringLiteral("AAAA2222"))));
  EXPECT_EQ(parent->wait(), std::nullopt) << "four wrong codes give no wait";
  EXPECT_FALSE(settle(parent->check(QStringLiteral("1111"))));
  ASSERT_TRUE(parent->wait());
  EXPECT_EQ(*parent->wait(), Duration(kMinute));
  EXPECT_EQ((*record())["fout"], 5);

  // During the wait even the right code is refused and nothing is counted.
  EXPECT_FALSE(settle(parent->check(QStringLiteral("1234"))));
  EXPECT_EQ(parent->failures(), 5);
  EXPECT_EQ(settle(parent->sendMailCode(QStringLiteral("nl"))), ParentMode::failedToSend()) << "no address yet";

  time.advance(kMinute + kSecond);
  // The wait is over, but the count of five stands, so this sixth wrong code doubles the wait to
  // two minutes.
  EXPECT_FALSE(settle(parent->check(QStringLiteral("1111"))));
  EXPECT_EQ(*parent->wait(), Duration(2 * kMinute));
  time.advance(2 * kMinute + kSecond);
  // A right code after the wait clears the count, the wait and the stored "fout".
  EXPECT_TRUE(settle(parent->check(QStringLiteral("1234"))));
  EXPECT_EQ(parent->failures(), 0);
  EXPECT_EQ(parent->wait(), std::nullopt);
  EXPECT_FALSE(record()->contains("fout"));
}

TEST_F(ParentModeTest, RescueCodeIgnoresCaseSpacesAndDashesAndStaysValid) {
  settle(parent->setCode(QStringLiteral("1234")));
  const QString rescue = settle(parent->newRescue());
  ASSERT_EQ(rescue.size(), 8);
  // The alphabet has 32 characters and leaves out I, O, 0 and 1, which are easily mixed up.
  for (QChar c : rescue) EXPECT_TRUE(QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ23456789").contains(c));
  // For a code ABCD2345 this types "abcd - 2345".
  const QString typed = rescue.left(4).toLower() + " - " + rescue.mid(4).toLower();
  EXPECT_TRUE(settle(parent->checkRescue(typed)));
  // A right rescue code is not used up: the same one opens twice.
  EXPECT_TRUE(settle(parent->checkRescue(rescue)));
}

TEST_F(ParentModeTest, ConfirmationIsSentInItsKeyOrderAndChecked) {
  EXPECT_EQ(settle(parent->sendConfirmCode(QStringLiteral("ouder@example.org"), QStringLiteral("en"))), std::nullopt);
  const auto sent = server.requestsFor(QStringLiteral("/api/oudercode"));
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  const QString code = sentCode();
  // Compared as text and not as parsed JSON, so the key order counts too.
  EXPECT_EQ(QString::fromUtf8(sent[0].body),
            R"({"email":"ouder@example.org","code":")" + code + R"(","taal":"en","doel":"bevestig"})");

  EXPECT_FALSE(parent->confirmCode(QStringLiteral("ander@example.org"), code)) << "another address";
  // The refused address above did not use the code up, and the space in the middle is skipped:
  // 123456 may be typed as 123 456.
  EXPECT_TRUE(parent->confirmCode(QStringLiteral("ouder@example.org"), code.left(3) + " " + code.mid(3)));
  EXPECT_FALSE(parent->confirmCode(QStringLiteral("ouder@example.org"), code)) << "used once";

  // Five wrong tries, then even the right code is refused.
  settle(parent->sendConfirmCode(QStringLiteral("ouder@example.org"), QStringLiteral("nl")));
  const QString second = sentCode();
  // Picks a code that differs from the sent one, even if that is 000000.
  const QString wrong = second == "000000" ? QStringLiteral("111111") : QStringLiteral("000000");
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(parent->confirmCode(QStringLiteral("ouder@example.org"), wrong));
  EXPECT_FALSE(parent->confirmCode(QStringLiteral("ouder@example.org"), second));
  EXPECT_EQ(parent->failures(), 0) << "confirmation tries never count as wrong codes";
}

TEST_F(ParentModeTest, MailServiceAnswersBecomeResults) {
  struct Case {
    int status;
    LocalHttpServer::Hold hold;
    std::optional<QString> result;
  };
  // A 302 counts as a failure, wherever its Location points; the held 200 does not arrive, so the
  // time limit decides.
  const std::vector<Case> cases{
      {429, LocalHttpServer::Hold::None, ParentMode::failedTooOften()},
      {500, LocalHttpServer::Hold::None, ParentMode::failedToSend()},
      {302, LocalHttpServer::Hold::None, ParentMode::failedToSend()},
      {200, LocalHttpServer::Hold::All, ParentMode::failedToSend()},
  };
  for (const Case& c : cases) {
    server.on(QStringLiteral("/api/oudercode"),
              LocalHttpServer::Reply{c.status, {{"Location", "https://elders.example/"}}, {}, c.hold});
    const auto sent = parent->sendConfirmCode(QStringLiteral("ouder@example.org"), QStringLiteral("nl"));
    if (c.hold != LocalHttpServer::Hold::None) {
      testing::waitUntil([&] { return server.held() > 0; });
      ASSERT_EQ(server.held(), 1);
      // The limit is 15 s: after 14 the future is still open, and the last second settles it.
      time.advance(std::chrono::seconds(14));
      QCoreApplication::processEvents();
      EXPECT_FALSE(sent.isDone()) << "still within the limit";
      time.advance(std::chrono::seconds(1));
    }
    EXPECT_EQ(settle(sent), c.result) << c.status;
    // The service did get this code, but a failed sending drops it, so it confirms nothing.
    EXPECT_FALSE(parent->confirmCode(QStringLiteral("ouder@example.org"), sentCode())) << "nothing pending";
  }
  server.release();

  // Plain http goes only to this machine.
  MailService elsewhere(QUrl(QStringLiteral("http://example.org/")), time);
  EXPECT_THROW(settle(elsewhere.post(QStringLiteral("/api/oudercode"), Json::object())), MailTransferError);
}

TEST_F(ParentModeTest, MailedRecoveryCodeWorksOnceAndExpires) {
  withEmail();
  EXPECT_EQ(settle(parent->sendMailCode(QStringLiteral("fr"))), std::nullopt);
  const QString code = sentCode();
  const auto body = Json::parse(server.requestsFor(QStringLiteral("/api/oudercode")).back().body.toStdString());
  EXPECT_EQ(body.dump(), R"({"email":"ouder@example.org","code":")" + code.toStdString() + R"(","taal":"fr"})");
  EXPECT_EQ(record()->dump().find(code.toStdString()), std::string::npos);
  EXPECT_TRUE(settle(parent->checkMailCode(code)));
  EXPECT_FALSE(settle(parent->checkMailCode(code))) << "once";
  EXPECT_EQ(parent->failures(), 0) << "no code out: nothing to count";

  settle(parent->sendMailCode(QStringLiteral("nl")));
  // At exactly kCodeValid the code has expired; unlike the used one above it counts as a wrong
  // code, as it was still out.
  time.advance(ParentMode::kCodeValid);
  EXPECT_FALSE(settle(parent->checkMailCode(sentCode()))) << "expired";
  EXPECT_EQ(parent->failures(), 1) << "an expired code counts";
}

TEST_F(ParentModeTest, StrikesLeaveTheQueueAsTheServiceTakesThem) {
  withEmail();
  std::vector<int> statuses{200, 404, 429};
  server.on(QStringLiteral("/api/ouderstrike"), [&statuses](const LocalHttpServer::Request&) {
    // Answers 200, then 404, then 429 for good, as the last status is never taken off.
    const int s = statuses.front();
    if (statuses.size() > 1) statuses.erase(statuses.begin());
    return answer(s);
  });
  // Queued while no address was set: a record written by an earlier run.
  Json stored = *record();
  const Moment nineOFive = localMoment(QDate(2024, 2, 3), 9, 5);
  const std::int64_t first = floorMillis(nineOFive);
  // The first entry has no "toestel" and goes out as "iphone"; the last has no kind and no usable
  // time, so it is dropped on reading.
  stored["strikes"] = Json::array({{{"soort", "noodstop"}, {"op", first}},
                                   {{"soort", "schermtijd"}, {"op", first + 1000}, {"toestel", "mac"}},
                                   {{"soort", "noodstop"}, {"op", first + 2000}, {"toestel", "mac"}},
                                   {{"op", "x"}}});
  Future<Done> written;
  memory.write("oudermodus", stored, [written] { written.complete(Done{}); });
  settle(written);
  parent = std::make_unique<ParentMode>(memory, time, mail);
  ASSERT_EQ(parent->strikes().size(), 3u) << "a malformed entry is dropped";

  settle(parent->sendStrikes(QStringLiteral("nl")));
  const auto sent = server.requestsFor(QStringLiteral("/api/ouderstrike"));
  ASSERT_EQ(sent.size(), 3u) << "nothing after the 429";
  EXPECT_EQ(sent[0].body.toStdString(),
            R"({"email":"ouder@example.org","soort":"noodstop","toestel":"iphone","datum":"2024-02-03","tijd":"09:05","taal":"nl"})");
  // 200 and 404 both take a strike off the queue and into the reported list; 429 stops the round,
  // so the third stays.
  ASSERT_EQ(parent->strikes().size(), 1u);
  EXPECT_EQ(parent->strikes()[0]["op"], first + 2000);
  EXPECT_EQ(parent->reported(), (std::vector<std::int64_t>{first, first + 1000}));
  EXPECT_EQ((*record())["gemeld"], Json::array({first, first + 1000}));

  // One strike per moment: neither a reported nor a queued one again.
  settle(parent->reportStrike(QStringLiteral("noodstop"), nineOFive, QStringLiteral("mac"), QStringLiteral("nl")));
  // 400 microseconds past the queued strike's millisecond still floors to first + 2000, so it is
  // the same moment.
  settle(parent->reportStrike(QStringLiteral("noodstop"), momentOfMicros((first + 2000) * 1000 + 400),
                              QStringLiteral("mac"), QStringLiteral("nl")));
  EXPECT_EQ(parent->strikes().size(), 1u);
}

TEST_F(ParentModeTest, OnlyTheLastThirtyReportedAreKept) {
  withEmail();
  for (int i = 0; i < ParentMode::kReportedKept + 1; ++i) {
    // Moments lie one second apart: i = 0 is 1,000,000 s, or 1,000,000,000 ms. One strike more
    // than is kept pushes that one out, so the list begins at 1,000,001,000.
    settle(parent->reportStrike(QStringLiteral("noodstop"), momentOfMicros((std::int64_t(1'000'000) + i) * 1'000'000),
                                QStringLiteral("mac"), QStringLiteral("nl")));
  }
  ASSERT_EQ(parent->reported().size(), std::size_t(ParentMode::kReportedKept));
  EXPECT_EQ(parent->reported().front(), (std::int64_t(1'000'000) + 1) * 1000);
  EXPECT_TRUE(parent->strikes().empty());
}

TEST_F(ParentModeTest, ARecordWithoutCodeIsOff) {
  Future<Done> written;
  // Salt and address are there, but without "code" the mode is off and no strikes are mailed.
  memory.write("oudermodus", Json::object({{"zout", "abc"}, {"mail", "x@y.z"}}), [written] { written.complete(Done{}); });
  settle(written);
  ParentMode read(memory, time, mail);
  EXPECT_FALSE(read.codeSet());
  EXPECT_FALSE(read.mailsStrikes());
}

}  // namespace
}  // namespace vamsu::app
