/*
 * Each change first logs the variable's present state in a list, and the destructor walks that
 * list backwards; changes can be chained, and one name may be changed repeatedly.
 */
#pragma once

#include <QByteArray>

#include <optional>
#include <utility>
#include <vector>

namespace vamsu::testing {

// Sets or unsets environment variables for one scope and puts the old values
// back when it ends.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    // Newest first: if A is 1 and is set to 2, then 3, undoing restores 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) {
        qputenv(it->first.constData(), *it->second);
      } else {
        qunsetenv(it->first.constData());
      }
    }
  }

  ScopedEnv& set(const char* name, const QByteArray& value) {
    remember(name);
    qputenv(name, value);
    return *this;
  }
  ScopedEnv& unset(const char* name) {
    remember(name);
    qunsetenv(name);
    return *this;
  }

 private:
  void remember(const char* name) {
    std::optional<QByteArray> old;
    // An empty optional marks a variable that was unset, as distinct from one set to an empty
    // value.
    if (qEnvironmentVariableIsSet(name)) old = qgetenv(name);
    saved_.emplace_back(QByteArray(name), std::move(old));
  }

  std::vector<std::pair<QByteArray, std::optional<QByteArray>>> saved_;
};

}  // namespace vamsu::testing
