/*
 * Gives store tests a loaded store, short ways to build its input and a way to read the result
 * from disk. A test builds rows with `programRow` and `courseRow`, sets the day or a device
 * setting where that matters, and calls `open`. After acting on the store it can look up a saved
 * row with `storedRow`. The folder, its clock and the settings belong to the fixture, so they stay
 * when `open` is called again.
 */
#pragma once

#include <QDateTime>

#include <gtest/gtest.h>

#include <memory>

#include "app/data/device/FileMemory.h"
#include "app/data/store/AppStore.h"
#include "app/data/store/devices/OtherDevices.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/lockbridge/TagSwitch.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "tests/support/StudyFolder.h"

namespace vamsu::app::testing {

using vamsu::testing::finish;
using vamsu::testing::readBytes;
using vamsu::testing::spin;
using vamsu::testing::StudyFolder;

// A store over a study folder on disk, its device settings in the same
// folder, on the folder's fake clock.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { useAppLocale("nl"); }

  // Loads the study as written; the store's first load done.
  AppStore& open(const Json& tables) {
    // The previous store works on `*backend`, so it has to go before the backend is replaced.
    store.reset();
    folder.write(tables);
    backend = folder.openBackend();
    // The folder's clock serves twice, as the time of day and as the source of timers, so one
    // advance moves both.
    store = std::make_unique<AppStore>(*backend, memory, folder.time, folder.time);
    EXPECT_TRUE(finish(store->loadAll()));
    spin();
    return *store;
  }

  // Noon of that local day.
  void setToday(int year, int month, int day) {
    // The clock counts in microseconds and Qt gives milliseconds, hence the factor 1000. Noon
    // leaves hours on both sides before the date changes.
    folder.time.setMicros(QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch() * 1000);
  }

  void setSetting(const std::string& key, const Json& value) { memory.write(key, value); }
  std::optional<Json> setting(const std::string& key) const { return memory.read(key); }

  StudyFolder folder;
  FileMemory memory{[this] { return folder.dir.path(); }};
  std::shared_ptr<LocalBackend> backend;
  std::unique_ptr<AppStore> store;
};

inline Json programRow(const char* id, Json extra = Json::object()) {
  Json row{{"id", id}, {"name", id}, {"sort", 1}};
  // `extra` goes in last, so it can replace a default such as the name, which is otherwise the id.
  // It has to be a JSON object; `get_ref` throws on another type.
  for (const auto& [k, v] : extra.get_ref<const Json::object_t&>()) row[k] = v;
  return row;
}

inline Json courseRow(const char* id, int sort, Json extra = Json::object()) {
  Json row{{"id", id}, {"name", id}, {"sort", sort}};
  for (const auto& [k, v] : extra.get_ref<const Json::object_t&>()) row[k] = v;
  return row;
}

// The stored row of that id, or null.
inline Json storedRow(const StudyFolder& folder, const char* table, const char* id) {
  // Reads the study as it is on disk, so a change that is only in the store's lists does not show
  // up here.
  const Json tables = folder.stored();
  if (!tables.contains(table)) return Json();
  for (const Json& row : tables[table]) {
    if (row.value("id", std::string()) == id) return row;
  }
  return Json();
}

}  // namespace vamsu::app::testing
