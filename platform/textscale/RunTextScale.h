#pragma once

#include <QPointer>

#include <optional>

#include "platform/textscale/TextScale.h"

namespace vamsu::platform {

// The text scale a run draws at: the one the run fixes, when it fixes one
// (a screenshot run's, say), else the desktop's. The one rule for it, so
// that everything drawn at the run's scale draws at the same one.
class RunTextScale : public TextScale {
  Q_OBJECT

 public:
  // `desktop` none: the desktop sets no factor.
  RunTextScale(std::optional<double> fixed, TextScale* desktop, QObject* parent = nullptr);

  std::optional<double> factor() const override { return of(fixed_, desktop_); }

  // The rule itself, for a scale a caller holds apart.
  static std::optional<double> of(std::optional<double> fixed, const TextScale* desktop);

 private:
  std::optional<double> fixed_;
  QPointer<TextScale> desktop_;
};

}  // namespace vamsu::platform
