/*
 * Lays a page out as one scrolling column: an optional back button, the header, a gap, the
 * children and a closing stretch. `PageFrame::insets` is the base of the geometry: `place` turns
 * it into the column's margins on a resize or theme change, and wide children use the same values
 * to reach back over the side margins. `PageHeader` has no layout; it places its own parts and
 * reports its height for a width. Its lift is taken off the page's top margin, so the title keeps
 * its place with or without a button.
 */
#include "app/ui/kit/PageFrame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/core/RunModes.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/OverlayBar.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

int px(double v) { return static_cast<int>(std::lround(v)); }

// The painted circle of a header button.
class CircleFace : public KitWidget {
 public:
  CircleFace(AppIcons icon, QWidget* parent) : KitWidget(parent), icon_(icon) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.surface);
    p.drawEllipse(QRectF(rect()));
    // Centres the icon: in a circle of 44 it moves by 13 each way.
    p.translate((width() - 18) / 2.0, (height() - 18) / 2.0);
    IconPainter{icon_, c.text}.paint(p, 18);
  }

 private:
  AppIcons icon_;
};

// A child of the page's column laid across the side margins: it is given
// the column's place widened by the page's side insets, and asks the column
// for no more than its own share.
class WideItem : public QWidgetItem {
 public:
  WideItem(QWidget* child, const PageFrame* frame) : QWidgetItem(child), frame_(frame) {}

  // With side insets of 44, a column 800 wide gives the child 888, starting 44 to the left of the
  // column.
  void setGeometry(const QRect& rect) override {
    const QMargins m = frame_->insets();
    QWidgetItem::setGeometry(rect.adjusted(-m.left(), 0, m.right(), 0));
  }
  // Measured at the widened width the child really gets; the column's own width would count too
  // many lines for wrapping text.
  int heightForWidth(int width) const override {
    const QMargins m = frame_->insets();
    return QWidgetItem::heightForWidth(width + m.left() + m.right());
  }
  // Without taking the insets off, a child as wide as the page would push the column wider than
  // the page.
  QSize minimumSize() const override {
    const QMargins m = frame_->insets();
    const QSize size = QWidgetItem::minimumSize();
    return {std::max(0, size.width() - m.left() - m.right()), size.height()};
  }
  QSize sizeHint() const override {
    const QMargins m = frame_->insets();
    const QSize size = QWidgetItem::sizeHint();
    return {std::max(0, size.width() - m.left() - m.right()), size.height()};
  }

 private:
  // Not owned: the frame holds the content whose layout this item sits in.
  const PageFrame* frame_;
};

// The page's scrolling content, which paints the hover highlights of the
// rows on it so they may reach into the side margins.
class PageContent : public KitWidget {
 public:
  using KitWidget::KitWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    HoverHost::paint(this, p);
  }
};

}  // namespace

HeaderCircle::HeaderCircle(AppIcons icon, const QString& label, std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  press_ = new Pressable(new CircleFace(icon, nullptr), std::move(onTap), this);
  layout->addWidget(press_);
  setToolTip(label);
  KitAccess::mark(this, KitAccess::Role::Button, label);
  // Sets the fixed size at once, without waiting for a theme or width event.
  themeChanged();
}

double HeaderCircle::sizeOf(const QWidget* context) { return ThemeX::m(context).of(36, 44); }

QSize HeaderCircle::sizeHint() const {
  const int s = px(sizeOf(this));
  return {s, s};
}

void HeaderCircle::themeChanged() {
  setFixedSize(sizeHint());
  KitWidget::themeChanged();
}

PageHeader::PageHeader(const QString& title, const QString& subtitle, HeaderCircle* action, QWidget* parent)
    : KitWidget(parent), action_(action) {
  title_ = new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 2, this);
  title_->setObjectName(QStringLiteral("pageTitle"));
  KitAccess::mark(title_, KitAccess::Role::Heading, title);
  if (!subtitle.isEmpty()) {
    subtitle_ = new KitLabel(subtitle, [](const QWidget* w) { return ThemeX::ty(w).metaPlain(); }, 1, this);
    subtitle_->setObjectName(QStringLiteral("pageSubtitle"));
  }
  if (action_) action_->setParent(this);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

// Comes to 41 times the text scale: 41 at scale 1, 61.5 at 1.5.
double PageHeader::lineHeight() const { return ThemeX::textScale(this) * 34 * 41 / 34; }

