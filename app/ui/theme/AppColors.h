#pragma once

#include <QColor>

#include <array>

namespace vamsu::app {

// The palette of one look. Screens read it through `ThemeX::c`; there are
// exactly two, light and dark, and neither ever changes.
struct AppColors {
  QColor background;     // page background
  QColor surface;        // cards, dialogs, sheets, menus
  QColor track;          // filled fields, dial and progress tracks
  QColor line;           // dividers and outlines
  QColor text;           // main text; snack-bar background
  QColor textSecondary;  // section headings, medium labels
  QColor textSoft;       // meta lines, hints, eyebrows
  QColor button;         // primary buttons, focused field border
  QColor buttonSoft;     // soft containers
  QColor onButton;       // text and icons on `button`
  QColor accent;         // gold: everything about locking
  QColor good;
  QColor goodSoft;
  QColor warn;
  QColor warnSoft;
  QColor bad;
  QColor badSoft;
  std::array<QColor, 10> courses;
  QColor general;  // time without a course
  QColor scrim;    // behind dialogs and sheets
  QColor shadow;   // under floating capsules

  // The colour of a course by its colour number; any integer, negative ones
  // counting from the end (-1 is the last).
  QColor course(int number) const { return courses[static_cast<std::size_t>((number % 10 + 10) % 10)]; }

  static const AppColors& light();
  static const AppColors& dark();
};

}  // namespace vamsu::app
