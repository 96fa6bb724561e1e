#include "app/ui/base/RootNavigator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/OverlayBar.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// The box a route's content sits in: the `surface` colour, rounded. The
// content paints nothing at the corners, so the rounding is its clip.
class RouteBox : public QWidget {
 public:
  explicit RouteBox(Route* route) : QWidget(route), route_(route) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (route_->kind() == Route::Kind::Page) {
      QPainter(this).fillRect(rect(), ThemeX::c(this).background);
      return;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).surface);
    const double r = Route::kRadius;
    QPainterPath path;
    if (route_->asDialog()) {
      path.addRoundedRect(QRectF(rect()), r, r);
    } else {
      // A bottom sheet is rounded at the top only.
      path.addRoundedRect(QRectF(0, 0, width(), height() + r), r, r);
    }
    p.drawPath(path);
  }

 private:
  Route* route_;
};

// The least height a widget can be laid out in at a width without
// squeezing anything below the height its text needs: its layout's
// minimum there (its texts' heights at that width), or its own minimum.
int leastHeight(QWidget* content, int width) {
  int least = 0;
  if (QLayout* layout = content->layout()) {
    least = layout->hasHeightForWidth() ? layout->totalMinimumHeightForWidth(width) : layout->totalMinimumSize().height();
  } else {
    least = content->minimumSizeHint().height();
  }
  return std::max({least, content->minimumHeight(), 0});
}

// The route's content inside its box: given the box's height, and more
// where its parts need more at its width; then the content scrolls as a
// whole, so no text is squeezed and every button stays within reach.
class RouteScroll : public QScrollArea {
 public:
  explicit RouteScroll(QWidget* box) : QScrollArea(box) {
    setObjectName(QStringLiteral("routeScroll"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    overlayScrollBar(this);
  }

  void setContent(QWidget* content) {
    content->setAutoFillBackground(false);
    setWidget(content);
    arrange();
  }

  // Lays the content out at the viewport's width.
  void arrange() {
    QWidget* content = widget();
    if (!content || arranging_) return;
    arranging_ = true;
    const QSize room = maximumViewportSize();
    content->resize(room.width(), std::max(room.height(), leastHeight(content, room.width())));
    arranging_ = false;
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QScrollArea::resizeEvent(event);
    arrange();
  }

 private:
  bool arranging_ = false;
};

// The height the content asks for at a width. It is laid out at that width
// first, so content that measures itself at its own width (the sheet
// frame) answers for it.
int heightFor(QWidget* content, int width) {
  content->resize(width, std::max(1, content->height()));
  if (content->hasHeightForWidth()) return content->heightForWidth(width);
  return content->sizeHint().height();
}

}  // namespace

Route::Route(RootNavigator* navigator, Kind kind, bool dismissible, int widest)
    : QWidget(navigator), navigator_(navigator), kind_(kind), dismissible_(dismissible), widest_(widest) {
  setObjectName(QStringLiteral("route"));
  setFocusPolicy(Qt::StrongFocus);
  box_ = new RouteBox(this);
  box_->setObjectName(QStringLiteral("routeBox"));
  focusBefore_ = QApplication::focusWidget();
}

Route::~Route() {
  // A route torn down with its page (a new language, quitting) ends as
  // dismissed; whoever waits for it must not wait for ever.
  result_.complete(std::any());
}

bool Route::asDialog() const {
  if (kind_ == Kind::Dialog) return true;
  return kind_ == Kind::Sheet && window()->width() >= kDialogFrom;
}

bool Route::current() const { return navigator_->top() == this; }

Route* Route::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* route = qobject_cast<Route*>(const_cast<QWidget*>(w))) return route;
  }
  return nullptr;
}

void Route::setContent(QWidget* content) {
  content_ = content;
  scroll_ = new RouteScroll(box_);
  content->installEventFilter(this);
  static_cast<RouteScroll*>(scroll_)->setContent(content);
  place();
  scroll_->show();
  content->show();
}

int Route::room() const {
  const int height = navigator_->height();
  if (kind_ == Kind::Page) return height;
  if (asDialog()) return std::max(0, height - 2 * kEdge);
  return std::max(0, height - PhoneFrame::safeInsets(this).top());
}

void Route::place() {
  setGeometry(navigator_->rect());
  if (!content_) return;
  const QRect area = rect();
  if (kind_ == Kind::Page) {
    box_->setGeometry(area);
  } else if (asDialog()) {
    const int width = std::min(widest_, std::max(0, area.width() - 2 * kEdge));
    const int height = std::min(heightFor(content_, width), room());
    box_->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
  } else {
    const int width = std::min(area.width(), 640);
    const int height = std::min(heightFor(content_, width), room());
    box_->setGeometry((area.width() - width) / 2, area.height() - height + dragBy_, width, height);
  }
  // Content taller than the room gets the room, and more where its parts
  // need more: a sheet frame scrolls its body, anything else scrolls whole.
  scroll_->setGeometry(box_->rect());
  static_cast<RouteScroll*>(scroll_)->arrange();
}

void Route::pop(std::any value) {
  if (result_.isDone()) return;
  hide();
  navigator_->remove(this);
  if (focusBefore_) focusBefore_->setFocus(Qt::OtherFocusReason);
  deleteLater();
  result_.complete(std::move(value));
}