double PageHeader::lift() const {
  if (!action_) return 0;
  const double circle = HeaderCircle::sizeOf(this);
  const double line = lineHeight();
  // Two thirds of the overhang go above the title line, the rest below. A circle of 44 on a line
  // of 41 gives 2 above and 1 below.
  return line >= circle ? 0 : (circle - line) * 2 / 3;
}

double PageHeader::rowHeight(int width) const {
  const double actionWidth = action_ ? HeaderCircle::sizeOf(this) + 12 : 0;
  const double title = title_->heightForWidth(std::max(0, px(width - actionWidth)));
  // The button's box is one title line high; the circle may stick out of it.
  return action_ ? std::max(title, lineHeight()) : title;
}

int PageHeader::heightForWidth(int width) const {
  double h = lift() + rowHeight(width);
  // Lift and one line can be less than the circle: 2 + 41 is 43, so the circle's 44 counts.
  if (action_) h = std::max(h, HeaderCircle::sizeOf(this));
  if (subtitle_) h = lift() + rowHeight(width) + 4 + subtitle_->sizeHint().height();
  return static_cast<int>(std::ceil(h));
}

// As tall as the title's lines at the width the header was given: a layout
// holds a fixed height to the hint, also when the title wraps there.
QSize PageHeader::sizeHint() const {
  // Until the header has been given a width, 400 is assumed.
  return {200, heightForWidth(testAttribute(Qt::WA_Resized) ? width() : 400)};
}

void PageHeader::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
  const QSize old = event->oldSize();
  // The hint depends on the width, so the parent layout is asked again only if the height changes,
  // or on the first size, when the old width is negative.
  if (old.width() < 0 || heightForWidth(event->size().width()) != heightForWidth(old.width())) updateGeometry();
}

void PageHeader::themeChanged() {
  KitWidget::themeChanged();
  // A new text scale or button size may leave the header's own size as it was, and then no resize
  // event would place the parts.
  place();
}

void PageHeader::place() {
  const double circle = action_ ? HeaderCircle::sizeOf(this) : 0;
  const double lift = this->lift();
  const int titleWidth = std::max(0, px(width() - (action_ ? circle + 12 : 0)));
  const int titleHeight = title_->heightForWidth(titleWidth);
  title_->setGeometry(0, px(lift), titleWidth, titleHeight);
  if (action_) {
    const double line = lineHeight();
    const double top = line >= circle ? lift + (line - circle) / 2 : 0;
    action_->setGeometry(px(width() - circle), px(top), px(circle), px(circle));
  }
  if (subtitle_) {
    subtitle_->setGeometry(0, px(lift + rowHeight(width()) + 4), width(), subtitle_->sizeHint().height());
  }
}

SectionHeader::SectionHeader(const QString& title, const QString& note, QWidget* trailing, QWidget* parent)
    : KitWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 12);
  row->setSpacing(0);
  std::vector<SpanLabel::Span> spans{{title, {}}};
  if (!note.isEmpty()) spans.push_back({QStringLiteral(" · ") + note, role(&AppColors::textSoft)});
  auto* heading = new SpanLabel(std::move(spans), [](const QWidget* w) { return ThemeX::ty(w).section(); }, this);
  heading->setObjectName(QStringLiteral("sectionTitle"));
  KitAccess::mark(heading, KitAccess::Role::Heading, heading->text());
  row->addWidget(heading, 1);
  if (trailing) row->addWidget(trailing);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

PageFrame::PageFrame(Header header, QWidget* parent) : KitWidget(parent), spec_(std::move(header)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setObjectName(QStringLiteral("pageScroll"));
  scroll_->setFrameShape(QFrame::NoFrame);
  // Gives the content the viewport's width, so the column wraps its text instead of scrolling
  // sideways.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  overlayScrollBar(scroll_);
  outer->addWidget(scroll_);
  // Has no parent yet: `setWidget` below hands it to the scroll area once its layout is filled.
  content_ = new PageContent;
  content_->setObjectName(QStringLiteral("pageContent"));
  HoverHost::install(content_);
  column_ = new QVBoxLayout(content_);
  column_->setSpacing(0);
  if (spec_.back) {
    back_ = new HeaderCircle(AppIcons::chevronLeft, tr4("Terug", "Back", "Retour", "Zurück"), spec_.back, content_);
    back_->setObjectName(QStringLiteral("pageBack"));
    column_->addWidget(back_, 0, Qt::AlignLeft);
    column_->addSpacing(12);
  }
  // With a view of its own the page has no `header_`, which is why `place` tests it before using
  // the lift.
  if (spec_.view) {
    column_->addWidget(spec_.view);
  } else {
    header_ = new PageHeader(spec_.title, spec_.subtitle, spec_.action, content_);
    column_->addWidget(header_);
  }
  gap_ = new QWidget(content_);
  gap_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  column_->addWidget(gap_);
  // Takes up the spare height of a short page. It must stay the last item, since both add methods
  // insert just before it.
  column_->addStretch(1);
  scroll_->setWidget(content_);
  place();
}

