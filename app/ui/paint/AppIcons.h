#pragma once

#include <QColor>
#include <QPointF>

#include <array>

class QPainter;
class QPainterPath;
class QPen;

namespace vamsu::app {

// The app's own line icons, in the order the kit gallery shows them.
enum class AppIcons {
  studie,
  vakken,
  taken,
  focus,
  voortgang,
  merk,
  gear,
  search,
  plus,
  chevron,
  chevronLeft,
  chevronDown,
  play,
  fillIn,
  phone,
  check,
  lock,
  lockOpen,
  expand,
  close,
  laptop,
  tikblok,
  tikpas,
  tiksleutelhanger,
  tikpunt,
};

inline constexpr int kIconCount = 25;

// Every icon in declaration order.
std::array<AppIcons, kIconCount> allIcons();
// The grid an icon is designed on: 14 for `fillIn`, 24 for the others.
double iconGrid(AppIcons icon);

// What an icon's paint depends on; a painter holding equal values draws the
// same picture, so an unchanged icon is never repainted.
struct IconPainter {
  AppIcons icon = AppIcons::studie;
  QColor color;

  bool operator==(const IconPainter&) const = default;

  // Scales the painter by `width` over the icon's grid (the height does not
  // enter) and draws the icon with its top left at the origin.
  void paint(QPainter& painter, double width) const;
};

// The touchpoint emblem centred on a grid point, `size` grid units tall;
// its strokes keep their grid widths whatever the size.
void paintSign(QPainter& painter, const QColor& color, QPointF centre, double size);
// The brand emblem fitted into the 24 grid.
void paintMerk(QPainter& painter, const QColor& color);
// The six-toothed gear and its hub, with the caller's pen.
void paintGear(QPainter& painter, const QPen& pen);

// The keyring tag outline, built once for the whole run.
const QPainterPath& hangerOutline();
// The centres of the keyring tab's two fillets.
std::array<QPointF, 2> hangerFilletCentres();

}  // namespace vamsu::app
