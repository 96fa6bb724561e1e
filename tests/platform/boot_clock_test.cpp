#include <QFile>
#include <QSysInfo>

#include <gtest/gtest.h>

#include "platform/boot/BootClock.h"

namespace vamsu {
namespace {

TEST(BootClockTest, BootIdIsTheKernelsBootSession) {
  const std::optional<std::string> id = BootClock::system().bootId();
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(*id, QSysInfo::bootUniqueId().toStdString());
}

// /proc/uptime counts from the boot through sleep, as the trusted clock
// needs; a clock that stops while the machine sleeps falls behind it.
TEST(BootClockTest, SecondsCountFromTheBootIncludingSleep) {
  QFile uptime("/proc/uptime");
  ASSERT_TRUE(uptime.open(QIODevice::ReadOnly));
  const double before = uptime.readAll().split(' ').front().toDouble();
  const double seconds = BootClock::system().seconds();
  EXPECT_GE(seconds, before);
  EXPECT_LT(seconds, before + 1.0);
}

}  // namespace
}  // namespace vamsu
