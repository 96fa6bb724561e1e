#pragma once

#include <map>
#include <string>

#include "platform/records/RecordStore.h"

namespace vamsu::testing {

// Records in memory; `unreadable` makes every load fail as a store that
// cannot be read, `refuseSaves` every save answer false.
class FakeRecordStore final : public RecordStore {
 public:
  std::map<std::string, CloudRecord> records;
  bool unreadable = false;
  bool refuseSaves = false;

  std::optional<CloudRecord> load(const std::string& name) override {
    if (unreadable) throw RecordStoreError("made to fail");
    const auto it = records.find(name);
    if (it == records.end()) return std::nullopt;
    return it->second;
  }
  bool save(const std::string& name, const CloudRecord& record) override {
    if (refuseSaves) return false;
    records[name] = record;
    return true;
  }
};

}  // namespace vamsu::testing
