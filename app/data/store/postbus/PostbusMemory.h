#pragma once

#include <map>
#include <optional>
#include <string>

#include "app/core/Future.h"

namespace vamsu::app {

class FileMemory;

// What the mailbox client keeps in the device settings: this device's id
// ("toestel"), read once per process, and the texts its other parts keep
// there ("postbusEigen", "postbusMist"). The settings are a convenience
// here: a value that cannot be read is none, a write that fails is let go
// (the next change writes again).
class PostbusMemory {
 public:
  explicit PostbusMemory(FileMemory& memory) : memory_(memory) {}

  // This device's id: the stored one, else 32 lowercase hexadecimal digits
  // from the system's secure random source, answered once written.
  Future<std::string> deviceId();

  std::optional<std::string> text(const std::string& key) const;
  // The entries of a stored object whose values are texts.
  std::map<std::string, std::string> texts(const std::string& key) const;
  // None, or no entries, removes the key.
  void rememberText(const std::string& key, const std::optional<std::string>& value);
  void rememberTexts(const std::string& key, const std::map<std::string, std::string>& entries);

 private:
  FileMemory& memory_;
  std::optional<std::string> deviceId_;
};

}  // namespace vamsu::app
