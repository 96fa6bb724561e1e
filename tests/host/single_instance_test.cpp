#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "host/SingleInstance.h"
#include "tests/support/Waiting.h"

namespace vamsu::host {
namespace {

// The lock elects one running launch per data folder; a later launch asks
// it to come forward and stands down (its connection waits in the socket's
// queue while the running one is busy), and once it ends the next one runs.
TEST(SingleInstance, TheLockHolderRunsAndALaterLaunchAsksItForward) {
  QTemporaryDir locks, data;
  auto first = std::make_unique<SingleInstance>(data.path(), nullptr, locks.path());
  ASSERT_TRUE(first->becomePrimary());
  QSignalSpy reopened(first.get(), &SingleInstance::reopenRequested);

  SingleInstance second(data.path(), nullptr, locks.path());
  EXPECT_FALSE(second.becomePrimary());
  // However long the running one takes to read the request here.
  vamsu::testing::waitUntil([&] { return !reopened.isEmpty(); });

  SingleInstance elsewhere(data.filePath("other"), nullptr, locks.path());
  EXPECT_TRUE(elsewhere.becomePrimary()) << "another data folder has its own";

  first.reset();
  SingleInstance third(data.path(), nullptr, locks.path());
  EXPECT_TRUE(third.becomePrimary()) << "the lock went with its holder";
}

}  // namespace
}  // namespace vamsu::host
