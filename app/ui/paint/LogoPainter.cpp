/*
 * Draws the brand logo and the app icon as vectors: design units are mapped onto the caller's box,
 * then the emblem and, for the logo, the wordmark are painted in them. The letters come from path
 * texts that pathOf parses and letterPaths keeps after the first call. The tiled emblem serves
 * both the light logo and the icon, so a change to it shows in both.
 */
#include "app/ui/paint/LogoPainter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStringList>

#include <vector>

#include "app/ui/paint/Emblem.h"

namespace vamsu::app {
namespace {

const QColor kGold(0xD6, 0xC2, 0x9A);
const QColor kCream(0xEE, 0xEB, 0xE3);

// The wordmark "TIRLU" in font units: baseline at y = 0, capitals up to
// y = -708, the word from x = 0 to 4788; the R's bowl is cut out by the
// even-odd fill of its second contour.
constexpr std::array<const char*, 5> kGlyphs = {
    "M0 -708H720V-588H430V0H290V-588H0Z",
    "M1250 -708H1392V0H1250Z",
    "M1930 -708H2300Q2610 -708 2610 -494Q2610 -324 2436 -284L2630 0H2466L2284 -276H2072V0H1930Z"
    "M2072 -590V-394H2290Q2468 -394 2468 -492Q2468 -590 2290 -590Z",
    "M3140 -708H3282V-120H3700V0H3140Z",
    "M4188 -708H4330V-282Q4330 -102 4488 -102Q4646 -102 4646 -282V-708H4788V-282"
    "Q4788 19 4488 19Q4188 19 4188 -282Z",
};

QPen curvePen() { return QPen(kGold, 58, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The light variant's emblem on its dark rounded tile, in design units (the
// tile from 0 to 824 both ways).
void paintTiledEmblem(QPainter& p) {
  QLinearGradient fill(0, 0, 0, 824);
  fill.setColorAt(0, QColor(0x2A, 0x29, 0x2D));
  fill.setColorAt(1, QColor(0x13, 0x13, 0x15));
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(0, 0, 824, 824), 185, 185);
  p.strokePath(Emblem::curve(), curvePen());
  p.setBrush(kGold);
  p.drawPolygon(Emblem::arrowhead());
  p.setBrush(kCream);
  p.drawEllipse(Emblem::kStart, 50, 50);
  p.setBrush(QColor(0x1A, 0x19, 0x1C));
  p.drawEllipse(Emblem::kStart, 22, 22);
}

}  // namespace

const BrandLogoSpec& BrandLogoSpec::dark() {
  // The offset centres the word: 4788 units at 0.14873 are 712.1 wide, so it runs from 45.2 to
  // 757.3 about the frame's middle at 401.25. Change offset and scale together.
  static const BrandLogoSpec spec{QRectF(QPointF(-10, 114), QPointF(812.5, 880)),
                                  QPointF(45.19322033898305, 817),
                                  0.14873,
                                  kCream,
                                  kGold,
                                  false};
  return spec;
}

const BrandLogoSpec& BrandLogoSpec::light() {
  static const BrandLogoSpec spec{QRectF(QPointF(-60, -60), QPointF(884, 1130)),
                                  QPointF(33.28813559322032, 1046),
                                  0.15819,
                                  QColor(0x17, 0x17, 0x1A),
                                  QColor(0x7E, 0x62, 0x29),
                                  true};
  return spec;
}

// Walks the tokens with a current command and point: M0 -708H720V-588 starts at (0, -708), goes
// right to (720, -708) and down to (720, -588). Characters the pattern does not match, such as
// spaces, are skipped.
QPainterPath pathOf(const QString& text) {
  static const QRegularExpression token(QStringLiteral("[A-Za-z]|-?\\d*\\.?\\d+"));
  std::vector<QString> tokens;
  for (auto it = token.globalMatch(text); it.hasNext();) tokens.push_back(it.next().captured());

  QPainterPath path;
  // Null until the first letter, so a text that opens with a number ends in the default case and
  // throws.
  QChar command;
  QPointF at(0, 0);
  std::size_t i = 0;
  const auto number = [&] {
    if (i >= tokens.size()) throw GlyphFormatError("Onvolledig pad van een letter");
    bool ok = false;
    const double value = tokens[i++].toDouble(&ok);
    if (!ok) throw GlyphFormatError("Onvolledig pad van een letter");
    return value;
  };
  const auto point = [&] {
    // x is read in its own statement because C++ leaves the order of two calls within one argument
    // list open.
    const double x = number();
    return QPointF(x, number());
  };
  while (i < tokens.size()) {
    const QString& t = tokens[i];
    if (t.size() == 1 && t[0].isLetter()) {
      command = t[0];
      ++i;
      if (command == QLatin1Char('Z')) path.closeSubpath();
      continue;
    }
    switch (command.unicode()) {
      case 'M':
        at = point();
        path.moveTo(at);
        // Further pairs after M are lines: M0 0 10 0 draws one to (10, 0).
        command = QLatin1Char('L');
        break;
      case 'L':
        at = point();
        path.lineTo(at);
        break;
      case 'H':
        at.setX(number());
        path.lineTo(at);
        break;
      case 'V':
        at.setY(number());
        path.lineTo(at);
        break;
      case 'Q': {
        const QPointF control = point();
        at = point();
        path.quadTo(control, at);
        break;
      }
      case 'C': {
        const QPointF c1 = point();
        const QPointF c2 = point();
        at = point();
        path.cubicTo(c1, c2, at);
        break;
      }
      default:
        throw GlyphFormatError(
            QStringLiteral("Onbekend in het pad van een letter: %1").arg(command).toStdString());
    }
  }
  return path;
}

const std::array<QPainterPath, 5>& letterPaths() {
  static const std::array<QPainterPath, 5> paths = [] {
    std::array<QPainterPath, 5> built;
    for (std::size_t i = 0; i < kGlyphs.size(); ++i) built[i] = pathOf(QString::fromLatin1(kGlyphs[i]));
    return built;
  }();
  return paths;
}

void LogoPainter::paint(QPainter& p, const QRectF& box) const {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  // Width alone sets the scale: the light frame, 944 by 1190, in a box 472 wide is drawn 595 high
  // whatever the box's height.
  const double scale = box.width() / spec.frame.width();
  p.scale(scale, scale);
  p.translate(-spec.frame.topLeft());

  if (spec.tile) {
    paintTiledEmblem(p);
  } else {
    // The curve's start is cut away inside the ring, so the page shows
    // through the ring's middle.
    QPainterPath keep;
    keep.addRect(QRectF(0, 0, 824, 824));
    QPainterPath hole;
    hole.addEllipse(Emblem::kStart, 50, 50);
    // The inner save confines the clip to the curve; the ring spans radius 22 to 50, wholly inside
    // the hole, and would vanish under it.
    p.save();
    p.setClipPath(keep.subtracted(hole), Qt::IntersectClip);
    p.strokePath(Emblem::curve(), curvePen());
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPolygon(Emblem::arrowhead());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kCream, 28));
    p.drawEllipse(Emblem::kStart, 36, 36);
  }

