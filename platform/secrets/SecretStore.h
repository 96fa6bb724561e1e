#pragma once

#include <memory>
#include <string>

namespace vamsu {

// The system's store of secrets, as far as TIRLU uses it: removing an item.
class SecretStore {
 public:
  enum class Removal { Removed, NotFound, Failed };

  virtual ~SecretStore() = default;
  virtual Removal removeGenericPassword(const std::string& service,
                                        const std::string& account) = 0;

  // This machine's store.
  static std::unique_ptr<SecretStore> create();
};

}  // namespace vamsu
