/*
 * Removes one stored secret and records in the preferences that this is done, so later calls
 * return at the first check.
 */
#include "host/OldClaudeKey.h"

#include "platform/prefs/PreferenceStore.h"
#include "platform/secrets/SecretStore.h"

namespace vamsu::host {

void OldClaudeKey::wipeOnce(PreferenceStore& standard, SecretStore& secrets,
                            const QProcessEnvironment& env, const std::string& bundleId) {
  if (standard.boolValue(kDoneKey).value_or(false)) return;
  // Returns without setting the flag, so a later normal start still does the removal.
  if (!env.value(QStringLiteral("VAMSU_DATA")).isEmpty() ||
      !env.value(QStringLiteral("VAMSU_FOTO")).isEmpty()) {
    return;
  }
  const auto removal = secrets.removeGenericPassword(bundleId + ".claude", "api-sleutel");
  if (removal != SecretStore::Removal::Failed) standard.set(kDoneKey, PrefValue(true));
}

}  // namespace vamsu::host
