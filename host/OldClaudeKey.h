#pragma once

#include <QProcessEnvironment>

#include <string>

namespace vamsu {
class PreferenceStore;
class SecretStore;
}  // namespace vamsu

namespace vamsu::host {

// Older versions kept an assistant key in the system's secret store. It is
// removed once; the flag "vamsu.sleutel.gewist" in the standard preferences
// marks it done. Test and screenshot runs leave the store alone, and a
// removal that fails is tried again at the next start.
class OldClaudeKey {
 public:
  static constexpr const char* kDoneKey = "vamsu.sleutel.gewist";

  static void wipeOnce(PreferenceStore& standard, SecretStore& secrets,
                       const QProcessEnvironment& env, const std::string& bundleId);
};

}  // namespace vamsu::host