void Route::paintEvent(QPaintEvent*) {
  if (kind_ == Kind::Page) return;
  QPainter(this).fillRect(rect(), ThemeX::c(this).scrim);
}

void Route::mousePressEvent(QMouseEvent* event) {
  // A click on the scrim, outside the box.
  if (kind_ != Kind::Page && dismissible_ && !box_->geometry().contains(event->position().toPoint())) {
    pop();
    return;
  }
  event->accept();
}

void Route::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if (dismissible_) pop();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool Route::eventFilter(QObject* watched, QEvent* event) {
  if (watched == content_) {
    switch (event->type()) {
      case QEvent::LayoutRequest:
        place();
        break;
      case QEvent::MouseButtonPress: {
        // A drag down on the bottom sheet's own background closes it.
        auto* e = static_cast<QMouseEvent*>(event);
        if (kind_ == Kind::Sheet && !asDialog() && dismissible_) dragFrom_ = e->globalPosition().toPoint().y();
        break;
      }
      case QEvent::MouseMove:
        if (dragFrom_) {
          dragBy_ = std::max(0, static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y() - *dragFrom_);
          place();
        }
        break;
      case QEvent::MouseButtonRelease:
        if (dragFrom_) {
          const bool far = dragBy_ > box_->height() / 3;
          dragFrom_.reset();
          dragBy_ = 0;
          if (far) {
            pop();
          } else {
            place();
          }
          return true;
        }
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

RootNavigator::RootNavigator(QWidget* page) : QWidget(page) {
  setObjectName(QStringLiteral("rootNavigator"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(page->rect());
  page->installEventFilter(this);
  qApp->installEventFilter(this);
  hide();
}

RootNavigator::~RootNavigator() {
  // The routes go with the navigator; none of them is its top any more.
  qApp->removeEventFilter(this);
  routes_.clear();
}

RootNavigator* RootNavigator::find(const QWidget* context) {
  const QWidget* outer = nullptr;
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    if (qobject_cast<const PhoneFrame*>(w)) outer = w;
  }
  if (!outer) return nullptr;
  return outer->findChild<RootNavigator*>(QString(), Qt::FindDirectChildrenOnly);
}

RootNavigator* RootNavigator::of(QWidget* context) {
  if (RootNavigator* found = find(context)) return found;
  QWidget* outer = nullptr;
  for (QWidget* w = context; w; w = w->parentWidget()) {
    if (qobject_cast<PhoneFrame*>(w)) outer = w;
  }
  // Outside every page (a widget on its own), the window is the page.
  if (!outer) outer = context->window();
  if (auto* there = outer->findChild<RootNavigator*>(QString(), Qt::FindDirectChildrenOnly)) return there;
  return new RootNavigator(outer);
}

Route* RootNavigator::push(Route::Kind kind, const std::function<QWidget*(QWidget* parent)>& build, bool dismissible,
                           int widest) {
  auto* route = new Route(this, kind, dismissible, widest);
  routes_.push_back(route);
  setAttribute(Qt::WA_TransparentForMouseEvents, false);
  show();
  raise();
  route->setContent(build(route->box()));
  route->show();
  route->raise();
  route->place();
  coverSheets();
  // Focus goes to the first field of the route, else to the route itself.
  QWidget* first = route->content()->nextInFocusChain();
  while (first && first != route->content() && route->content()->isAncestorOf(first) &&
         !(first->focusPolicy() & Qt::TabFocus)) {
    first = first->nextInFocusChain();
  }
  if (first && route->content()->isAncestorOf(first) && (first->focusPolicy() & Qt::TabFocus)) {
    if (!route->isAncestorOf(QApplication::focusWidget())) first->setFocus(Qt::PopupFocusReason);
  } else {
    route->setFocus(Qt::PopupFocusReason);
  }
  emit changed();
  return route;
}

void RootNavigator::remove(Route* route) {
  routes_.erase(std::remove(routes_.begin(), routes_.end(), route), routes_.end());
  coverSheets();
  if (routes_.empty()) {
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    hide();
  }
  emit changed();
}

void RootNavigator::coverSheets() {
  bool sheetAbove = false;
  for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
    Route* route = *it;
    if (route->kind() != Route::Kind::Sheet) continue;
    route->setVisible(!sheetAbove);
    sheetAbove = true;
  }
}

bool RootNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    for (Route* route : routes_) route->place();
    return false;
  }
  Route* top = this->top();
  if (!top || !watched->isWidgetType()) return false;
  auto* target = static_cast<QWidget*>(watched);
  // Only input for the page below the routes is dropped: other windows and
  // what floats above the page (snack bars) keep theirs.
  QWidget* page = parentWidget();
  if (!page->isAncestorOf(target) || top == target || top->isAncestorOf(target)) return false;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      return true;
    case QEvent::FocusIn:
      // Tab moved on past the route: back into it.
      if (!isAncestorOf(target)) top->setFocus(Qt::TabFocusReason);
      return false;
    default:
      return false;
  }
}

Future<std::any> showSheet(QWidget* context, const std::function<QWidget*(QWidget* parent)>& build,
                           bool dismissible) {
  return RootNavigator::of(context)->push(Route::Kind::Sheet, build, dismissible)->result();
}

}  // namespace vamsu::app
