/*
 * Runs OldClaudeKey::wipeOnce against a fresh preference file, a scripted secret store and an
 * environment built per table row. The done flag in the preferences decides whether the store is
 * asked at all, and the store's answer then decides whether the flag is set. The last test asks
 * the platform's real store instead.
 */
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "host/OldClaudeKey.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"

namespace vamsu::host {
namespace {

class FakeSecrets : public SecretStore {
 public:
  Removal answer = Removal::Removed;
  int calls = 0;
  std::string service, account;
  Removal removeGenericPassword(const std::string& s, const std::string& a) override {
    ++calls;
    service = s;
    account = a;
    return answer;
  }
};

TEST(OldClaudeKey, Table) {
  struct Case {
    const char* name;
    const char* data;
    const char* foto;
    bool alreadyDone;
    SecretStore::Removal answer;
    int calls;
    bool flagAfter;
  } cases[] = {
      {"removed", nullptr, nullptr, false, SecretStore::Removal::Removed, 1, true},
      {"not found", nullptr, nullptr, false, SecretStore::Removal::NotFound, 1, true},
      {"failure retries later", nullptr, nullptr, false, SecretStore::Removal::Failed, 1, false},
      {"already done", nullptr, nullptr, true, SecretStore::Removal::Failed, 0, true},
      {"trial run", "/tmp/demo", nullptr, false, SecretStore::Removal::Removed, 0, false},
      {"screenshot run", nullptr, "/tmp/a.png", false, SecretStore::Removal::Removed, 0, false},
      {"empty data still runs", "", nullptr, false, SecretStore::Removal::Removed, 1, true},
      {"empty foto still runs", nullptr, "", false, SecretStore::Removal::NotFound, 1, true},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    PreferenceStore prefs(dir.filePath("std.json"));
    // Set before the call, so this row proves the flag alone stops it: the store would answer
    // Failed, yet it is not asked and the flag stays.
    if (c.alreadyDone) prefs.set(OldClaudeKey::kDoneKey, PrefValue(true));
    FakeSecrets secrets;
    secrets.answer = c.answer;
    QProcessEnvironment env;
    // A null column leaves the variable unset while "" inserts it empty; the rows with an empty
    // value expect the removal to run just as if it were unset.
    if (c.data) env.insert("VAMSU_DATA", c.data);
    if (c.foto) env.insert("VAMSU_FOTO", c.foto);

    OldClaudeKey::wipeOnce(prefs, secrets, env, "nl.vamsu.tirlu");
    EXPECT_EQ(secrets.calls, c.calls) << c.name;
    EXPECT_EQ(prefs.boolValue(OldClaudeKey::kDoneKey).value_or(false), c.flagAfter) << c.name;
    // The fake fills these strings only when called, so rows that expect no call have nothing to
    // compare. The service is the id given to wipeOnce with ".claude" behind it.
    if (c.calls) {
      EXPECT_EQ(secrets.service, "nl.vamsu.tirlu.claude");
      EXPECT_EQ(secrets.account, "api-sleutel");
    }
  }
}

TEST(OldClaudeKey, LinuxStoreHasNothingToRemove) {
  EXPECT_EQ(SecretStore::create()->removeGenericPassword("x.claude", "api-sleutel"),
            SecretStore::Removal::NotFound);
}

}  // namespace
}  // namespace vamsu::host
