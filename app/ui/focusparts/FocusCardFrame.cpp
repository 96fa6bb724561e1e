#include "app/ui/focusparts/FocusCardFrame.h"

#include "app/ui/focusparts/FocusRoundButton.h"

#include <QAccessible>
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "app/core/RunModes.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/AdoptChild.h"
#include "app/ui/focusparts/FocusCardPicker.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/theme/AppTheme.h"
#include "platform/motion/ReducedMotion.h"

namespace vamsu::app {

namespace {

// The least height a card's picture keeps when a body needs room.
constexpr double kLeastPicture = 100;

// A transparent layer that takes taps beside the open picker.
class Catcher : public QWidget {
 public:
  Catcher(QWidget* parent, std::function<void()> onTap) : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("naast-de-kaart"));
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

// A piece's opacity; an effect only where it is below 1.
void setOpacity(QWidget* w, double opacity) {
  if (!w) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
  if (opacity >= 1) {
    if (effect) effect->setEnabled(false);
    return;
  }
  if (!effect) {
    effect = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(effect);
  }
  effect->setEnabled(true);
  effect->setOpacity(opacity);
}

QRect scaled(const QRectF& r, double z) {
  return QRectF(r.left() * z, r.top() * z, r.width() * z, r.height() * z).toAlignedRect();
}

KitLabel::Style zoomed(std::function<TextStyle(const QWidget*)> style) {
  return [style = std::move(style)](const QWidget* w) {
    const TextStyle s = style(w);
    return s.withScale(s.scale * ThemeX::zoom(w));
  };
}

}  // namespace

std::function<bool(const QWidget*)>& FocusCardFrame::coveredHook() {
  // A sheet or dialog over the page covers the card, as does a toolkit popup.
  static std::function<bool(const QWidget*)> hook = [](const QWidget* frame) {
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return true;
    const RootNavigator* navigator = RootNavigator::find(frame);
    return navigator && navigator->top() && Route::of(frame) != navigator->top();
  };
  return hook;
}

FocusCardFrame::FocusCardFrame(QWidget* parent)
    : KitWidget(parent),
      hush_(this, kHushMs, 0.0, [this] {
        FocusDark::setHush(hush_.value());
        place();
      }),
      pick_(this, kPickMs, 0.0, [this] { place(); }) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  scroll_ = new QScrollArea(this);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidgetResizable(false);
  scroll_->viewport()->setAutoFillBackground(false);
  AppTheme::styleControl(scroll_->verticalScrollBar());
  area_ = new QWidget;
  area_->setAutoFillBackground(false);
  scroll_->setWidget(area_);
  // Where the card is taller than the window, it opens scrolled so that its
  // main button stands above the floating tab bar (the title and picture go
  // out of view first), until the user scrolls it.
  QScrollBar* bar = scroll_->verticalScrollBar();
  connect(bar, &QAbstractSlider::actionTriggered, this, [this] { viewTaken_ = true; });
  connect(bar, &QAbstractSlider::rangeChanged, this, [this] { keepButtonInView(); });
  title_ = new KitLabel(focusTitle(), zoomed([](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }), 1, area_);
  KitAccess::mark(title_, KitAccess::Role::Heading, title_->text());
  sub_ = new KitLabel(QString(), zoomed([](const QWidget* w) {
                        return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSecondary);
                      }),
                      1, area_);
  sub_->setAlignment(Qt::AlignHCenter);
  sub_->hide();
  catcher_ = new Catcher(area_, [this] {
    if (onAway_) onAway_();
  });
  catcher_->hide();
  qApp->installEventFilter(this);
  connect(&FocusDark::instance(), &FocusDark::woken, this, [this] { wake(); });
}

FocusCardFrame::~FocusCardFrame() {
  qApp->removeEventFilter(this);
  stopTimer(restTimer_);
  FocusDark::setHush(0);
}

