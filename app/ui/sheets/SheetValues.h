#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

// The trimmed text, or none when nothing is left.
std::optional<QString> emptyToNull(const QString& text);

// A number the user typed, with a comma or a point as the decimal sign and
// spaces around it; none for anything that is not a finite number ("",
// words, "nan", "inf", "1e999").
std::optional<double> parseDecimal(const QString& text);

// What an edit sheet keeps to save only the columns the user changed: the
// values it showed when it started, when it edits an existing row. They are
// the `before` of `AppStore::save`.
class OnlyChanges {
 public:
  // Called when the sheet starts: `values` is read once, and only when
  // `editing`.
  void keepStart(bool editing, const std::function<Json()>& values);
  // The starting values; none for a new row.
  std::optional<Json> before() const;

 private:
  std::shared_ptr<const Json> start_;
};

}  // namespace vamsu::app
