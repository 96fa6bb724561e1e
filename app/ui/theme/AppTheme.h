#pragma once

#include <QPalette>
#include <QString>

#include <optional>

#include "app/data/device/ThemeSetting.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppType.h"

class QWidget;

namespace vamsu::app {

// The theme of one look for the app's widgets: the palette, the text roles,
// the Qt palette that standard controls draw with, and the style sheet that
// gives fields, buttons, menus and dialogs their shape. The style sheet goes
// on each standard control itself (`styleControl`), never on a tree: a
// style sheet on an ancestor replaces the palette of everything below it.
struct AppTheme {
  Brightness brightness;
  const AppColors* colors;
  TextTheme text;
  QPalette palette;
  QString styleSheet;

  static AppTheme build(Brightness brightness, double textScale = 1);

  // Puts the theme on a widget tree: its palette and the look that `ThemeX`
  // reads for every widget inside it; styled controls inside are restyled.
  static void apply(QWidget* root, Brightness brightness);

  // Gives a standard control (field, button, menu, dialog) the style of the
  // tree it is in, now and whenever that tree's look changes.
  static void styleControl(QWidget* control);

  // Fixes the text scale of every style read inside the tree (none: the
  // system's own, 1).
  static void setTextScale(QWidget* root, std::optional<double> scale);

  // Draws the tree at `zoom` times its logical size: the focus tab's phone
  // frame lays its page out at the drawn size, so text is rasterised at its
  // real size and clicks land where things are seen (none: 1).
  static void setZoom(QWidget* root, std::optional<double> zoom);
};

// What widgets read of the theme. They read it when they paint or lay out,
// or when `QEvent::PaletteChange` tells them the look changed, never once
// when they are built: a look can change under a widget at any time.
namespace ThemeX {

const AppColors& c(const QWidget* context);
TextTheme t(const QWidget* context);
AppType ty(const QWidget* context);
// The window is at least 780 logical pixels wide; inside a zoomed tree,
// the tree's logical width is.
bool wide(const QWidget* context);
AppMetrics m(const QWidget* context);
// The look of the theme the widget is in; light outside every themed tree.
Brightness brightness(const QWidget* context);
// The text scale of the page the widget is on; 1 unless one is fixed.
double textScale(const QWidget* context);
// How much larger than its logical size the widget's tree is drawn; 1
// outside every zoomed tree.
double zoom(const QWidget* context);

}  // namespace ThemeX
}  // namespace vamsu::app
