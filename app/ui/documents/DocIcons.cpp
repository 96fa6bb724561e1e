/*
 * Draws the line pictures for files and stored documents, and chooses which picture or label
 * belongs to a category, file name or document kind. The lookups only return a value; drawing
 * happens later, when a widget that holds the glyph is painted. Both widgets go through one paint
 * function that works in 24-grid coordinates, and they ask the theme for their colours on every
 * paint instead of storing resolved ones.
 */
#include "app/ui/documents/DocIcons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// Strokes of 1.8 on the 24 grid, round ends, as the app's icons are drawn.
void paintDocGlyph(QPainter& p, DocGlyph glyph, const QColor& color, double size) {
  // The scale, pen and brush set below are undone by the restore at the end, so the caller's
  // painter comes back as it was. The scale also applies to the pen: at size 18 the factor is 0.75
  // and the stroke becomes 1.35 wide.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 24.0, size / 24.0);
  QPen pen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  // The sheet shared by `document` and `text`: an outline with its upper right corner cut off,
  // then two lines that form the folded corner.
  const auto page = [&p] {
    QPainterPath path;
    path.moveTo(6, 3);
    path.lineTo(14, 3);
    path.lineTo(19, 8);
    path.lineTo(19, 21);
    path.lineTo(6, 21);
    path.closeSubpath();
    p.drawPath(path);
    p.drawLine(QPointF(14, 3), QPointF(14, 8));
    p.drawLine(QPointF(14, 8), QPointF(19, 8));
  };
  switch (glyph) {
    case DocGlyph::slides:
      p.drawRoundedRect(QRectF(3, 7, 14, 11), 2, 2);
      // Only the top and right edges of the rear slide are drawn, so nothing has to be hidden
      // behind the unfilled front one.
      p.drawLine(QPointF(7, 4), QPointF(20, 4));
      p.drawLine(QPointF(20, 4), QPointF(20, 14));
      break;
    case DocGlyph::book:
      p.drawRoundedRect(QRectF(5, 3, 14, 18), 2, 2);
      p.drawLine(QPointF(9, 3), QPointF(9, 21));
      p.drawLine(QPointF(12, 8), QPointF(16, 8));
      break;
    case DocGlyph::pencil: {
      QPainterPath path;
      path.moveTo(4, 20);
      path.lineTo(5, 15);
      path.lineTo(16, 4);
      path.lineTo(20, 8);
      path.lineTo(9, 19);
      path.closeSubpath();
      p.drawPath(path);
      p.drawLine(QPointF(13, 7), QPointF(17, 11));
      break;
    }
    case DocGlyph::clipboard:
      p.drawRoundedRect(QRectF(5, 5, 14, 16), 2, 2);
      p.drawRoundedRect(QRectF(9, 3, 6, 4), 1, 1);
      p.drawLine(QPointF(9, 12), QPointF(15, 12));
      p.drawLine(QPointF(9, 16), QPointF(13, 16));
      break;
    case DocGlyph::lines:
      // Each pair is a height and a right end; all lines start at x 4. The first element must name
      // std::pair, because the type of the list is deduced from it.
      for (const auto& [y, right] : {std::pair{6.0, 20.0}, {10.0, 15.0}, {14.0, 20.0}, {18.0, 13.0}}) {
        p.drawLine(QPointF(4, y), QPointF(right, y));
      }
      break;
    case DocGlyph::seal: {
      QPainterPath star;
      // Sixteen points, 22.5 degrees apart, alternate between radius 9 and 7.2, which gives eight
      // tips. Point 0 lies at (21, 12), point 1 at about (18.65, 14.76).
      for (int i = 0; i < 16; ++i) {
        const double angle = i * M_PI / 8;
        const double r = i % 2 ? 7.2 : 9;
        const QPointF point(12 + r * std::cos(angle), 12 + r * std::sin(angle));
        // The first point has to be a move; a line would start from the path's default origin (0,
        // 0).
        i == 0 ? star.moveTo(point) : star.lineTo(point);
      }
      star.closeSubpath();
      p.drawPath(star);
      p.drawLine(QPointF(8.5, 12), QPointF(11, 14.5));
      p.drawLine(QPointF(11, 14.5), QPointF(15.5, 9.5));
      break;
    }
    case DocGlyph::document:
      page();
      break;
    case DocGlyph::text:
      page();
      p.drawLine(QPointF(9, 13), QPointF(16, 13));
      p.drawLine(QPointF(9, 17), QPointF(14, 17));
      break;
    case DocGlyph::photo:
      p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
      p.drawEllipse(QPointF(8.5, 10), 1.6, 1.6);
      p.drawLine(QPointF(4, 17), QPointF(10, 12));
      p.drawLine(QPointF(10, 12), QPointF(14, 15));
      p.drawLine(QPointF(14, 15), QPointF(20, 10));
      break;
    case DocGlyph::folder: {
      QPainterPath path;
      path.moveTo(3, 6);
      path.lineTo(9, 6);
      path.lineTo(11, 8);
      path.lineTo(21, 8);
      path.lineTo(21, 19);
      path.lineTo(3, 19);
      path.closeSubpath();
      p.drawPath(path);
      break;
    }
    case DocGlyph::more:
      // The dots are filled without a pen, since a 1.8 stroke around them would widen their radius
      // from 1.8 to 2.7.
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      for (const double x : {6.0, 12.0, 18.0}) p.drawEllipse(QPointF(x, 12), 1.8, 1.8);
      break;
  }
  p.restore();
}

}  // namespace

