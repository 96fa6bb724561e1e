/*
 * Checks the two ends of the camera's frame path: a queue that hands frames and posted work to one
 * consumer, and a source that plays pictures from a folder as if a camera saw them. Flat grey
 * pictures make each frame recognisable by one pixel. Timing is tested by asking for frames at
 * given moments on a hand-set clock; threading is tested with real threads that signal through
 * atomics, so no test sleeps for a guessed time.
 */
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/camera/CameraQueue.h"
#include "platform/camera/FolderFrameSource.h"
#include "platform/time/MonotonicClock.h"
#include "tests/support/TouchpointFrames.h"

namespace vamsu::camera {
namespace {

QImage plain(int grey) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(qRgb(grey, grey, grey));
  return picture;
}

TEST(CameraQueue, ANewerFrameReplacesOneNotTakenAndWorkGoesFirst) {
  std::vector<QString> done;
  CameraQueue queue("vamsu.mactikcamera",
                    [&](const QImage& frame) { done.push_back(QString::number(qRed(frame.pixel(0, 0)))); },
                    CameraQueue::Mode::manual);
  // In manual mode nothing runs until runPending, so both offers wait together: grey 2 takes the
  // place of grey 1, which counts as dropped. The work posted afterwards still runs before the
  // frame, giving a, b, 2.
  queue.offer(plain(1));
  queue.offer(plain(2));
  queue.post([&] { done.push_back("a"); });
  queue.post([&] { done.push_back("b"); });
  EXPECT_TRUE(queue.runPending());
  EXPECT_EQ(done, (std::vector<QString>{"a", "b", "2"}));
  EXPECT_EQ(queue.framesTaken(), 1u);
  EXPECT_EQ(queue.framesDropped(), 1u);
  EXPECT_FALSE(queue.runPending());
}

TEST(CameraQueue, ItsThreadRunsWorkInOrder) {
  std::vector<int> order;
  std::thread::id worker;
  std::atomic<bool> slow{false};
  {
    CameraQueue queue("vamsu.mactikcamera", [](const QImage&) {});
    for (int i = 0; i < 50; ++i) {
      queue.post([&, i] {
        worker = std::this_thread::get_id();
        order.push_back(i);
      });
    }
    // Posted last, so once it has run in order the fifty before it have too. The flag is declared
    // outside the queue's scope and so outlives the queue.
    queue.post([&] {
      slow = true;
      slow.notify_all();
    });
    // However long the queue's thread takes to come to it.
    slow.wait(false);
  }
  ASSERT_EQ(order.size(), 50u);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
  EXPECT_NE(worker, std::this_thread::get_id());
}

struct SteppedClock final : MonotonicClock {
  // Stands still until a test sets it, which fixes the moment a screenLight call counts from.
  double now = 0;
  double seconds() const override { return now; }
};

TEST(FolderFrameSource, PlaysThePicturesInNameOrderForTheirTimeAndAgain) {
  QTemporaryDir folder;
  // The second figure is milliseconds, and 0 plays as one frame of 1/30 s. The pictures therefore
  // start at 0, 0.033 and 0.533 s, and the round ends at 0.567 s.
  testing::writeRecording(folder.path(), {{plain(10), 0}, {plain(20), 500}, {plain(30), 0}});
  // A file that is no picture must not raise the count above 3.
  QFile(folder.filePath("notes.txt")).open(QIODevice::WriteOnly);
  SteppedClock clock;
  FolderFrameSource source(folder.path(), FolderFrameSource::Lighting::none, clock);
  EXPECT_EQ(source.access(), FrameSource::Access::granted);
  ASSERT_EQ(source.pictures(), 3u);
  const auto greyAt = [&](double t) { return qRed(source.frameAt(t).pixel(4, 4)); };
  EXPECT_EQ(greyAt(0), 10);
  EXPECT_EQ(greyAt(0.04), 20);
  EXPECT_EQ(greyAt(0.5), 20);
  EXPECT_EQ(greyAt(0.54), 30);
  const double length = 1 / 30.0 + 0.5 + 1 / 30.0;
  EXPECT_EQ(greyAt(length + 0.01), 10);
  EXPECT_EQ(source.frameAt(0).format(), QImage::Format_RGB32);

  QTemporaryDir empty;
  EXPECT_EQ(FolderFrameSource(empty.path(), FolderFrameSource::Lighting::none, clock).access(),
            FrameSource::Access::noDevice);
  EXPECT_EQ(FolderFrameSource(empty.filePath("none"), FolderFrameSource::Lighting::none, clock).access(),
            FrameSource::Access::noDevice);
}

TEST(FolderFrameSource, TheScreenLightsItsFramesAFewFramesLate) {
  QTemporaryDir folder;
  testing::writeRecording(folder.path(), {{plain(100), 0}});
  SteppedClock clock;
  FolderFrameSource lit(folder.path(), FolderFrameSource::Lighting::screen, clock);
  FolderFrameSource replay(folder.path(), FolderFrameSource::Lighting::none, clock);
  clock.now = 10;
  lit.screenLight(0.85);
  replay.screenLight(0.85);
  const auto greyAt = [&](FolderFrameSource& source, double t) { return qRed(source.frameAt(t).pixel(4, 4)); };
  EXPECT_EQ(greyAt(lit, 10.05), 100) << "not yet seen 50 ms on";
  // The change made at 10 shows somewhere between 50 and 110 ms later; switching off at 11 lags
  // just as long.
  EXPECT_GT(greyAt(lit, 10.11), 130);
  EXPECT_EQ(greyAt(replay, 10.11), 100);
  clock.now = 11;
  lit.screenLight(0);
  EXPECT_GT(greyAt(lit, 11.05), 130);
  EXPECT_EQ(greyAt(lit, 11.11), 100);
}

TEST(FolderFrameSource, DeliversFramesFromItsOwnThreadUntilStopped) {
  QTemporaryDir folder;
  testing::writeRecording(folder.path(), {{plain(50), 0}});
  FolderFrameSource source(folder.path(), FolderFrameSource::Lighting::screen, MonotonicClock::system());
  std::atomic<int> frames{0};
  std::atomic<bool> elsewhere{true};
  const auto ui = std::this_thread::get_id();
  ASSERT_TRUE(source.start([&](const QImage& frame) {
    // Noted in a flag that never returns to true, so one bad frame among many still fails the
    // test.
    if (std::this_thread::get_id() == ui || frame.isNull()) elsewhere = false;
    ++frames;
    frames.notify_all();
  }));
  // Two frames, however long a busy machine takes to play them.
  while (frames < 2) frames.wait(frames.load());
  source.stop();
  const int seen = frames;
  EXPECT_GE(seen, 2);
  EXPECT_TRUE(elsewhere);
  // While a twin source plays two frames of its own, the stopped one plays
  // none.
  FolderFrameSource twin(folder.path(), FolderFrameSource::Lighting::screen, MonotonicClock::system());
  std::atomic<int> twinFrames{0};
  ASSERT_TRUE(twin.start([&](const QImage&) {
    ++twinFrames;
    twinFrames.notify_all();
  }));
  while (twinFrames < 2) twinFrames.wait(twinFrames.load());
  // Stopped before the test ends because twinFrames, declared after the twin, is destroyed before
  // it while the callback still refers to it.
  twin.stop();
  EXPECT_EQ(frames, seen);
}

}  // namespace
}  // namespace vamsu::camera
