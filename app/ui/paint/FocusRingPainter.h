#pragma once

#include <QColor>

#include <optional>

class QPainter;
class QRectF;

namespace vamsu::app {

struct AppColors;

// Everything a focus ring's picture depends on, resolved from the ring's
// fields and the palette. Two rings with equal values draw the same
// picture, so an unchanged ring is not repainted; `big` follows from the
// size and is left out of the comparison.
struct FocusRingPainter {
  std::optional<double> progress;  // none: the idle ring
  bool muted = false;
  bool full = false;
  bool big = false;
  bool ringToEdge = false;
  double stroke = 0;
  double knob = 0;  // diameter; 0 without a knob
  QColor track, accent, textSoft, text, background;

  bool operator==(const FocusRingPainter& other) const;

  void paint(QPainter& painter, const QRectF& box) const;
};

// The resolved values of a ring of `size` (the ring's optional fields as
// given by its owner) in a palette.
struct FocusRingLook {
  double size = 36;
  std::optional<double> progress{};
  bool muted = false;
  bool full = false;
  std::optional<double> stroke{};
  std::optional<bool> knob{};
  bool ringToEdge = false;

  bool operator==(const FocusRingLook&) const = default;

  FocusRingPainter painter(const AppColors& colors) const;
};

}  // namespace vamsu::app
