/*
 * Runs RoosterSync over a study folder with one course and a local server that plays the timetable
 * feed, then looks at the events in the folder and the "rooster" setting. fetch() sets the link,
 * starts the download and returns once it has settled, so a test can check right after it. The
 * last test needs neither and only checks which address a typed link becomes.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/data/device/FileMemory.h"
#include "app/data/rooster/RoosterMerge.h"
#include "app/data/rooster/RoosterSync.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/StudyFolder.h"
#include "tests/support/Waiting.h"

// The timetable feed's download against a real local web server, and its
// link rewrite.
namespace vamsu::app {
namespace {

using testing::LocalHttpServer;

class RoosterSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Written before openBackend(), so the backend knows the course from the start.
    folder.write(Json{{"programs", {{{"id", "p"}, {"name", "P"}, {"sort", 1}}}},
                      {"courses", {{{"id", "wis"}, {"name", "Wiskunde"}, {"code", "WISB101"}, {"sort", 1}}}}});
    backend = folder.openBackend();
    sync = std::make_unique<RoosterSync>(*backend, memory, folder.time, folder.time, [] { return true; });
  }
  Future<Done> fetch() {
    const QString link = server.url(QStringLiteral("/rooster.ics")).toString();
    sync->setLink(link);
    Future<Done> f = sync->fetch(link, server.url(QStringLiteral("/rooster.ics")));
    // However long the local server and the pool take.
    testing::waitUntil([&] {
      testing::turn();
      return f.isDone();
    });
    return f;
  }

  testing::StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<RoosterSync> sync;
  LocalHttpServer server;
};

TEST_F(RoosterSyncTest, APageThatIsNoCalendarIsRecordedAndAServerErrorOnlyAsAnAttempt) {
  server.on(QStringLiteral("/rooster.ics"), LocalHttpServer::Reply{500, {}, "kapot", {}});
  ASSERT_TRUE(fetch().isDone());
  // A 500 says nothing about the link itself, so only the attempt is noted and the setting stays
  // unwritten.
  EXPECT_TRUE(sync->lastAttempt());
  EXPECT_FALSE(sync->lastCheck());
  EXPECT_FALSE(memory.read("rooster"));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("accept"), "text/calendar, */*;q=0.5");

  // A 404 comes with a page that is no calendar, so this one is stored, with its time and "fout".
  server.on(QStringLiteral("/rooster.ics"), LocalHttpServer::Reply{404, {}, "weg", {}});
  ASSERT_TRUE(fetch().isDone());
  EXPECT_EQ(sync->error(), QStringLiteral("Dit is geen agenda."));
  const auto stored = memory.read("rooster");
  ASSERT_TRUE(stored);
  EXPECT_EQ((*stored)["link"], sync->link()->toStdString());
  EXPECT_EQ((*stored)["op"], folder.time.nowMillis());
  EXPECT_EQ((*stored)["fout"], true);
}

TEST_F(RoosterSyncTest, ACalendarIsMergedIntoTheEventsWithItsCourse) {
  // Counted from the fake clock the sync runs on, so the event lies three days ahead whatever the
  // real date is.
  const QDate day = QDateTime::fromMSecsSinceEpoch(folder.time.nowMillis()).date().addDays(3);
  const QByteArray text = "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:a\r\nSUMMARY:WISB101 hoorcollege\r\nDTSTART:" +
                          day.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                          "T090000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  server.on(QStringLiteral("/rooster.ics"), LocalHttpServer::Reply{200, {}, text, {}});
  ASSERT_TRUE(fetch().isDone());
  EXPECT_FALSE(sync->error());
  const Json events = folder.stored()["events"];
  ASSERT_EQ(events.size(), 1u);
  // The summary names WISB101, which ties the event to the course with that code.
  EXPECT_EQ(events[0]["course_id"], "wis");
  EXPECT_EQ(events[0]["kind"], "lecture");
  EXPECT_EQ(events[0]["source"], "rooster");
  EXPECT_FALSE(memory.read("rooster").value().contains("fout"));
}

TEST(RoosterUrl, WebcalAndHttpAreFetchedOverHttps) {
  struct Case {
    const char* link;
    const char* address;  // empty: none
  };
  for (const Case c : {Case{" WEBCAL://rooster.uu.nl/a.ics ", "https://rooster.uu.nl/a.ics"},
                       Case{"webcals://x.nl/b", "https://x.nl/b"}, Case{"Http://x.nl/c", "https://x.nl/c"},
                       Case{"https://x.nl/d", "https://x.nl/d"}, Case{"https://x.nl/a b", ""},
                       Case{"ftp://x.nl/e", ""}, Case{"https:///e", ""}, Case{"", ""}}) {
    SCOPED_TRACE(c.link);
    const auto url = roosterUrl(QString::fromLatin1(c.link));
    // No address turns into a null QString, which equals the empty one from the case.
    EXPECT_EQ(url ? url->toString() : QString(), QString::fromLatin1(c.address));
  }
}

}  // namespace
}  // namespace vamsu::app
