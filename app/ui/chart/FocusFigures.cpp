/*
 * Lays out figure tiles in rows and paints each with its value over its label. layoutAt() works
 * out the boxes, the padding and two shared text scales for a width; heightForWidth() takes its
 * height from there and place() hands the rest to the tiles, so the height asked for and the boxes
 * given agree. setLook() passes a tile its scales before setGeometry() gives it its box. New
 * figures, a resize and a theme change all lead back to place().
 */
#include "app/ui/chart/FocusFigures.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {
namespace {

constexpr double kGap = 10;
constexpr double kPadY = 12;

// Only shrinks: a factor of 1 or more leaves the style as it is.
TextStyle scaled(TextStyle s, double k) {
  if (k < 1) s.size *= k;
  return s;
}

}  // namespace

FigureTile::FigureTile(Figure figure, QWidget* parent) : KitWidget(parent), figure_(std::move(figure)) {
  setObjectName(QStringLiteral("cijfer-") + figure_.id);
  KitAccess::mark(this, KitAccess::Role::Image, figure_.value + QStringLiteral(", ") + figure_.label);
}

void FigureTile::setLook(double padding, double valueScale, double labelScale) {
  padding_ = padding;
  valueScale_ = valueScale;
  labelScale_ = labelScale;
  update();
}

TextStyle FigureTile::valueStyle() const { return scaled(ThemeX::ty(this).countdown().withTabular(), valueScale_); }

TextStyle FigureTile::labelStyle() const {
  return scaled(ThemeX::ty(this).metaPlain().withColor(ThemeX::c(this).textSoft), labelScale_);
}

// Adds up the same parts as a row in layoutAt(): padding, value line, 2 between, at most two label
// lines, padding. A change to one sum must also be made in the other and in paintEvent().
double FigureTile::heightAt(double width) const {
  const double inner = std::max(0.0, width - 2 * padding_);
  const TextStyle label = labelStyle();
  return kPadY + valueStyle().lineHeight() + 2 + KitText::layout(figure_.label, label, inner, 2).height + kPadY;
}

void FigureTile::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  QColor fill = c.track;
  fill.setAlphaF(fill.alphaF() * 0.55f);
  p.setBrush(fill);
  p.drawRoundedRect(rect(), 14, 14);
  const double inner = std::max(0.0, width() - 2 * padding_);
  TextStyle value = valueStyle();
  // A value still too wide for its tile shrinks on its own.
  const double natural = KitText::naturalWidth(figure_.value, value);
  // A value 200 wide in an inner width of 150 gets its size times 0.75.
  if (natural > inner && natural > 0) value.size *= inner / natural;
  KitText::draw(p, QPointF(padding_, kPadY), inner, KitText::layout(figure_.value, value, inner, 1), value,
                Qt::AlignLeft, value.color.value_or(c.text));
  const TextStyle label = labelStyle();
  // The offset uses valueStyle() without the extra shrink above, so a value that shrank on its own
  // doesn't pull its label out of line with the neighbouring tiles.
  KitText::draw(p, QPointF(padding_, kPadY + valueStyle().lineHeight() + 2), inner,
                KitText::layout(figure_.label, label, inner, 2), label, Qt::AlignLeft, *label.color);
}

