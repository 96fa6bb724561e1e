/*
 * Arranges the blocks of a course page in one or two columns and lets the user move them in edit
 * mode. arrange() tears down the layout and builds it from the stored settings: a Masonry when
 * nothing is stored for two columns, fixed columns when there is or while editing, or a single
 * column when narrow. The Block frames are made once and reused. An arrow changes no layout
 * itself: it writes a new order to StoreSettings, whose change signal leads back to arrange().
 * Masonry reports the columns it chose, so editing can start from them.
 */
#include "app/ui/course/CourseBlocks.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// A height that follows the width goes first, because sizeHint() is not tied to the width given
// here.
int heightOf(const QWidget* w, int width) {
  if (w->hasHeightForWidth()) return w->heightForWidth(width);
  // A view without a size hint of its own (a fixed height) has its minimum.
  return std::max(w->sizeHint().height(), w->minimumHeight());
}

int heightOf(QLayoutItem* item, int width) {
  if (const QWidget* w = item->widget()) return heightOf(w, width);
  return item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
}

enum class Arrow { Left, Up, Down, Right };

QString labelOf(Arrow a) {
  switch (a) {
    case Arrow::Left: return QStringLiteral("Naar links");
    case Arrow::Up: return QStringLiteral("Omhoog");
    case Arrow::Down: return QStringLiteral("Omlaag");
    case Arrow::Right: break;
  }
  return QStringLiteral("Naar rechts");
}

// A 40 by 40 arrow of 17; without an action disabled and soft at 35 %.
class ArrowButton : public KitWidget {
 public:
  ArrowButton(const QString& id, Arrow arrow, std::function<void()> action, QWidget* parent)
      : KitWidget(parent), arrow_(arrow), action_(std::move(action)) {
    const QString label = labelOf(arrow);
    // Block::arrow() looks the button up by this name, so the two must build it the same way.
    setObjectName(QStringLiteral("blok-") + id + QLatin1Char('-') + label);
    setToolTip(label);
    KitAccess::mark(this, KitAccess::Role::Button, label);
    setEnabled(bool(action_));
    setFixedSize(40, 40);
    if (action_) setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release, and only inside the button, so a press can be cancelled by sliding off. The
    // action comes last because it can lead to this button's pill being replaced.
    if (action_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) action_();
  }
  // Accepting the press makes this button the one that gets the release.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }

  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor color = action_ ? c.text : c.textSoft;
    if (!action_) color.setAlphaF(color.alphaF() * 0.35f);
    p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.translate(width() / 2.0, height() / 2.0);
    // Gives 7: the shaft runs from 7 to -7 and the head's strokes go back 4.2 from the tip.
    const double r = 17 / 2.0 - 1.5;
    // The arrow is drawn pointing up and turned clockwise in quarter turns.
    const int turns = arrow_ == Arrow::Up ? 0 : arrow_ == Arrow::Right ? 1 : arrow_ == Arrow::Down ? 2 : 3;
    p.rotate(90.0 * turns);
    p.drawLine(QPointF(0, r), QPointF(0, -r));
    p.drawLine(QPointF(-r * 0.6, -r + r * 0.6), QPointF(0, -r));
    p.drawLine(QPointF(r * 0.6, -r + r * 0.6), QPointF(0, -r));
  }

 private:
  Arrow arrow_;
  std::function<void()> action_;
};

// The pill of arrows over a block's top right corner.
class ArrowPill : public KitWidget {
 public:
  using KitWidget::KitWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).track);
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
  }
};

// Takes the layout apart but leaves the widgets, which stay children of this widget and go into
// the next layout. The old one has to be gone first, since a widget takes no second layout.
void clearLayout(QWidget* widget) {
  QLayout* old = widget->layout();
  if (!old) return;
  std::function<void(QLayout*)> drain = [&drain](QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
      // Nested layouts are emptied before they are deleted as items themselves.
      if (QLayout* inner = item->layout()) drain(inner);
      delete item;
    }
  };
  drain(old);
  delete old;
}

}  // namespace

// ---- Masonry ----

