#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/json/JsonFwd.h"

namespace vamsu {

class PrefValue;
using PrefList = std::vector<PrefValue>;
using PrefMap = std::map<std::string, PrefValue>;

// A moment as the preferences keep it: seconds since 1970 with the fraction.
struct PrefDate {
  double secondsSince1970 = 0;
  bool operator==(const PrefDate&) const = default;
};

// One value of a typed preference store. Each kind comes back as the kind it
// was stored as: an int never reads back as a double, a date never as a
// number, and lists and maps keep the kinds of their members.
class PrefValue {
 public:
  using Variant =
      std::variant<bool, std::int64_t, double, std::string, PrefDate, QByteArray, PrefList, PrefMap>;

  PrefValue(bool b) : v_(b) {}                                 // NOLINT
  PrefValue(int i) : v_(static_cast<std::int64_t>(i)) {}       // NOLINT
  PrefValue(std::int64_t i) : v_(i) {}                         // NOLINT
  PrefValue(double d) : v_(d) {}                               // NOLINT
  PrefValue(const char* s) : v_(std::string(s)) {}             // NOLINT
  PrefValue(std::string s) : v_(std::move(s)) {}               // NOLINT
  PrefValue(PrefDate d) : v_(d) {}                             // NOLINT
  PrefValue(QByteArray b) : v_(std::move(b)) {}                // NOLINT
  PrefValue(PrefList l) : v_(std::move(l)) {}                  // NOLINT
  PrefValue(PrefMap m) : v_(std::move(m)) {}                   // NOLINT

  template <typename T>
  bool is() const {
    return std::holds_alternative<T>(v_);
  }
  template <typename T>
  const T* get() const {
    return std::get_if<T>(&v_);
  }
  const Variant& variant() const { return v_; }

  bool operator==(const PrefValue&) const = default;

  // The file form: booleans, integers, floating numbers, texts and lists are
  // plain JSON; a date is {"date": seconds}, bytes {"data": base64} and a map
  // {"map": {...}}, so every kind is told apart on reading.
  Json toJson() const;
  static std::optional<PrefValue> fromJson(const Json& json);

 private:
  Variant v_;
};

}  // namespace vamsu