QString FocusCardFrame::focusTitle() { return tr4("Focus", "Focus", "Focus", "Fokus"); }

void FocusCardFrame::stopTimer(TimerId& id) {
  if (id && timers_) timers_->cancel(id);
  id = 0;
}

void FocusCardFrame::adopt(QPointer<QWidget>& slot, QWidget* piece) {
  if (adoptChild(slot, piece, area_)) place();
}

void FocusCardFrame::setTrailing(QWidget* piece) { adopt(trailing_, piece); }
void FocusCardFrame::setVisual(QWidget* piece) { adopt(visual_, piece); }
void FocusCardFrame::setClock(QWidget* piece) { adopt(clock_, piece); }
void FocusCardFrame::setPills(QWidget* piece) { adopt(pills_, piece); }
void FocusCardFrame::setBody(QWidget* piece) { adopt(body_, piece); }
void FocusCardFrame::setButton(QWidget* piece) {
  // The card leaves a round button room for its glow.
  if (auto* round = qobject_cast<FocusRoundButton*>(piece)) round->setGlowRoom(true);
  adopt(button_, piece);
}
void FocusCardFrame::setPicker(QWidget* picker) { adopt(picker_, picker); }

void FocusCardFrame::setSub(const std::optional<QString>& text) {
  if (text == subText_) return;
  subText_ = text;
  sub_->setText(text.value_or(QString()));
  sub_->setVisible(text.has_value());
  place();
}

void FocusCardFrame::setVisualTop(std::function<std::optional<double>(QSizeF)> visualTop) {
  visualTop_ = std::move(visualTop);
  place();
}

void FocusCardFrame::setDark(bool dark) {
  dark_ = dark;
  refresh();
}

void FocusCardFrame::refresh() {
  const bool hushes = dark_ && !QAccessible::isActive() && !platform::ReducedMotion::current().animationsOff() &&
                      !underTest();
  if (hushes == hushes_) return;
  hushes_ = hushes;
  if (hushes) {
    QMetaObject::invokeMethod(this, [this] { rest(); }, Qt::QueuedConnection);
    return;
  }
  stopTimer(restTimer_);
  if (hush_.value() > 0 || hush_.target() > 0) hush_.jumpTo(0);
}

void FocusCardFrame::rest() {
  stopTimer(restTimer_);
  if (!hushes_) return;
  timers_ = &KitX::timers(this);
  restTimer_ = timers_->start(std::chrono::milliseconds(kRestMs), [this] { fall(); });
}

void FocusCardFrame::fall() {
  restTimer_ = 0;
  if (!hushes_) return;
  if (!FocusDark::inView() || !isVisible() || coveredHook()(this)) {
    rest();
    return;
  }
  hushTo(1, kHushMs);
}

void FocusCardFrame::wake() {
  if (hush_.value() > 0 || hushed()) hushTo(0, kWakeMs);
  rest();
}

void FocusCardFrame::hushTo(double target, int ms) {
  if (target == hush_.target() && (hush_.running() || hush_.value() == target)) return;
  hush_.animateTo(target, ms);
}

void FocusCardFrame::setPicking(bool picking) {
  if (picking == picking_) return;
  picking_ = picking;
  if (platform::ReducedMotion::current().animationsOff()) {
    pick_.jumpTo(picking ? 1 : 0);
  } else {
    pick_.animateTo(picking ? 1 : 0, kPickMs);
  }
}

// Any press in the frame wakes it; while hushed the press goes no further,
// so the first touch on a hushed card does not reach what lies under it.
bool FocusCardFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::TouchBegin) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || (w != this && !isAncestorOf(w))) return false;
  const bool swallow = hushed();
  wake();
  return swallow;
}

void FocusCardFrame::resizeEvent(QResizeEvent*) {
  scroll_->setGeometry(rect());
  place();
}

void FocusCardFrame::themeChanged() {
  title_->setText(focusTitle());
  place();
  update();
}

void FocusCardFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), ThemeX::c(this).background);
}

