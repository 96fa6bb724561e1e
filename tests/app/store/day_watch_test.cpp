#include <QSignalSpy>

#include <gtest/gtest.h>

#include "tests/support/ScopedEnv.h"
#include "tests/support/StudyFolder.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"

namespace vamsu::app {
namespace {

using namespace std::chrono_literals;
using testing::StudyFolder;

std::int64_t microsAt(const QDateTime& moment) { return moment.toMSecsSinceEpoch() * 1000; }

QDateTime localAt(std::int64_t micros) {
  return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime);
}

class DayWatch : public ::testing::Test {
 protected:
  std::unique_ptr<AppStore> startAt(const QDateTime& moment) {
    // Only the day timer: the lock-state poll stays out under the marker.
    env.set("VAMSU_TEST", "true");
    folder.time.setMicros(microsAt(moment));
    backend = folder.openBackend();
    auto store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    store->watchDays();
    return store;
  }

  testing::ScopedEnv env;
  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
};

// Around the clock changes of spring and autumn: every day, 23 or 25 hours
// long or not, ends one second after its own midnight, whatever the zone.
TEST_F(DayWatch, FiresASecondAfterEveryLocalMidnight) {
  for (const QDate first : {QDate(2024, 3, 8), QDate(2024, 3, 29), QDate(2024, 10, 25),
                            QDate(2024, 10, 31), QDate(2024, 4, 4), QDate(2024, 9, 5)}) {
    auto store = startAt(QDateTime(first, QTime(15, 30)));
    std::vector<QDateTime> fired;
    QObject::connect(store.get(), &AppStore::dayChanged,
                     [&] { fired.push_back(localAt(folder.time.nowMicros())); });
    folder.time.advance(std::chrono::hours(24 * 4));
    ASSERT_EQ(fired.size(), 4u) << first.toString(Qt::ISODate).toStdString();
    for (int day = 0; day < 4; ++day) {
      const QDate date = first.addDays(day + 1);
      EXPECT_EQ(fired[day], date.startOfDay().addSecs(1)) << date.toString(Qt::ISODate).toStdString();
    }
  }
}

TEST_F(DayWatch, ComingBackDaysLaterNotifiesOnceAndWatchesTheComingMidnight) {
  auto store = startAt(QDateTime(QDate(2024, 6, 10), QTime(22, 0)));
  QSignalSpy changed(store.get(), &AppStore::dayChanged);
  QDateTime last;
  QObject::connect(store.get(), &AppStore::dayChanged, [&] { last = localAt(folder.time.nowMicros()); });

  // Asleep: no timer ran while the clock moved on by three days.
  const QDateTime back(QDate(2024, 6, 13), QTime(9, 15));
  folder.time.setMicros(microsAt(back));
  store->checkDay();
  store->checkDay();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(folder.time.pendingTimers(), 1u);

  folder.time.advance(std::chrono::hours(15));
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(last, QDateTime(QDate(2024, 6, 14), QTime(0, 0, 1)));

  // The same day again changes nothing.
  store->checkDay();
  EXPECT_EQ(changed.count(), 2);
}

}  // namespace
}  // namespace vamsu::app
