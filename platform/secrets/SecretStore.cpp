#include "platform/secrets/SecretStore.h"

namespace vamsu {
namespace {

// No version of TIRLU ever kept a secret on Linux, so there is never an
// item to remove; the answer is the store's own "not found".
class NoSecrets final : public SecretStore {
 public:
  Removal removeGenericPassword(const std::string&, const std::string&) override {
    return Removal::NotFound;
  }
};

}  // namespace

std::unique_ptr<SecretStore> SecretStore::create() { return std::make_unique<NoSecrets>(); }

}  // namespace vamsu
