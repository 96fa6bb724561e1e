/*
 * Keeps the child widget in a card's visual area in step with the input it is given. set() picks
 * one kind from the input, deletes the children of the other kinds, then makes or updates the one
 * that stays. place() afterwards sizes and centres the rings and stands the course tree in its
 * box, from the contents rectangle and the zoom. The meal tree gets its size when it is made, so
 * its last input is kept to make it again after a resize.
 */
#include "app/ui/focusparts/FocusSlot.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/tree/TreeOf.h"
#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/focusparts/FocusGlyphs.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/focusparts/FocusTimerParts.h"
#include "app/ui/kit/FocusRing.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/tree/CourseTree.h"
#include "app/ui/focusparts/Tafel.h"

namespace vamsu::app {

namespace {

// A course without a goal gives a default TreeState. treeTop() and set() both come through here,
// so the measured height and the drawn tree rest on the same state.
TreeState stateOf(const StudyFigures& figures, const Course& course, Moment now) {
  const TreeOf trees(figures);
  const std::optional<CourseGoal> goal = figures.course(course.id);
  return goal ? trees.treeOf(*goal, trees.liveFor(course.id, now)) : TreeState{};
}

// The closed lock of 28 in the accent colour, in the middle of the lock
// ring, drawn at the page's zoom.
class LockMark : public KitWidget {
 public:
  explicit LockMark(QWidget* parent) : KitWidget(parent) {}
  QSize sizeHint() const override {
    // Rounded up so that the icon is not cut at a fractional zoom: 28 at 1.1 is 30.8, which gives
    // 31.
    const int side = static_cast<int>(std::ceil(kSize * ThemeX::zoom(this)));
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    FocusIcon::of(AppIcons::lock, kSize, role(&AppColors::accent)).paint(p, ThemeX::c(this), ThemeX::zoom(this));
  }