// The extension is tested before the category, so "bord.JPG" in "Slides" still gives the photo.
DocGlyph categoryIcon(const QString& category, const QString& name) {
  if (!name.isEmpty()) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the part after the last dot counts, in lower case; a name without a dot has no
    // extension and falls through to the category.
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    for (const char* photo : {"png", "jpg", "jpeg", "heic", "webp"}) {
      if (extension == QLatin1String(photo)) return DocGlyph::photo;
    }
  }
  // Categories are matched exactly, including case; an unknown or empty one ends at the plain
  // page.
  if (category == QLatin1String("Slides")) return DocGlyph::slides;
  if (category == QLatin1String("Boek")) return DocGlyph::book;
  if (category == QLatin1String("Oefeningen")) return DocGlyph::pencil;
  if (category == QLatin1String("Opdrachten")) return DocGlyph::clipboard;
  if (category == QLatin1String("Samenvattingen")) return DocGlyph::lines;
  if (category == QLatin1String("Tentamens")) return DocGlyph::seal;
  return DocGlyph::document;
}

DocGlyph docIcon(const QString& kind) {
  if (kind == QLatin1String("slides")) return DocGlyph::slides;
  if (kind == QLatin1String("reader") || kind == QLatin1String("book")) return DocGlyph::book;
  if (kind == QLatin1String("summary") || kind == QLatin1String("notes")) return DocGlyph::pencil;
  // "exam", "assignment" and "other" have labels below but no picture of their own, so they end
  // here together with unknown kinds.
  return DocGlyph::text;
}

QString docKindLabel(const QString& kind) {
  const std::pair<const char*, const char*> labels[] = {
      {"slides", "Slides"},        {"reader", "Reader"},   {"book", "Boek"},
      {"exam", "Oud tentamen"},    {"summary", "Samenvatting"}, {"notes", "Aantekeningen"},
      {"assignment", "Opdracht"},  {"other", "Overig"}};
  for (const auto& [key, label] : labels) {
    if (kind == QLatin1String(key)) return QString::fromUtf8(label);
  }
  return kind;
}

DocGlyphView::DocGlyphView(DocGlyph glyph, double size, KitColor color, QWidget* parent)
    : KitWidget(parent), glyph_(glyph), size_(size), color_(std::move(color)) {
  // Rounded up so that a fractional size is not clipped: 17.5 gives a widget of 18, while the
  // picture is still drawn at 17.5.
  setFixedSize(static_cast<int>(std::ceil(size)), static_cast<int>(std::ceil(size)));
  // Mouse events pass through to the widget underneath, so a picture inside a button does not
  // swallow the tap.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DocGlyphView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintDocGlyph(p, glyph_, color_(ThemeX::c(this)), size_);
}

DocTile::DocTile(DocGlyph glyph, QWidget* parent) : KitWidget(parent), glyph_(glyph) {
  setFixedSize(38, 38);
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DocTile::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const AppColors& c = ThemeX::c(this);
  p.setPen(Qt::NoPen);
  p.setBrush(c.track);
  p.drawRoundedRect(QRectF(0, 0, 38, 38), 11, 11);
  // Centres the picture: (38 - 18) / 2 = 10 on each side.
  p.translate(10, 10);
  paintDocGlyph(p, glyph_, c.textSecondary, 18);
}

}  // namespace vamsu::app