void FocusCardFrame::place() {
  const double z = ThemeX::zoom(this);
  const double bar = FocusDark::tabBar(PhoneFrame::safeInsets(this).bottom());
  const QSizeF logical(width() / z, height() / z);
  if (logical.isEmpty()) return;
  layout_ = FocusCardLayout::of(logical, ThemeX::textScale(this), PageFrame::top(this), bar);
  if (body_) {
    // A body (a moment's figure and lines, the break choices) takes the
    // height of its content at the card's width: the picture gives up room
    // first (down to the least it keeps), then the button moves down and the
    // card scrolls, rather than cut it.
    const double inner = layout_.cardRect.width() - 24;
    const double slot = (button_ ? layout_.buttonTop - 8 : layout_.cardRect.bottom() - 12) - layout_.clockTop;
    const int width = static_cast<int>(std::round(inner * z));
    const double needed =
        (body_->hasHeightForWidth() ? body_->heightForWidth(width) : body_->sizeHint().height()) / z;
    if (needed > slot + 0.5) {
      double extra = std::ceil(needed - slot);
      const double fromPicture = std::clamp(layout_.visualRect.height() - kLeastPicture, 0.0, extra);
      layout_.visualRect.setBottom(layout_.visualRect.bottom() - fromPicture);
      layout_.clockTop -= fromPicture;
      extra -= fromPicture;
      if (extra > 0) {
        layout_.buttonTop += extra;
        layout_.cardRect.setBottom(layout_.cardRect.bottom() + extra);
        layout_.size.setHeight(layout_.size.height() + extra);
        layout_.scrolls = true;
      }
    }
  }
  const FocusCardLayout& l = layout_;
  area_->resize(static_cast<int>(std::round(l.size.width() * z)), static_cast<int>(std::round(l.size.height() * z)));

  const auto curve = TimingCurve::easeInOut();
  const double h = curve.at(hush_.value());
  const double p = curve.at(pick_.value());
  const double fade = 1 - h;
  const bool pickingNow = picking_ && picker_;
  const double away = 1 - p;
  const QRectF card = l.cardRect;
  const auto piece = [&](QWidget* w, const QRectF& r, bool faded) {
    if (!w) return;
    w->setGeometry(scaled(r, z));
    setOpacity(w, (faded ? fade : 1) * away);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, pickingNow);
  };

  // The title row.
  // As in a row: the trailing piece keeps its natural width (its hint holds
  // the 12 of space before it), the title takes what is left, never more
  // than the row less 84, so a long emergency label stays on one line. The
  // title keeps at least what it needs at the smallest size it is set at;
  // a trailing label left less than its width takes its two lines.
  const double rowWidth = logical.width() - 40;
  const TextStyle titleStyle = ThemeX::ty(this).pageTitle();
  const double titleNatural = KitText::naturalWidth(title_->text(), titleStyle);
  double titleWidth = std::min(rowWidth, titleNatural + 2);
  if (trailing_) {
    // The trailing piece keeps its own height (a round close button stays
    // 44 across over a title row of 41), centred on the row.
    const QSize hint = trailing_->sizeHint();
    TextStyle smallest = titleStyle;
    smallest.scale *= KitText::kFitFloor;
    const double titleLeast = std::min(titleWidth, KitText::naturalWidth(title_->text(), smallest) + 2);
    titleWidth = std::max(titleLeast, std::min({titleWidth, rowWidth - 84, rowWidth - hint.width() / z}));
    const double tw = std::max(0.0, std::min(hint.width() / z, rowWidth - titleWidth));
    const double th = std::max(hint.height() / z, 0.0);
    // On a whole pixel, so the piece is not made a pixel taller to cover a
    // half one.
    const double ty = std::round((l.top + (l.titleHeight - th) / 2) * z) / z;
    piece(trailing_, QRectF(20 + rowWidth - tw, ty, tw, th), true);
  }
  piece(title_, QRectF(20, l.top, titleWidth, l.titleHeight), true);

  // The visual glides so that at full hush the band from the tree's top to
  // 22 under the clock is centred in the viewport.
  const double treeTop = visualTop_ ? visualTop_(l.visualRect.size()).value_or(0) : 0;
  const double viewport = scroll_->viewport()->height() / z;
  const double shift = focusHushShift(l, viewport, treeTop, h);
  if (visual_) {
    // The overhang is the visual's margin: its area stays the layout's.
    const int margin = static_cast<int>(std::round(kOverhang * z));
    visual_->setContentsMargins(margin, margin, margin, margin);
    piece(visual_, l.visualRect.translated(0, shift).adjusted(-kOverhang, -kOverhang, kOverhang, kOverhang), false);
  }

  const double inner = card.width() - 24;
  if (!body_) {
    piece(clock_, QRectF(card.left() + 12, l.clockTop + shift + 22 * h, inner, l.clockHeight), false);
    piece(sub_, QRectF(card.left() + 12, l.subTop, inner, l.subHeight), true);
    if (pills_) {
      const double a = subText_ ? l.pillsTop : l.clockTop + l.clockHeight;
      const QSize hint = pills_->sizeHint();
      const double pw = std::min(inner, hint.width() / z);
      const double ph = (pills_->hasHeightForWidth() ? pills_->heightForWidth(int(pw * z)) : hint.height()) / z;
      const double y = a + focusPillsRowY(l.pillsTop - a, l.pillsHeight, ph);
      piece(pills_, QRectF(card.left() + 12 + (inner - pw) / 2, y, pw, ph), true);
    }
  } else {
    const double bottom = button_ ? l.buttonTop - 8 : card.bottom() - 12;
    piece(body_, QRectF(card.left() + 12, l.clockTop, inner, bottom - l.clockTop), false);
    sub_->hide();
  }
  if (button_) {
    // The button's box grows by the room it asks around its disc (its
    // glow), which lies under every other piece.
    const double side = l.buttonSize;
    // A round button is made for the row it stands in, whatever size its
    // maker last read from a layout that has moved on since.
    if (auto* round = qobject_cast<FocusRoundButton*>(button_); round && round->look().size != side) {
      FocusRoundLook look = round->look();
      look.size = side;
      round->setLook(look);
    }
    const QMargins m = button_->contentsMargins();
    piece(button_,
          QRectF(card.left() + 12 + (inner - side) / 2, l.buttonTop, side, side)
              .adjusted(-m.left() / z, -m.top() / z, m.right() / z, m.bottom() / z),
          true);
    if (!m.isNull()) button_->lower();
  }

  keepButtonInView();

  catcher_->setVisible(pickingNow);
  if (pickingNow) {
    catcher_->setGeometry(area_->rect());
    catcher_->raise();
  }
  if (picker_) {
    picker_->setVisible(p > 0);
    picker_->setGeometry(scaled(card, z));
    if (auto* picker = qobject_cast<FocusCardPicker*>(picker_)) picker->setCardLayout(l);
    setOpacity(picker_, p);
    picker_->setAttribute(Qt::WA_TransparentForMouseEvents, !pickingNow);
    picker_->raise();
  }
}

void FocusCardFrame::keepButtonInView() {
  if (viewTaken_ || !button_ || !layout_.scrolls) return;
  const double z = ThemeX::zoom(this);
  const double bar = FocusDark::tabBar(PhoneFrame::safeInsets(this).bottom());
  const double bottom = layout_.buttonTop + layout_.buttonSize + kClearOfBar;
  QScrollBar* scroll = scroll_->verticalScrollBar();
  const int needed = static_cast<int>(std::ceil((bottom + bar) * z)) - scroll_->viewport()->height();
  if (needed > scroll->value()) scroll->setValue(std::min(needed, scroll->maximum()));
}

}  // namespace vamsu::app
