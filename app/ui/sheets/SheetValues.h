#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace vamsu::app {

// The trimmed text, or none when nothing is left.
std::optional<QString> emptyToNull(const QString& text);

// A number the user typed, with a comma or a point as the decimal sign and
// spaces around it; none for anything that is not a finite number ("",
// words, "nan", "inf", "1e999").
std::optional<double> parseDecimal(const QString& text);

// What an edit sheet keeps to save only the columns the user changed: the
// values it showed when it started, when it edits an existing row. They are
// the `before` of the study editor's typed edits (`StudyEditor`).
template <typename Fields>
class OnlyChanges {
 public:
  // Called when the sheet starts: `values` is read once, and only when
  // `editing`.
  void keepStart(bool editing, const std::function<Fields()>& values) {
    if (editing) start_ = values();
  }
  // The starting values; none for a new row.
  const std::optional<Fields>& before() const { return start_; }

 private:
  std::optional<Fields> start_;
};

}  // namespace vamsu::app