 private:
  static constexpr double kSize = 28;
};

}  // namespace

// The attribute covers the children too: clicks on the tree or a ring go to what lies beneath the
// slot.
FocusSlot::FocusSlot(QWidget* parent) : KitWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

FocusSlot::~FocusSlot() = default;

CourseTree* FocusSlot::tree() const { return tree_; }
FocusRing* FocusSlot::ring() const { return ring_; }
FocusRing* FocusSlot::lockRing() const { return lockRing_; }

std::optional<Course> FocusSlot::shown(const FocusChoice& choice, const std::optional<Course>& course) {
  return course ? course : choice.defaultFocusCourse();
}

std::optional<double> FocusSlot::treeTop(const FocusChoice& choice, const StudyFigures& figures, bool trees,
                                         const std::optional<Course>& course, Moment now, QSizeF size) {
  if (!trees) return std::nullopt;
  const std::optional<Course> c = shown(choice, course);
  if (!c) return std::nullopt;
  const double ground = FocusCardLayout::groundIn(size);
  const double box = FocusSlotGeometry::treeBox(size).width();
  // The tree stands on the ground line, so its top is the ground less its height: ground 200 and
  // height 150 give 50. A tree higher than the ground stops at 0. All of this is in logical
  // pixels, without the zoom.
  return std::clamp(ground - CourseTree::heightOf(c->id, stateOf(figures, *c, now), box), 0.0, ground);
}

void FocusSlot::set(const Input& in) {
  // The store is only tested here; the data are read through StoreScope. Without a store the last
  // picture stays as it was.
  if (!in.store) return;
  const StudyFigures& figures = StoreScope::read<StudyFigures>(this);
  const std::optional<FocusView> view = in.session ? std::optional(in.session->viewAt(in.now)) : std::nullopt;
  const std::optional<Course> course = shown(StoreScope::read<FocusChoice>(this), in.course);
  const bool table = in.session && in.session->table;
  // The order decides. A lock ring wins over everything, and the trees switch comes before the
  // table, so a table session with trees off shows the progress ring. The course is tested last,
  // since a table needs none.
  const Kind kind = in.lockRing ? Kind::lock
                    : !in.trees  ? Kind::ring
                    : table      ? Kind::table
                    : course     ? Kind::tree
                                 : Kind::ground;
  // The members are QPointers, so each delete also makes its member null. The tests for null
  // further down rely on that to know when to make a child again.
  if (kind != Kind::ring && ring_) delete ring_;
  if (kind != Kind::lock && lockRing_) delete lockRing_;
  if (kind != Kind::tree && tree_) delete tree_;
  if (kind != Kind::table && table_) delete table_;
  // Only setTable() fills this again, so it holds an input just while a table is shown. The resize
  // and margin handlers use that as their test.
  tableInput_.reset();
  // The slot itself paints only the ground under a tree: a tick that keeps
  // the kind leaves its pixels alone (a resize repaints by itself).
  if (kind != kind_) update();
  kind_ = kind;
  if (kind == Kind::table) {
    setTable(in);
  } else if (kind == Kind::lock) {
    if (!lockRing_) {
      // Complete, drawn tight, not paused, the lock in it: the lock holds.
      FocusRingLook look;
      look.full = true;
      look.ringToEdge = true;
      lockRing_ = new FocusRing(look, this);
      lockRing_->setObjectName(QStringLiteral("slot-ring"));
      lockRing_->setChild(new LockMark(lockRing_));
      KitAccess::mark(lockRing_, KitAccess::Role::Image, FocusTimerParts::lockedText());
      lockRing_->show();
    }
  } else if (kind == Kind::ring) {
    FocusRingLook look;
    if (view) look.progress = view->progress;
    look.muted = view && view->inPause;
    look.ringToEdge = true;
    if (!ring_) {
      ring_ = new FocusRing(look, this);
      ring_->setObjectName(QStringLiteral("vak-ring"));
      ring_->show();
    }
    // A fresh look carries the default size. Taking over the ring's present size leaves sizing to
    // place() and spares a tick a change to the default and back.
    look.size = ring_->look().size;
    ring_->setLook(look);
  } else if (kind == Kind::tree) {
    CourseTree::Config config;
    // This kind is chosen only when there is a course, so the optional can be read without a test.
    config.code = course->id;
    config.state = stateOf(figures, *course, in.now);
    config.color = courseColor(course->color);
    config.reveal = in.reveal;
    config.dim = in.dim;
    // A running break rests the tree.
    config.animate = !(view && view->breakEnd);
    config.wind = true;
    config.firstMinute = [&] {
      const std::optional<CourseGoal> goal = figures.course(course->id);
      return goal ? TreeOf(figures).firstMinuteOf(*goal, in.now) : std::nullopt;
    }();
    // The object name follows the course and is set only on creation, so another course gets a new
    // tree. The delete empties tree_, and the next test then makes it.
    if (tree_ && tree_->config().code != config.code) delete tree_;
    if (!tree_) {
      tree_ = new CourseTree(config, this);
      tree_->setObjectName(QStringLiteral("boom-") + course->id);
      KitAccess::hide(tree_);
      tree_->show();
    } else {
      // The size belongs to place(). Without this copy, setConfig() below would put the tree back
      // to the default size first.
      config.size = tree_->config().size;
      // A tick on which none of these five values changed does not reach the tree at all.
      if (!(tree_->config().state == config.state) || tree_->config().dim != config.dim ||
          tree_->config().reveal != config.reveal || tree_->config().animate != config.animate ||
          tree_->config().firstMinute != config.firstMinute)
        tree_->setConfig(config);
    }
  }
  place();
}

void FocusSlot::setTable(const Input& in) {
  // The meal tree grows with the meal's minutes; it is made again only for
  // another size.
  tableInput_ = in;
  const QSizeF box = contentsRect().size();
  // The box is in widget pixels here, not divided by the zoom as in place(). While it stays the
  // same, the tree keeps its own side and only its state and reveal are renewed. A table in which
  // no CourseTree is found is kept as it is.
  if (table_ && table_->size() == box.toSize()) {
    if (auto* meal = table_->findChild<CourseTree*>()) {
      const double side = meal->config().size;
      CourseTree::Config config =
          tree::Tafel::tree(StoreScope::read<FocusChoice>(this), StoreScope::read<LockBridge>(this),
                            tree::Tafel::elapsed(*in.session, in.now), in.session, side, std::nullopt, false, false,
                            in.reveal);
      if (!(config.state == meal->config().state) || config.reveal != meal->config().reveal) meal->setConfig(config);
    }
    return;
  }
  // Reached for the first table and for a new size; deleting an empty pointer does nothing.
  // place() does not handle the table, so it is moved past the margins here.
  delete table_;
  table_ = tree::Tafel::slot(StoreScope::read<FocusChoice>(this), StoreScope::read<LockBridge>(this), box, in.now,
                             in.session, std::nullopt, false, in.reveal, this);
  table_->move(contentsRect().topLeft());
  table_->setObjectName(QStringLiteral("tafel-boom"));
  table_->show();
}

void FocusSlot::place() {
  const double z = ThemeX::zoom(this);
  // The area is the contents rectangle: a frame may give the slot margins
  // to draw a gliding or swaying tree in without cutting it.
  const QRect inner = contentsRect();
  // The geometry helpers reckon in logical pixels, so the area is divided by the zoom and their
  // results are multiplied by it again: 300 pixels at zoom 1.5 are 200 logical ones.
  const QSizeF area(inner.width() / z, inner.height() / z);
  if (lockRing_) {
    const double d = FocusSlotGeometry::lockRingDiameter(FocusSlotGeometry::ringDiameter(area));
    FocusRingLook look = lockRing_->look();
    look.size = d * z;
    lockRing_->setLook(look);
    lockRing_->move(inner.left() + static_cast<int>((inner.width() - look.size) / 2),
                    inner.top() + static_cast<int>((inner.height() - look.size) / 2));
  }
  if (ring_) {
    const double d = FocusSlotGeometry::ringDiameter(area);
    FocusRingLook look = ring_->look();
    look.size = d * z;
    ring_->setLook(look);
    // Centred, with half pixels dropped: a ring of 240 in a width of 301 starts 30 in, not 30.5.
    ring_->move(inner.left() + static_cast<int>((inner.width() - look.size) / 2),
                inner.top() + static_cast<int>((inner.height() - look.size) / 2));
  }
  if (tree_) {
    const QRectF box = FocusSlotGeometry::treeBox(area);
    if (tree_->config().size != box.width() * z) {
      CourseTree::Config config = tree_->config();
      config.size = box.width() * z;
      tree_->setConfig(config);
    }
    // Aligned outwards to whole pixels so that no edge of the box is lost: from 10.4 to 109.6
    // becomes 10 to 110.
    tree_->setGeometry(
        QRectF(inner.left() + box.left() * z, inner.top() + box.top() * z, box.width() * z, box.height() * z)
            .toAlignedRect());
  }
}

void FocusSlot::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  if (tableInput_) setTable(*tableInput_);
  place();
}

// The sizes handed to the rings and the tree include the zoom, so they are worked out again with
// the present one.
void FocusSlot::themeChanged() { place(); }

void FocusSlot::changeEvent(QEvent* event) {
  KitWidget::changeEvent(event);
  // A change of margins alone brings no resize event, so the same steps run here. The repaint is
  // asked for because the painted ground moves with the margins.
  if (event->type() != QEvent::ContentsRectChange) return;
  if (tableInput_) setTable(*tableInput_);
  place();
  update();
}

void FocusSlot::paintEvent(QPaintEvent*) {
  // The meal tree brings its own ground.
  if (kind_ == Kind::ring || kind_ == Kind::table || kind_ == Kind::lock) return;
  const double z = ThemeX::zoom(this);
  const QRect inner = contentsRect();
  const QSizeF area(inner.width() / z, inner.height() / z);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Moved before scaling, because the corner is in widget pixels while the bar is in logical ones.
  p.translate(inner.topLeft());
  p.scale(z, z);
  p.setPen(Qt::NoPen);
  p.setBrush(ThemeX::c(this).line);
  p.drawRoundedRect(FocusSlotGeometry::groundBar(area), 2, 2);
}

}  // namespace vamsu::app
