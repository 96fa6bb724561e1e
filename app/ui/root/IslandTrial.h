#pragma once

class QPainter;
class QWidget;

namespace vamsu::app {

// The camera island of a phone, drawn over screenshots of narrow windows
// (VAMSU_EILAND in a screenshot run), so pictures of the narrow layout look
// like the phone's: a black bar below the top inset's status line, or a
// notch when the inset is a notch phone's.
class IslandTrial {
 public:
  // A screenshot run asked for the island.
  static bool on();
  // The child alone when not on; else the child with the island over it at
  // `topInset`.
  static QWidget* frame(QWidget* child, double topInset);
  // Lays the island over `page` (whose size it follows), drawn only while a
  // screenshot narrower than 500 px is taken; the top inset is the run's.
  static QWidget* overlay(QWidget* page);
  // The bar (inset ≥ 51), the notch (inset ≥ 44) or nothing, across `width`.
  static void paint(QPainter& painter, double width, double topInset);
};

}  // namespace vamsu::app