Masonry::Masonry(double gap, Placement placement, QWidget* parent)
    : QLayout(parent), gap_(gap), placement_(std::move(placement)) {
  // arrange() reckons without margins, so there must be none.
  setContentsMargins(0, 0, 0, 0);
}

Masonry::~Masonry() {
  // The layout owns its items, not the widgets in them; those belong to their parent.
  for (QLayoutItem* item : items_) delete item;
}

void Masonry::setGap(double gap) {
  if (gap == gap_) return;
  gap_ = gap;
  invalidate();
}

void Masonry::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* Masonry::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* Masonry::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  // From here the caller owns the item. The null for an index out of range is what ends the loop
  // in clearLayout().
  items_.erase(items_.begin() + index);
  return item;
}

// Puts each item in the column that is shorter so far, the left one on a tie. With a gap of 12,
// heights of 100, 60 and 50 go left, right and right, the last at 72, for a total of 122.
// Measuring passes null for both lists; setGeometry() collects them from the same run, so height
// and boxes agree.
double Masonry::arrange(int width, std::vector<QRect>* boxes, std::vector<int>* columns) const {
  const double w = std::max(0.0, (width - gap_) / 2);
  double h[2] = {0, 0};
  for (QLayoutItem* item : items_) {
    // Hidden widgets take no place and add nothing to the lists. setGeometry() has to skip the
    // same items, or its boxes shift to the wrong ones.
    if (item->isEmpty()) continue;
    const int column = h[0] > h[1] ? 1 : 0;
    // The first item of a column has no gap above it.
    const double top = h[column] > 0 ? h[column] + gap_ : h[column];
    const int height = heightOf(item, static_cast<int>(std::floor(w)));
    if (boxes) {
      boxes->emplace_back(static_cast<int>(std::lround(column * (w + gap_))), static_cast<int>(std::lround(top)),
                          static_cast<int>(std::floor(w)), height);
    }
    h[column] = top + height;
    if (columns) columns->push_back(column);
  }
  return std::max(h[0], h[1]);
}

int Masonry::heightForWidth(int width) const {
  return static_cast<int>(std::ceil(arrange(width, nullptr, nullptr)));
}

QSize Masonry::sizeHint() const {
  // Before the first geometry there is no width to measure at, so the narrowest two-column width
  // stands in.
  const int w = geometry().width() > 0 ? geometry().width() : CourseBlocks::kTwoColumns;
  return QSize(w, heightForWidth(w));
}

// With no minimum the layout doesn't hold the page wide, and it can still shrink below the
// two-column width.
QSize Masonry::minimumSize() const { return QSize(0, 0); }

void Masonry::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  std::vector<QRect> boxes;
  std::vector<int> columns;
  arrange(rect.width(), &boxes, &columns);
  std::size_t k = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    item->setGeometry(boxes[k++].translated(rect.topLeft()));
  }
  // Tells on every pass which column each visible item got, in item order.
  if (placement_) placement_(columns);
}

// ---- Block ----