FocusFigures::FocusFigures(std::vector<Figure> figures, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("cijfers"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  KitAccess::mark(this, KitAccess::Role::Image, figuresTitle());
  setFigures(std::move(figures));
}

void FocusFigures::setFigures(std::vector<Figure> figures) {
  if (figures == figures_ && !tiles_.empty()) return;
  figures_ = std::move(figures);
  // deleteLater() keeps the old tiles alive until control is back in the event loop; clearing
  // tiles_ right after keeps place() from touching them.
  for (FigureTile* tile : tiles_) tile->deleteLater();
  tiles_.clear();
  for (const Figure& f : figures_) {
    auto* tile = new FigureTile(f, this);
    // A child added to a parent that is already visible stays hidden until it is shown.
    tile->show();
    tiles_.push_back(tile);
  }
  place();
  updateGeometry();
}

bool FocusFigures::fitsInRow(double width) const {
  const double n = static_cast<double>(figures_.size());
  // Three figures at width 300 give (300 - 20) / 3 - 24 = 69.3. The 24 is the padding of 12 on
  // both sides that layoutAt() picks for a row of three.
  const double w = (width - (n - 1) * kGap) / n - 24;
  const TextStyle label = ThemeX::ty(this).metaPlain();
  for (const Figure& f : figures_) {
    for (const QString& word : f.label.split(QLatin1Char(' '))) {
      if (KitText::naturalWidth(word, label) > w) return false;
    }
    if (KitText::layout(f.label, label, w, 0).lines.size() > 2) return false;
  }
  return true;
}

std::vector<int> FocusFigures::rowsAt(double width) const {
  const int n = static_cast<int>(figures_.size());
  if (n == 3) return fitsInRow(width) ? std::vector<int>{3} : std::vector<int>{1, 2};
  std::vector<int> rows;
  // Five figures become rows of 2, 2 and 1; no figures give no rows.
  for (int left = n; left > 0; left -= 2) rows.push_back(std::min(2, left));
  return rows;
}

FocusFigures::Layout FocusFigures::layoutAt(double width) const {
  Layout out;
  if (figures_.empty()) return out;
  const std::vector<int> rows = rowsAt(width);
  out.padding = rows.size() == 1 && rows.front() == 3 ? 12 : 14;
  const double p = out.padding;
  const TextStyle value = ThemeX::ty(this).countdown().withTabular();
  const TextStyle label = ThemeX::ty(this).metaPlain();
  // The inner width of each tile, row by row.
  std::vector<double> inner;
  for (const int n : rows) {
    // Two tiles at width 300 with padding 14 have (300 - 10) / 2 - 28 = 117 inside.
    for (int i = 0; i < n; ++i) inner.push_back((width - (n - 1) * kGap) / n - 2 * p);
  }
  double k = 1, g = 1;
  for (std::size_t i = 0; i < figures_.size(); ++i) {
    const double natural = KitText::naturalWidth(figures_[i].value, value);
    // The tightest value sets the scale for the whole group: 130 wide in 117 gives 0.9.
    if (natural > 0) k = std::min(k, inner[i] / natural);
    for (const QString& word : figures_[i].label.split(QLatin1Char(' '))) {
      const double w = KitText::naturalWidth(word, label);
      if (w > 0) g = std::min(g, inner[i] / w);
    }
  }
  // At a text scale of 1.5 the labels go down to 0.67 at the lowest; at 1 or below the floor is 1,
  // so they don't shrink.
  g = std::max(g, 1 / std::max(1.0, ThemeX::textScale(this)));
  out.valueScale = k;
  out.labelScale = g;
  std::size_t t = 0;
  double y = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int n = rows[r];
    const double w = (width - (n - 1) * kGap) / n;
    double tallest = 0;
    const TextStyle v = scaled(value, k), l = scaled(label, g);
    for (int i = 0; i < n; ++i) {
      const double h = kPadY + v.lineHeight() + 2 +
                       KitText::layout(figures_[t + static_cast<std::size_t>(i)].label, l, w - 2 * p, 2).height + kPadY;
      tallest = std::max(tallest, h);
    }
    for (int i = 0; i < n; ++i) out.boxes.emplace_back(i * (w + kGap), y, w, tallest);
    t += static_cast<std::size_t>(n);
    y += tallest + (r + 1 < rows.size() ? kGap : 0);
  }
  out.height = y;
  return out;
}

int FocusFigures::heightForWidth(int width) const { return static_cast<int>(std::ceil(layoutAt(width).height)); }

QSize FocusFigures::sizeHint() const { return QSize(300, heightForWidth(300)); }

void FocusFigures::place() {
  const Layout layout = layoutAt(width());
  for (std::size_t i = 0; i < tiles_.size() && i < layout.boxes.size(); ++i) {
    tiles_[i]->setLook(layout.padding, layout.valueScale, layout.labelScale);
    // toAlignedRect() rounds outward: a box from 103.3 to 196.7 covers 103 to 197.
    tiles_[i]->setGeometry(layout.boxes[i].toAlignedRect());
  }
}

void FocusFigures::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

void FocusFigures::themeChanged() {
  place();
  // Other text styles can mean another height, so the parent layout has to ask for it again.
  updateGeometry();
  KitWidget::themeChanged();
}

}  // namespace vamsu::app
