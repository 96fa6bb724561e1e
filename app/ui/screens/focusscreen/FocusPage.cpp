#include "app/ui/screens/focusscreen/FocusPage.h"

#include <QApplication>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/focusscreen/FocusCard.h"
#include "app/ui/screens/focusscreen/FocusLandscape.h"
#include "app/ui/screens/focusscreen/FocusRest.h"
#include "app/ui/screens/focusscreen/FocusRunning.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// The card with 24 (wide) or 20 of room above and below.
class CardRoom : public KitWidget {
 public:
  explicit CardRoom(QWidget* parent) : KitWidget(parent) {
    card = new FocusCard(this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return card->heightForWidth(width) + 2 * gap(); }
  QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
  FocusCard* card;

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }
  // The card's height changed with its face or pieces.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::LayoutRequest) place();
    return KitWidget::event(event);
  }
  void themeChanged() override {
    updateGeometry();
    place();
  }

 private:
  int gap() const { return static_cast<int>(std::round((ThemeX::wide(this) ? 24 : 20) * ThemeX::zoom(this))); }
  void place() {
    card->setGeometry(0, gap(), width(), card->heightForWidth(width()));
    setFixedHeight(heightForWidth(width()));
  }
};

}  // namespace

// ---- phone frame -------------------------------------------------------------

PadPhoneFrame::Fit PadPhoneFrame::fit(double width, double height) {
  const double s = std::clamp(height / 760, 1.0, 1.6);
  return {s, std::clamp(width / s, 320.0, 460.0), height / s};
}

namespace {

// The phone's screen: the page on it fills it.
class PhoneScreen : public QWidget {
 public:
  explicit PhoneScreen(QWidget* parent) : QWidget(parent) {}

 protected:
  void resizeEvent(QResizeEvent*) override { fill(); }
  void childEvent(QChildEvent* event) override {
    QWidget::childEvent(event);
    if (event->added()) fill();
  }

 private:
  void fill() {
    for (QWidget* page : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) page->setGeometry(rect());
  }
};

}  // namespace

PadPhoneFrame::PadPhoneFrame(bool dark, QWidget* parent) : KitWidget(parent), dark_(dark) {
  setObjectName(QStringLiteral("focus-telefoon"));
  setAttribute(Qt::WA_OpaquePaintEvent);
  screen_ = new PhoneScreen(this);
  // Zoomed even at 1: inside the frame the layout counts as narrow.
  AppTheme::setZoom(screen_, s_);
}

void PadPhoneFrame::setDark(bool dark) {
  if (dark == dark_) return;
  dark_ = dark;
  update();
}

void PadPhoneFrame::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  const Fit f = fit(width(), height());
  const bool rescaled = f.s != s_;
  s_ = f.s;
  if (rescaled) AppTheme::setZoom(screen_, f.s);
  const int w = static_cast<int>(std::round(f.w * f.s));
  screen_->setGeometry((width() - w) / 2, 0, w, height());
  if (rescaled) KitX::announceWidth(screen_);
}

void PadPhoneFrame::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor background =
      dark_ ? AppTheme::build(Brightness::Dark).colors->background : ThemeX::c(this).background;
  p.fillRect(rect(), background);
}

// ---- body --------------------------------------------------------------------

FocusPageBody::FocusPageBody(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("focus-pagina"));
  StoreScope::follow(this, {&FocusControl::focusChanged}, [this] { fill(); });
  fill();
}

FocusPageBody::Face FocusPageBody::faceFor(const QWidget* context, const FocusControl& store, bool wide) {
  if (FocusLandscape::shows(context, store)) return Face::landscape;
  const LockBridge& lock = StoreScope::read<LockBridge>(context);
  if (FocusDark::shows(store, lock, wide)) return Face::running;
  if (!wide && lock.lockInUse() && !store.ownSession() && !store.mirroredSession()) return Face::rest;
  return Face::card;
}

void FocusPageBody::fill() {
  const FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  const Face face = faceFor(this, *store, ThemeX::wide(this));
  if (widget_ && face == face_) return;
  face_ = face;
  // The old face goes at once: until its deletion comes round it would
  // still paint (and take clicks) under the new one.
  if (widget_) {
    widget_->hide();
    widget_->deleteLater();
  }
  switch (face) {
    case Face::landscape:
      widget_ = new FocusLandscape(this);
      break;
    case Face::running:
      widget_ = new FocusRunning(this);
      break;
    case Face::rest:
      widget_ = new FocusRest(this);
      break;
    case Face::card: {
      PageFrame::Header header;
      header.title = tr4("Focus", "Focus", "Focus", "Fokus");
      auto* page = new PageFrame(header, this);
      page->setObjectName(QStringLiteral("focus-licht"));
      page->addChild(new CardRoom(page));
      widget_ = page;
      break;
    }
  }
  widget_->setGeometry(rect());
  widget_->show();
}

void FocusPageBody::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  if (widget_) widget_->setGeometry(rect());
}

// After the change has reached every widget: a new face replaces the old.
void FocusPageBody::themeChanged() {
  QMetaObject::invokeMethod(this, [this] { fill(); }, Qt::QueuedConnection);
}

// ---- page --------------------------------------------------------------------

FocusPage::FocusPage(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("focus-tab"));
  StoreScope::follow(this, {&FocusControl::focusChanged}, [this] { fill(); });
  fill();
  qApp->installEventFilter(this);
}

FocusPage::~FocusPage() { qApp->removeEventFilter(this); }

// On a desktop the pointer stands in for the finger: moving it over the
// page, or pressing anywhere on it, wakes a hushed dark page as a touch
// does, and keeps an awake one from hushing. A press on the card itself is
// the card's to take, since the first press on a hushed card only wakes it.
bool FocusPage::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress) return false;
  auto* w = qobject_cast<QWidget*>(watched);
  if (!w || (w != this && !isAncestorOf(w)) || !isVisible()) return false;
  const QPointF at = static_cast<QMouseEvent*>(event)->globalPosition();
  if (type == QEvent::MouseMove) {
    // The same move reaches each widget it passes on its way up.
    if (at == lastMove_) return false;
    lastMove_ = at;
  } else {
    for (const QWidget* up = w; up && up != this; up = up->parentWidget()) {
      if (qobject_cast<const FocusCardFrame*>(up)) return false;
    }
  }
  FocusDark::wake();
  return false;
}

void FocusPage::fill() {
  const FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  const bool framed = FocusDark::padFocus(this) || macLockInUse();
  if (framed && !frame_) {
    // The body is made on the phone's screen, so its first face is the
    // narrow one; a body that was there already moves onto it.
    frame_ = new PadPhoneFrame(false, this);
    if (body_) {
      body_->setParent(frame_->screen());
      body_->show();
    } else {
      body_ = new FocusPageBody(frame_->screen());
    }
    frame_->setGeometry(rect());
    frame_->show();
  } else if (!framed && frame_) {
    body_->setParent(this);
    body_->show();
    frame_->deleteLater();
    frame_ = nullptr;
  } else if (!body_) {
    body_ = new FocusPageBody(this);
    body_->show();
  }
  // Inside the frame the layout is narrow.
  if (frame_) frame_->setDark(FocusDark::shows(*store, StoreScope::read<LockBridge>(this), false));
  resizeEvent(nullptr);
}

void FocusPage::resizeEvent(QResizeEvent*) {
  if (frame_) {
    frame_->setGeometry(rect());
  } else if (body_) {
    body_->setGeometry(rect());
  }
}

}  // namespace vamsu::app