CourseBlocks::Block::Block(const QString& id, QWidget* view, QWidget* parent)
    : KitWidget(parent), id_(id), view_(view) {
  setObjectName(QStringLiteral("blok-") + id);
  view_->setParent(this);
  // setParent() hides a widget, so the view is shown again inside its frame.
  view_->show();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Makes the pill anew on each call, because the moves are bound to the block's position at that
// moment. An arrow whose move is empty stays in its place but is disabled.
void CourseBlocks::Block::setEditing(bool editing, bool sideways, Moves moves) {
  if (pill_) {
    // An arrow of this pill may be the one whose tap brought this change.
    pill_->hide();
    pill_->setParent(nullptr);
    // The button may still be inside its own release handler, so deletion waits for the event
    // loop.
    pill_->deleteLater();
    pill_ = nullptr;
  }
  // While editing, the view lets the mouse through, so its own controls don't react.
  view_->setAttribute(Qt::WA_TransparentForMouseEvents, editing);
  if (!editing) {
    view_->setGraphicsEffect(nullptr);
    return;
  }
  auto* effect = new QGraphicsOpacityEffect(view_);
  effect->setOpacity(0.5);
  // The view takes ownership of the effect; setting null above deletes it again.
  view_->setGraphicsEffect(effect);
  pill_ = new ArrowPill(this);
  auto* row = new QHBoxLayout(pill_);
  row->setContentsMargins(4, 0, 4, 0);
  row->setSpacing(0);
  if (sideways) row->addWidget(new ArrowButton(id_, Arrow::Left, moves.left, pill_));
  row->addWidget(new ArrowButton(id_, Arrow::Up, moves.up, pill_));
  row->addWidget(new ArrowButton(id_, Arrow::Down, moves.down, pill_));
  if (sideways) row->addWidget(new ArrowButton(id_, Arrow::Right, moves.right, pill_));
  pill_->show();
  place();
}

QWidget* CourseBlocks::Block::arrow(const QString& label) const {
  if (!pill_) return nullptr;
  return pill_->findChild<QWidget*>(QStringLiteral("blok-") + id_ + QLatin1Char('-') + label);
}

bool CourseBlocks::Block::hasHeightForWidth() const { return view_->hasHeightForWidth(); }
int CourseBlocks::Block::heightForWidth(int width) const { return heightOf(view_, width); }
QSize CourseBlocks::Block::sizeHint() const {
  // Without a width yet, half the two-column width serves as the estimate.
  return QSize(std::max(0, view_->sizeHint().width()), heightOf(view_, width() > 0 ? width() : kTwoColumns / 2));
}

void CourseBlocks::Block::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  place();
}

bool CourseBlocks::Block::event(QEvent* event) {
  // The view lies in the frame without a layout: a view that asks for
  // another height (a text that takes another line) is passed on, so the
  // columns make room for it.
  if (event->type() == QEvent::LayoutRequest) {
    place();
    updateGeometry();
  }
  return KitWidget::event(event);
}

void CourseBlocks::Block::place() {
  view_->setGeometry(rect());
  if (pill_) {
    const QSize s = pill_->sizeHint();
    // Sits 10 from the top and right edges; raising it keeps it above the view, which fills the
    // whole frame.
    pill_->setGeometry(width() - 10 - s.width(), 10, s.width(), s.height());
    pill_->raise();
  }
}

// ---- CourseBlocks ----