double PageFrame::top(const QWidget* context) {
  // A safe top of 47 on a narrow page gives 47 + 8 = 55; without one, a wide page gets 28 + 24 =
  // 52.
  return std::max<double>(PhoneFrame::safeInsets(context).top(), 28) + ThemeX::m(context).of(24, 8);
}

double PageFrame::widest(const QWidget* context) {
  if (padShot() && context) {
    const QSize window = context->window()->size();
    // The shorter side decides, so turning the screen does not change the width; 1024 by 690 falls
    // through to the general rule.
    if (std::min(window.width(), window.height()) >= 700) return 860;
  }
  return macLockInUse() ? 860 : 1600;
}

void PageFrame::addChild(QWidget* child) {
  child->setParent(content_);
  column_->insertWidget(column_->count() - 1, child);
}

void PageFrame::addWideChild(QWidget* child) {
  // Needed here because a layout does not reparent the widget of a ready-made item.
  child->setParent(content_);
  child->setProperty("pageWide", true);
  column_->insertItem(column_->count() - 1, new WideItem(child, this));
}

// Works from the wide child or from anything inside it: it climbs to the marked widget, then on to
// the frame around that. The pair is the left and right inset to keep free, and 0 and 0 when there
// is no such child or frame.
std::pair<int, int> PageFrame::columnIn(const QWidget* wideChild) {
  for (const QWidget* w = wideChild; w; w = w->parentWidget()) {
    if (!w->property("pageWide").toBool()) continue;
    for (const QWidget* up = w->parentWidget(); up; up = up->parentWidget()) {
      if (const auto* frame = qobject_cast<const PageFrame*>(up)) {
        const QMargins m = frame->insets();
        return {m.left(), m.right()};
      }
    }
  }
  return {0, 0};
}

QMargins PageFrame::insets() const {
  const QMargins safe = PhoneFrame::safeInsets(this);
  const double side = ThemeX::m(this).of(44, 20);
  const double available = width();
  // Centres a column that has reached its limit: width 1200, limit 860 and sides of 44 leave 252,
  // so 126 more on each side. On a narrower page this is 0 and the column shrinks.
  const double extra = std::max(0.0, (available - safe.left() - safe.right() - widest(this) - 2 * side) / 2);
  return QMargins(px(side + safe.left() + extra), px(top(this)), px(side + safe.right() + extra),
                  px(safe.bottom() + ThemeX::m(this).of(32, 14)));
}

void PageFrame::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

void PageFrame::themeChanged() {
  KitWidget::themeChanged();
  place();
}

void PageFrame::place() {
  QMargins m = insets();
  // With a top of 36 and a lift of 2 the margin is 34, and the header puts its title 2 lower, at
  // 36 again.
  if (header_) m.setTop(m.top() - px(header_->lift()));
  column_->setContentsMargins(m);
  // A gap given by the page wins, even 0; otherwise a subtitle makes it smaller.
  const double gap = spec_.gap.value_or(spec_.subtitle.isEmpty() ? ThemeX::m(this).of(32, 24)
                                                                 : ThemeX::m(this).of(22, 16));
  gap_->setFixedHeight(px(gap));
}

QWidget* capped(QWidget* child, int maxWidth, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  child->setMaximumWidth(maxWidth);
  layout->addWidget(child, 1);
  // Takes the width left once the child has reached its maximum, which keeps the child at the left
  // edge.
  layout->addStretch(0);
  // Copied once: a vertical policy set on the child later does not reach the row.
  row->setSizePolicy(QSizePolicy::Preferred, child->sizePolicy().verticalPolicy());
  return row;
}

}  // namespace vamsu::app
