/*
 * Turns a course's day shape into a colour per hour and paints these as one thin rounded gradient,
 * with a word to its right. `setShape` stores the shape and the word, `refresh` works out the
 * colours and places the word, and `paintEvent` only draws what `refresh` left in `strip_`. A
 * resize or a change of theme goes through `refresh` too, since the word hangs on the right edge
 * and the colours come from the theme.
 */
#include "app/ui/chart/DayStrip.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/data/chart/FigureTexts.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {
namespace {

constexpr double kBand = 6;
constexpr double kGap = 12;

TextStyle wordStyle(const QWidget* context) {
  return ThemeX::ty(context).meta().withColor(ThemeX::c(context).textSoft);
}

}  // namespace

void StripPainter::paint(QPainter& painter, const QRectF& box) const {
  // `front` and `back` below need at least one colour.
  if (colors.empty()) return;
  const double n = static_cast<double>(colors.size());
  QLinearGradient gradient(box.left(), box.center().y(), box.right(), box.center().y());
  gradient.setColorAt(0, colors.front());
  // With 24 colours the first stop lies at 0.5 / 24, about 0.021, and the last at 23.5 / 24, about
  // 0.979.
  for (std::size_t i = 0; i < colors.size(); ++i) gradient.setColorAt((static_cast<double>(i) + 0.5) / n, colors[i]);
  gradient.setColorAt(1, colors.back());
  painter.fillRect(box, gradient);
}

DayStrip::DayStrip(const DayShape& shape, KitColor color, const QString& label, QWidget* parent)
    : KitWidget(parent), shape_(shape), color_(std::move(color)), word_(new KitLabel(QString(), wordStyle, 1, this)) {
  setObjectName(QStringLiteral("bezigheid-dagstrook"));
  word_->setObjectName(QStringLiteral("dagdeel"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // `shape_` already equals `shape` here; the still empty word is what keeps `setShape` from
  // returning early.
  setShape(shape, label);
}

std::vector<QColor> DayStrip::hourColors(const DayShape& shape, const QColor& course, const QColor& track) {
  std::vector<QColor> colors;
  colors.reserve(24);
  for (const double s : shape.shades()) {
    if (s <= 0) {
      colors.push_back(track);
      continue;
    }
    // The course colour's share starts just above 0.1, so an hour with little focus still differs
    // from an empty one. A shade of 0.5 gives 0.425, and 1 gives 0.75.
    const double a = 0.65 * s + 0.1;
    colors.push_back(QColor::fromRgbF(static_cast<float>(track.redF() * (1 - a) + course.redF() * a),
                                      static_cast<float>(track.greenF() * (1 - a) + course.greenF() * a),
                                      static_cast<float>(track.blueF() * (1 - a) + course.blueF() * a)));
  }
  return colors;
}

void DayStrip::setShape(const DayShape& shape, const QString& label) {
  // The page hands the shape over on every tick of a running session.
  if (shape == shape_ && label == accessibleName() && !word_->text().isEmpty()) return;
  shape_ = shape;
  word_->setText(dayPartWord(shape.part));
  KitAccess::mark(this, KitAccess::Role::Image, label);
  refresh();
  updateGeometry();
}

QString DayStrip::word() const { return word_->text(); }

QRectF DayStrip::band() const {
  // At width 200 with a word of 50 the band is 138 wide; when the word leaves no room it is 0, not
  // negative.
  const double w = std::max(0.0, width() - kGap - word_->sizeHint().width());
  return QRectF(0, (height() - kBand) / 2, w, kBand);
}

QSize DayStrip::sizeHint() const {
  return QSize(200, std::max(static_cast<int>(kBand), word_->sizeHint().height()));
}

void DayStrip::refresh() {
  const AppColors& c = ThemeX::c(this);
  // Without a colour function the theme's text colour stands in for the course's.
  StripPainter next{hourColors(shape_, color_ ? color_(c) : c.text, c.track)};
  const QSize word = word_->sizeHint();
  word_->setGeometry(width() - word.width(), (height() - word.height()) / 2, word.width(), word.height());
  if (!(next == strip_)) {
    strip_ = std::move(next);
    update();
  }
}

void DayStrip::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  refresh();
}

void DayStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = band();
  QPainterPath clip;
  // A radius of 3 is half the band's height of 6, which makes the ends round.
  clip.addRoundedRect(box, 3, 3);
  p.setClipPath(clip);
  strip_.paint(p, box);
}

void DayStrip::themeChanged() {
  refresh();
  KitWidget::themeChanged();
}

}  // namespace vamsu::app