CourseBlocks::CourseBlocks(std::vector<std::pair<QString, QWidget*>> blocks, std::vector<QString> order,
                           bool editing, QWidget* parent)
    : KitWidget(parent), blocks_(std::move(blocks)), order_(std::move(order)), editing_(editing) {
  setObjectName(QStringLiteral("vak-blokken"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  for (const auto& [id, view] : blocks_) frames_.push_back(new Block(id, view, this));
  // The signal covers other settings too. Comparing with the last layout seen limits the rebuild
  // to real changes of the order.
  StoreScope::follow(this, {&StoreSettings::settingsChanged}, [this, last = StoreScope::read<StoreSettings>(this).courseLayout()]() mutable {
    const StoreSettings::CourseLayout& now = StoreScope::read<StoreSettings>(this).courseLayout();
    if (now == last) return;
    last = now;
    arrange();
  });
  arrange();
}

// Keeps the saved order, drops unknown and repeated ids and appends the rest. Saved c, a, c, x
// with blocks a, b, c gives c, a, b.
std::vector<QString> CourseBlocks::fit(const std::vector<QString>& saved, const std::vector<QString>& ids) {
  std::vector<QString> out;
  for (const QString& id : saved) {
    if (std::find(ids.begin(), ids.end(), id) != ids.end() && std::find(out.begin(), out.end(), id) == out.end()) {
      out.push_back(id);
    }
  }
  for (const QString& id : ids) {
    if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
  }
  return out;
}

CourseBlocks::Block* CourseBlocks::block(const QString& id) const {
  for (Block* b : frames_) {
    if (b->id() == id) return b;
  }
  return nullptr;
}

bool CourseBlocks::has(const QString& id) const { return block(id) != nullptr; }

// The given order, reduced to the blocks that exist here.
std::vector<QString> CourseBlocks::defaults() const {
  std::vector<QString> out;
  for (const QString& id : order_) {
    if (has(id)) out.push_back(id);
  }
  return out;
}

double CourseBlocks::gap() const { return ThemeX::wide(this) ? 24 : 12; }

int CourseBlocks::heightForWidth(int width) const { return layout() ? layout()->totalHeightForWidth(width) : 0; }

void CourseBlocks::arrange() {
  // Building the layout can cause events that call back into this method. Each way out below has
  // to clear the flag, or no later rebuild happens.
  if (arranging_) return;
  arranging_ = true;
  const StoreSettings::CourseLayout stored = StoreScope::read<StoreSettings>(this).courseLayout();
  // resizeEvent() compares with this to see whether the width crossed the limit.
  twoColumns_ = width() >= kTwoColumns;
  clearLayout(this);
  if (resetLink_) {
    // The link may be the one whose click led here, so it is hidden now and deleted later.
    resetLink_->hide();
    resetLink_->deleteLater();
    resetLink_ = nullptr;
  }
  // The blocks placed below are shown again one by one.
  for (Block* b : frames_) b->hide();
  const int g = static_cast<int>(gap());
  left_.clear();
  right_.clear();
  automatic_ = false;

  std::vector<QString> ids;
  for (const auto& [id, view] : blocks_) ids.push_back(id);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const auto addReset = [this, column](bool columns) {
    resetLink_ = new LinkBtn(QStringLiteral("Standaardindeling"), [this, columns] { reset(columns); }, this);
    resetLink_->setObjectName(QStringLiteral("blok-standaard"));
    column->addWidget(resetLink_, 0, Qt::AlignLeft);
    column->addSpacing(12);
  };

  if (twoColumns_) {
    const std::vector<QString> defs = defaults();
    const bool storedColumns = !stored.left.empty() || !stored.right.empty();
    // Nothing stored and no editing: the masonry balances the columns by height. Its choice is
    // kept in placement_ for a later edit.
    if (!storedColumns && !editing_) {
      automatic_ = true;
      auto* masonry = new Masonry(g, [this](const std::vector<int>& columns) { placement_ = columns; });
      for (const QString& id : defs) {
        Block* b = block(id);
        b->setEditing(false, true, {});
        b->show();
        masonry->addWidget(b);
      }
      column->addLayout(masonry);
      column->addStretch(1);
      arranging_ = false;
      return;
    }
    if (storedColumns) {
      for (const QString& id : stored.left) {
        // An id counts once. One that is stored in both columns stays in the left, as the right is
        // checked against it.
        if (has(id) && std::find(left_.begin(), left_.end(), id) == left_.end()) left_.push_back(id);
      }
      for (const QString& id : stored.right) {
        if (has(id) && std::find(left_.begin(), left_.end(), id) == left_.end() &&
            std::find(right_.begin(), right_.end(), id) == right_.end()) {
          right_.push_back(id);
        }
      }
      // Blocks the stored layout doesn't know join the column with fewer blocks, the left on a
      // tie: with two left and one right, the next goes right.
      for (const QString& id : defs) {
        const bool placed = std::find(left_.begin(), left_.end(), id) != left_.end() ||
                            std::find(right_.begin(), right_.end(), id) != right_.end();
        if (placed) continue;
        (left_.size() <= right_.size() ? left_ : right_).push_back(id);
      }
    } else {
      for (std::size_t k = 0; k < defs.size(); ++k) {
        // Starts editing from the columns the masonry last used, so the blocks stay where they
        // were. Without those they alternate: left, right, left.
        const int c = k < placement_.size() ? placement_[k] : static_cast<int>(k % 2);
        (c == 0 ? left_ : right_).push_back(defs[k]);
      }
    }
    if (editing_ && storedColumns) addReset(true);
    auto* row = new QHBoxLayout;
    row->setSpacing(g);
    for (int side = 0; side < 2; ++side) {
      auto* stack = new QVBoxLayout;
      stack->setSpacing(g);
      std::vector<QString>& mine = side == 0 ? left_ : right_;
      for (std::size_t i = 0; i < mine.size(); ++i) {
        Block* b = block(mine[i]);
        Block::Moves moves;
        const QString id = mine[i];
        // The first block gets no way up and the last none down, which disables those arrows.
        if (i > 0) {
          // Captures side and index, not a reference into the list. They hold until the next
          // arrange(), which hands out new moves.
          moves.up = [this, side, i] {
            auto& col = side == 0 ? left_ : right_;
            std::swap(col[i], col[i - 1]);
            saveColumns();
          };
        }
        if (i + 1 < mine.size()) {
          moves.down = [this, side, i] {
            auto& col = side == 0 ? left_ : right_;
            std::swap(col[i], col[i + 1]);
            saveColumns();
          };
        }
        const auto across = [this, side, i] {
          auto& from = side == 0 ? left_ : right_;
          auto& to = side == 0 ? right_ : left_;
          const QString moving = from[i];
          from.erase(from.begin() + static_cast<std::ptrdiff_t>(i));
          // Keeps the row where possible: from index 3 to a column of two blocks it lands at the
          // end, index 2.
          to.insert(to.begin() + static_cast<std::ptrdiff_t>(std::min(i, to.size())), moving);
          saveColumns();
        };
        (side == 0 ? moves.right : moves.left) = across;
        b->setEditing(editing_, true, moves);
        b->show();
        stack->addWidget(b);
      }
      stack->addStretch(1);
      row->addLayout(stack, 1);
    }
    column->addLayout(row);
    column->addStretch(1);
    arranging_ = false;
    return;
  }

  // In one column left_ holds the whole order and right_ stays empty.
  left_ = fit(stored.narrow, ids);
  if (editing_ && !stored.narrow.empty()) addReset(false);
  for (std::size_t i = 0; i < left_.size(); ++i) {
    Block* b = block(left_[i]);
    Block::Moves moves;
    // Swaps in a copy and stores that; left_ itself changes when the settings signal brings a new
    // arrange().
    const auto move = [this](std::size_t from, std::size_t to) {
      if (to >= left_.size()) return;
      std::vector<QString> order = left_;
      std::swap(order[from], order[to]);
      StoreSettings& store = StoreScope::read<StoreSettings>(this);
      // Starts from the stored layout, so the two-column order survives a change to the narrow
      // one.
      StoreSettings::CourseLayout next = store.courseLayout();
      next.narrow = order;
      store.setCourseLayout(next);
    };
    if (i > 0) moves.up = [move, i] { move(i, i - 1); };
    if (i + 1 < left_.size()) moves.down = [move, i] { move(i, i + 1); };
    b->setEditing(editing_, false, moves);
    b->show();
    if (i > 0) column->addSpacing(g);
    column->addWidget(b);
  }
  column->addStretch(1);
  arranging_ = false;
}

// Stores both columns even if one block moved. After the first move they count as stored and
// replace the automatic placement.
void CourseBlocks::saveColumns() {
  StoreSettings& store = StoreScope::read<StoreSettings>(this);
  StoreSettings::CourseLayout next = store.courseLayout();
  next.left = left_;
  next.right = right_;
  store.setCourseLayout(next);
}

// Clears the order of one mode and leaves that of the other. An empty order makes arrange() use
// the default again.
void CourseBlocks::reset(bool columns) {
  StoreSettings& store = StoreScope::read<StoreSettings>(this);
  StoreSettings::CourseLayout next = store.courseLayout();
  if (columns) {
    next.left.clear();
    next.right.clear();
  } else {
    next.narrow.clear();
  }
  store.setCourseLayout(next);
}

void CourseBlocks::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  // Within one mode the layout follows the new width by itself; only crossing the limit needs a
  // rebuild.
  if ((width() >= kTwoColumns) != twoColumns_) arrange();
}

void CourseBlocks::themeChanged() {
  // gap() can differ after a theme change. The masonry is the first item of the column and takes a
  // new gap in place; the other forms have it built into their spacing and are rebuilt.
  QLayoutItem* first = layout() ? layout()->itemAt(0) : nullptr;
  if (auto* masonry = qobject_cast<Masonry*>(first ? first->layout() : nullptr)) {
    masonry->setGap(gap());
  } else {
    arrange();
  }
  KitWidget::themeChanged();
}

}  // namespace vamsu::app
