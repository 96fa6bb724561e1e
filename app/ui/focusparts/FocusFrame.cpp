/*
 * Arranges the adopted pieces of a page in one scrolling column. Each setter, resize, theme change
 * and layout request from the column ends in the same placing pass, which works in logical units
 * from the top down and converts to pixels only when it sets a geometry. The visual's side is
 * settled first from the free height, and the bottom piece is then pushed down as far as the page
 * allows. Pieces are held by QPointer, so one destroyed elsewhere simply drops out of the next
 * pass.
 */
#include "app/ui/focusparts/FocusFrame.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/ui/focusparts/AdoptChild.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

FocusFrame::FocusFrame(QWidget* parent) : KitWidget(parent) {
  // Promises Qt that each pixel is painted here; paintEvent keeps that by filling the whole rect.
  setAttribute(Qt::WA_OpaquePaintEvent);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  AppTheme::styleControl(scroll_->verticalScrollBar());
  // Made without a parent because setWidget() takes ownership. The scroll area is not set to
  // resize it, so its size comes from place().
  area_ = new QWidget;
  area_->setAutoFillBackground(false);
  scroll_->setWidget(area_);
  // A piece outside any layout that wants another size asks its parent.
  area_->installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_ && event->type() == QEvent::LayoutRequest) place();
  return KitWidget::eventFilter(watched, event);
}

void FocusFrame::adopt(QPointer<QWidget>& slot, QWidget* piece) {
  if (adoptChild(slot, piece, area_)) place();
}

void FocusFrame::setLeading(QWidget* piece) { adopt(leading_, piece); }
void FocusFrame::setTrailing(QWidget* piece) { adopt(trailing_, piece); }
void FocusFrame::setVisual(QWidget* piece) { adopt(visual_, piece); }
void FocusFrame::setBelow(QWidget* piece) { adopt(below_, piece); }
void FocusFrame::setBottom(QWidget* piece) { adopt(bottom_, piece); }

void FocusFrame::setOverTabBar(bool over) {
  overTabBar_ = over;
  place();
}

void FocusFrame::setBottomGap(double gap) {
  bottomGap_ = gap;
  place();
}

void FocusFrame::resizeEvent(QResizeEvent*) {
  scroll_->setGeometry(rect());
  place();
}

void FocusFrame::themeChanged() {
  place();
  update();
}

void FocusFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeX::c(this).background);
}

void FocusFrame::place() {
  const double z = ThemeX::zoom(this);
  const double w = width() / z;
  const double h = height() / z;
  if (w <= 0 || h <= 0) return;
  const QMargins safe = PhoneFrame::safeInsets(this);
  const double safeBottom = safe.bottom();
  // On a narrow page the tab bar's room counts even with no safe-area inset, giving at least 86.
  const double inset = ThemeX::wide(this) ? safeBottom : std::max(safeBottom, FocusDark::tabBar(safeBottom));
  const double surfaceTop = std::max<double>(safe.top(), 28);
  const double free = h - surfaceTop;
  side_ = focusFrameSide(QSizeF(w, free), inset, ThemeX::textScale(this));
  const double a = std::max(free - inset, 0.0);
  const auto put = [z](QWidget* piece, const QRectF& r) {
    if (!piece) return;
    piece->setGeometry(static_cast<int>(std::round(r.left() * z)), static_cast<int>(std::round(r.top() * z)),
                       static_cast<int>(std::round(r.width() * z)), static_cast<int>(std::round(r.height() * z)));
  };
  // A missing piece yields an invalid size with height -1, which the std::max calls below discard.
  const auto hintOf = [z](QWidget* piece) { return piece ? QSizeF(piece->sizeHint()) / z : QSizeF(); };

  // Top row: 20 in from the sides, 8 from the top, at least 44 high.
  const QSizeF lead = hintOf(leading_);
  const QSizeF trail = hintOf(trailing_);
  const double rowHeight = std::max({44.0, lead.height(), trail.height()});
  double y = surfaceTop + 8;
  put(leading_, QRectF(20, y + (rowHeight - lead.height()) / 2, std::min(lead.width(), w - 40), lead.height()));
  put(trailing_, QRectF(w - 20 - std::min(trail.width(), w - 40), y + (rowHeight - trail.height()) / 2,
                        std::min(trail.width(), w - 40), trail.height()));
  // The row's 8 + 44 and this 1% gap are the same amounts focusFrameSide() subtracts, so change
  // them together.
  y += rowHeight + 0.01 * a;
  put(visual_, QRectF((w - side_) / 2, y, side_, side_));
  y += side_;
  if (below_) {
    const double bw = std::max(w - 40, 0.0);
    // heightForWidth() takes and returns widget pixels, hence the zoom going in and the division
    // coming out.
    const int px = static_cast<int>(std::round(bw * z));
    const double bh = (below_->hasHeightForWidth() ? below_->heightForWidth(px) : below_->sizeHint().height()) / z;
    put(below_, QRectF(20, y, bw, bh));
    y += bh;
  }

  // The action column at the bottom, at least 104 high, 12 below the space.
  const double bottomHeight = std::max(104.0, hintOf(bottom_).height());
  const double under = overTabBar_ ? inset + 36 : safeBottom + bottomGap_;
  // With y = 500, a bottom height of 104, 122 under it and surfaceTop 28, the column needs 766. A
  // page of 800 puts the bottom piece at 546; a page of 700 grows the column to 766 and puts it at
  // 512, which is y + 12.
  const double total = std::max(h, y + 12 + bottomHeight + under + surfaceTop);
  const double bottomTop = total - surfaceTop - under - bottomHeight;
  put(bottom_, QRectF(20, std::max(bottomTop, y + 12), w - 40, bottomHeight));
  // The height comes to total * z, never less than the frame's own height; anything beyond that
  // scrolls.
  area_->resize(static_cast<int>(std::round(w * z)), static_cast<int>(std::round((total - surfaceTop) * z + surfaceTop * z)));
}

}  // namespace vamsu::app