  // The offset is in design units, so it must come before the wordmark's own scale.
  p.translate(spec.wordmarkOffset);
  p.scale(spec.wordmarkScale, spec.wordmarkScale);
  p.setPen(Qt::NoPen);
  const auto& letters = letterPaths();
  for (std::size_t i = 0; i < letters.size(); ++i) {
    p.setBrush(i == 1 || i == 2 ? spec.accentColor : spec.textColor);
    p.drawPath(letters[i]);
  }
  p.restore();
}

void paintAppIcon(QPainter& p, const QRectF& box) {
  // The light logo's frame cut square above its wordmark: the tile keeps
  // the logo's own margin on every side.
  const QRectF& logo = BrandLogoSpec::light().frame;
  // This is 944 by 944 from (-60, -60), which leaves 60 units around the tile of 824.
  const QRectF frame(logo.topLeft(), QSizeF(logo.width(), logo.width()));
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(box.topLeft());
  p.scale(box.width() / frame.width(), box.height() / frame.height());
  p.translate(-frame.topLeft());
  paintTiledEmblem(p);
  p.restore();
}

QImage appIconImage(int size) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, and the icon leaves its margin unpainted.
  image.fill(Qt::transparent);
  QPainter p(&image);
  paintAppIcon(p, QRectF(0, 0, size, size));
  // Ends painting before the return, as p would otherwise still be active on the image.
  p.end();
  return image;
}

}  // namespace vamsu::app
