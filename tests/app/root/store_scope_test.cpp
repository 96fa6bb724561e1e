/*
 * Mounts one store over a small widget tree and counts how often two followers are called as rows
 * are written, the store is reset and one follower is deleted. Each count is compared with the one
 * before, so the order of the steps matters.
 */
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/StudyFolder.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/ui/base/StoreScope.h"

namespace vamsu::app {
namespace {

using testing::finish;
using testing::spin;
using testing::StudyFolder;

TEST(StoreScopeTest, ScreensBelowTheScopeFollowOnlyWhatTheyShowForAsLongAsTheyLive) {
  StudyFolder folder;
  folder.write(Json{{"programs", {Json{{"id", "p"}, {"name", "Studie"}, {"sort", 1}}}}});
  FileMemory memory{[&] { return folder.dir.path(); }};
  auto backend = folder.openBackend();
  AppStore store(*backend, memory, folder.time, folder.time);
  ASSERT_TRUE(finish(store.loadAll()));

  // Declared after the store, so root and its child widgets are destroyed while the store still
  // exists.
  QWidget root;
  new StoreScope(store, &root);
  auto* page = new QWidget(&root);
  auto* tasks = new QWidget(page);
  auto* both = new QWidget(page);
  auto* handler = new QWidget(page);

  int taskUpdates = 0, bothUpdates = 0;
  StoreScope::follow(tasks, {&AppStore::tasksChanged}, [&] { ++taskUpdates; });
  StoreScope::follow(both, {&AppStore::tasksChanged, &AppStore::coursesChanged, &AppStore::loadedChanged},
                     [&] { ++bothUpdates; });
  // The handler is a grandchild of root, so the lookup has to get past page to reach the scope.
  EXPECT_EQ(&StoreScope::read(handler), &store);

  // The row carries title, name and date so that one shape serves all three tables. The ASSERT
  // leaves only this lambda, not the test.
  const auto add = [&](const char* table) {
    const Json row{{"title", "x"}, {"name", "x"}, {"date", "2024-06-12"}};
    ASSERT_TRUE(finish(store.write(table, [&] { return backend->insert(table, row); })));
    spin();
  };
  add("tasks");
  EXPECT_EQ(taskUpdates, 1);
  EXPECT_EQ(bothUpdates, 1);
  add("courses");
  EXPECT_EQ(taskUpdates, 1) << "a table the widget does not show";
  EXPECT_EQ(bothUpdates, 2);
  add("events");
  store.reset();
  EXPECT_EQ(taskUpdates, 1);
  EXPECT_EQ(bothUpdates, 3);

  // The counter outlives the widget, so a late call would show as 4 instead of 3. For tasks the
  // reload adds nothing: 1 plus the one insert gives 2.
  delete both;
  ASSERT_TRUE(finish(store.loadAll()));
  add("tasks");
  EXPECT_EQ(taskUpdates, 2);
  EXPECT_EQ(bothUpdates, 3) << "a widget that is gone follows nothing";

  QWidget outside;
  EXPECT_THROW(StoreScope::read(&outside), std::logic_error);
  EXPECT_THROW(StoreScope::follow(&outside, {&AppStore::tasksChanged}, [] {}), std::logic_error);
}

}  // namespace
}  // namespace vamsu::app
