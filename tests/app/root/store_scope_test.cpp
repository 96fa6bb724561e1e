#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/app/store/StoreTesting.h"
#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/ui/root/StoreScope.h"

namespace vamsu::app {
namespace {

using testing::StudyFolder;

TEST(StoreScopeTest, ScreensBelowTheScopeReadTheStoreAndFollowItOnlyWhenAsked) {
  StudyFolder folder;
  FileMemory memory{[&] { return folder.dir.path(); }};
  auto backend = folder.openBackend();
  AppStore store(*backend, memory, folder.time, folder.time);

  QWidget root;
  new StoreScope(store, &root);
  auto* page = new QWidget(&root);
  auto* view = new QWidget(page);
  auto* handler = new QWidget(page);

  int rebuilds = 0, oldRebuilds = 0;
  EXPECT_EQ(&StoreScope::of(view, [&] { ++oldRebuilds; }), &store);
  // A view asks again each time it builds; only its last rebuild runs.
  EXPECT_EQ(&StoreX::store(view, [&] { ++rebuilds; }), &store);
  EXPECT_EQ(&StoreX::act(handler), &store);

  store.reset();
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(oldRebuilds, 0);

  delete view;
  store.reset();
  EXPECT_EQ(rebuilds, 1) << "a view that is gone is not rebuilt";

  QWidget outside;
  EXPECT_THROW(StoreScope::read(&outside), std::logic_error);
  EXPECT_THROW(StoreScope::of(&outside, [] {}), std::logic_error);
}

}  // namespace
}  // namespace vamsu::app
