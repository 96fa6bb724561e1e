/*
 * Builds the ways to reach the app's tabs, a side column, a floating bar, a sidebar and a rail,
 * and the tree of the running course that two of them carry. A tap goes out through the onSelect
 * callback and moves no highlight by itself; the owner answers with setSelected(), which passes
 * the state to the items and to their accessibility marks. Changes in the stores come in through
 * StoreScope::follow and end in fill() for the tree and follow() for the floating bar. That bar
 * also reads the hush value of FocusDark, which fades it and blocks its taps.
 */
#include "app/ui/screens/shell/ShellBars.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusTicker.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/tree/TreeOf.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/focusparts/Capsule.h"
#include "app/ui/focusparts/FocusDark.h"
#include "app/ui/kit/BrandLogo.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/PageFrame.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/nav/ShellPlaces.h"
#include "app/ui/base/PhoneFrame.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/tree/CourseTree.h"

namespace vamsu::app::shell {
namespace {

// Multiplies the colour's own alpha instead of replacing it, so a theme colour that is already
// half transparent stays in proportion: 0.5 with a factor of 0.6 gives 0.3.
QColor alpha(QColor color, double a) {
  color.setAlphaF(color.alphaF() * a);
  return color;
}

// Cubic ease, slow at both ends: 0.25 gives 0.0625, 0.5 gives 0.5 and 0.75 gives 0.9375. Input
// outside 0 to 1 is clamped first, so the result stays in that range too.
double easeInOut(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

// The icon paints from its top left corner, so the painter is moved half a size up and left of the
// wanted centre: a 24 icon centred on (20, 20) starts at (8, 8). Save and restore keep that shift
// away from whatever the caller draws next.
void drawIcon(QPainter& p, AppIcons icon, const QColor& color, QPointF centre, double size) {
  p.save();
  p.translate(centre.x() - size / 2, centre.y() - size / 2);
  IconPainter{icon, color}.paint(p, size);
  p.restore();
}

// Body text with its own size and weight. The theme's text scale is followed only up to `limit`,
// because these items have fixed heights: a scale of 1.6 with a limit of 1.3 becomes 1.3.
TextStyle styled(const QWidget* w, double size, int weight, double limit) {
  TextStyle style = ThemeX::ty(w).body();
  style.scale = std::min(style.scale, limit);
  style.size = size;
  style.weight = weight;
  return style;
}

QString settingsTitle() { return tr4("Instellingen", "Settings", "Réglages", "Einstellungen"); }

// The lit colour of the focus button while touched in.
QColor litColor(const QWidget* w) {
  return ThemeX::brightness(w) == Brightness::Dark ? QColor(0x7E, 0x62, 0x29) : QColor(0xD6, 0xC2, 0x9A);
}

// One item of the floating tab bar, painted whole.
class BarItem : public KitWidget {
 public:
  // `pad` is fixed for the life of the item; it picks the sizes and whether a title is drawn.
  BarItem(const Tab& tab, bool pad, QWidget* parent) : KitWidget(parent), tab_(tab), pad_(pad) {}
  void setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
  }
  // Reaches paintEvent() only for the focus item; on another tab the flag would change nothing
  // that is drawn.
  void setLit(bool lit) {
    if (lit_ == lit) return;
    lit_ = lit;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    // The focus item is a filled disc and returns early, so being selected does not change its
    // look. The disc is sized to the room layoutItems() leaves: 62 - 2 * 6 = 50 on a phone, and 92
    // - 2 * 8 = 76 for the 72 disc on a tablet.
    if (tab_.id == kFocus) {
      const double d = pad_ ? 72 : 50;
      const QPointF centre = r.center();
      p.setPen(Qt::NoPen);
      p.setBrush(c.button);
      p.drawEllipse(centre, d / 2, d / 2);
      const QColor iconColor = lit_ ? litColor(this) : c.onButton;
      drawIcon(p, tab_.icon, iconColor, centre, pad_ ? 34 : 24);
      if (lit_) {
        // The dot sits on the centre of the icon in the same lit colour. The pen is still off
        // here, so it gets no outline.
        const double dot = pad_ ? 8.4 : 6.4;
        p.setBrush(litColor(this));
        p.drawEllipse(centre, dot / 2, dot / 2);
      }
      return;
    }
    if (selected_) {
      p.setPen(Qt::NoPen);
      p.setBrush(c.track);
      p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    const QColor ink = selected_ ? c.text : c.textSoft;
    if (!pad_) {
      drawIcon(p, tab_.icon, ink, r.center(), 26);
      return;
    }
    const TextStyle style = styled(this, 17, selected_ ? 600 : 500, 1.3);
    const auto block = KitText::layout(tab_.title, style, r.width() - 12, 1);
    // Centres icon (32), gap (2) and title as one block. In a 76 high item with a 22 high title,
    // top is 10: the icon's centre lies at 26 and the title starts at 44.
    const double top = (r.height() - 32 - 2 - block.height) / 2;
    drawIcon(p, tab_.icon, ink, QPointF(r.center().x(), top + 16), 32);
    KitText::draw(p, QPointF(6, top + 34), r.width() - 12, block, style, Qt::AlignHCenter, ink);
  }

 private:
  Tab tab_;
  bool pad_;
  bool selected_ = false;
  bool lit_ = false;
};

// A row of the sidebar, or an item of the rail.
class SideItem : public KitWidget {
 public:
  SideItem(AppIcons icon, const QString& title, bool soft, bool rail, QWidget* parent)
      : KitWidget(parent), icon_(icon), title_(title), soft_(soft), rail_(rail) {
    // Hover is drawn only in the sidebar form; the rail form takes the same events but paints no
    // hover background.
    setMouseTracking(true);
  }
  void setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    update();
  }
  // Rail items are narrow and tall, with the title under the icon; sidebar rows are wide and low,
  // with the title beside it.
  QSize sizeHint() const override { return rail_ ? QSize(84, 58) : QSize(216, 40); }

 protected:
  void enterEvent(QEnterEvent*) override {
    hover_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hover_ = false;
    update();
  }
  void paintEvent(QPaintEvent*) override {
    const AppColors& c = ThemeX::c(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor ink = selected_ ? c.text : c.textSoft;
    if (rail_) {
      const QRectF pill(width() / 2.0 - 22, 4, 44, 32);
      if (selected_) {
        p.setBrush(c.surface);
        p.drawRoundedRect(pill, 16, 16);
      }
      drawIcon(p, icon_, ink, pill.center(), 20);
      TextStyle style = ThemeX::ty(this).tiny();
      // The scale is capped before the loop below measures the title. That loop takes off half a
      // point at a time and stops at size 6, so a very long title may still not fit; the layout
      // after it is therefore held to one line as well.
      style.scale = std::min(style.scale, 1.2);
      // The title shrinks until it fits one line.
      while (style.size > 6 && KitText::naturalWidth(title_, style) > width() - 4) style.size -= 0.5;
      const auto block = KitText::layout(title_, style, width() - 4, 1);
      KitText::draw(p, QPointF(2, 40), width() - 4, block, style, Qt::AlignHCenter, ink);
      return;
    }
    // Selection wins over hover: a selected row gets the full surface colour, and a row that is
    // merely hovered gets 60 percent of it.
    if (selected_ || hover_) {
      p.setBrush(selected_ ? c.surface : alpha(c.surface, 0.6));
      p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    drawIcon(p, icon_, ink, QPointF(12 + 9.5, height() / 2.0), 19);
    TextStyle style = ThemeX::ty(this).body();
    style.scale = std::min(style.scale, 1.4);
    style.weight = selected_ ? 600 : 400;
    // Selected text is strongest. Otherwise a soft row, such as the settings, gets the softer of
    // the two remaining inks.
    const QColor text = selected_ ? c.text : soft_ ? c.textSoft : c.textSecondary;
    // The 55 is the 43 in front of the title (12 margin, 19 icon, 12 gap) plus 12 free on the
    // right.
    const auto block = KitText::layout(title_, style, width() - 55, 1);
    KitText::draw(p, QPointF(43, (height() - block.height) / 2), width() - 55, block, style, Qt::AlignLeft, text);
  }

 private:
  AppIcons icon_;
  QString title_;
  bool soft_;
  bool rail_;
  bool selected_ = false;
  bool hover_ = false;
};

// Wraps a painted item in a Pressable that carries the tap, the object name and the accessibility
// label. The bars keep the Pressable and get back to the item through child(), so the type of the
// child must match the cast in their setSelected().
Pressable* pressable(QWidget* child, const QString& key, const QString& label, std::function<void()> tap,
                     QWidget* parent) {
  auto* press = new Pressable(child, std::move(tap), parent);
  press->setObjectName(key);
  KitAccess::mark(press, KitAccess::Role::Button, label);
  return press;
}

}  // namespace

// ---------------------------------------------------------------------------

MacSideButton::MacSideButton(const Tab& tab, bool focus, std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent), tab_(tab), focus_(focus), onTap_(std::move(onTap)), fill_(this, 180, 0, [this] { update(); }) {
  // The number in the object name is the tab's id, not its position in the column.
  setObjectName(QStringLiteral("zijkolom-") + QString::number(tab.id));
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(64);
  KitAccess::mark(this, KitAccess::Role::Button, tab.title);
}

// Returning early on an unchanged state keeps the animation from being started again. A button
// that loses its selection under the pointer settles at the hover level of 0.7, not at 0.
void MacSideButton::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  KitAccess::setChecked(this, selected);
  fill_.animateTo(selected_ ? 1.0 : hover_ ? 0.7 : 0.0);
}

// The hover flag is kept even while the button is selected, because setSelected() needs it to know
// where the background must fade to afterwards.
void MacSideButton::enterEvent(QEnterEvent*) {
  hover_ = true;
  if (!selected_) fill_.animateTo(0.7);
}

void MacSideButton::leaveEvent(QEvent*) {
  hover_ = false;
  if (!selected_) fill_.animateTo(0.0);
}

// A tap counts when the left button is let go inside the box, so dragging off the button before
// releasing cancels it. An empty callback is skipped.
void MacSideButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
}

void MacSideButton::paintEvent(QPaintEvent*) {
  const AppColors& c = ThemeX::c(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  // One pixel stays free at the bottom, so the box is 63 high in a button of 64; the disc and
  // title are centred on the box.
  const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -1);
  const double fill = fill_.value();
  if (fill > 0) {
    // The shadow depends on the selected flag and not only on the fill, so it goes at once on
    // deselection while the background still fades out.
    if (selected_) {
      // A soft shadow, 6 down.
      for (int i = 6; i >= 1; i -= 1) {
        // Six faint layers are stacked from the largest inwards, so they add up to a darker edge
        // near the box. At full fill the alpha is int(255 * 0.06 / 6) = 2 per layer; below a fill
        // of about 0.4 it rounds down to 0 and no shadow shows.
        p.setBrush(QColor(0, 0, 0, int(255 * 0.06 * fill / 6)));
        p.drawRoundedRect(box.adjusted(-i * 0.5, i, i * 0.5, i * 0.5), 20 + i, 20 + i);
      }
    }
    p.setBrush(alpha(c.surface, fill));
    p.drawRoundedRect(box, 20, 20);
  }
  const QPointF disc(12 + 20, box.center().y());
  if (focus_) {
    p.setBrush(c.text);
    p.drawEllipse(disc, 20, 20);
    drawIcon(p, tab_.icon, c.background, disc, 22);
  } else {
    // The disc takes the page's background once the button is selected, as it would otherwise
    // vanish into the surface colour of the box behind it.
    p.setBrush(selected_ ? c.background : c.surface);
    p.drawEllipse(disc, 20, 20);
    drawIcon(p, tab_.icon, c.text, disc, 22);
  }
  const TextStyle style = styled(this, 18, selected_ ? 700 : 500, 1.3);
  // Margin, disc and gap: the title starts at 68. In a button 268 wide it then has 268 - 68 - 12 =
  // 188 for its single line.
  const double left = 12 + 40 + 16;
  const auto block = KitText::layout(tab_.title, style, width() - left - 12, 1);
  KitText::draw(p, QPointF(left, box.center().y() - block.height / 2), width() - left - 12, block, style,
                Qt::AlignLeft, selected_ ? c.text : c.textSecondary);
}

// ---------------------------------------------------------------------------

SideTree::SideTree(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("zijbalk-boom"));
  // Each of these changes can alter the tree: the session and its progress, the course's data, and
  // the setting that turns trees off. They all lead to fill(), which works out the whole state
  // anew.
  StoreScope::follow(this, {&FocusTicker::tickChanged, &FocusControl::focusChanged, &StudyTables::coursesChanged, &StoreSettings::settingsChanged,
                            &StudyTables::studySessionsChanged},
                     [this] { fill(); });
  fill();
}

// The pointer is kept as a plain QWidget because the header only declares CourseTree. The cast
// holds as long as fill() stores nothing but a CourseTree in it.
tree::CourseTree* SideTree::tree() const { return static_cast<tree::CourseTree*>(tree_.data()); }

// The size limit and the tree's box both come from this widget's size, so a resize can add, move
// or remove the tree.
void SideTree::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  fill();
}

// Brings the tree in line with the stores and the room there is. It ends in one of three ways: no
// tree, the same course updated in place, or a new course faded in. It runs on ticks and resizes,
// so calling it repeatedly must not restart anything.
void SideTree::fill() {
  const FocusControl* focus = StoreScope::find<FocusControl>(this);
  if (!focus) return;
  const StudyFigures& store = StoreScope::read<StudyFigures>(this);
  // Leaves 4 free at the sides and 12 above and below. A room of 268 by 180 gives min(260, 156) =
  // 156; anything larger than 200 is capped further down.
  const double side = std::min(width() - 8, height() - 24);
  // A session of this device goes first; a mirrored one counts only when there is none.
  std::optional<FocusSession> session = focus->ownSession();
  if (!session) session = focus->mirroredSession();
  std::optional<Course> course;
  if (session && session->courseId) {
    const StoreList<Course> courses = StoreScope::read<StudyTables>(this).courses();
    for (const Course& c : *courses) {
      if (c.id == *session->courseId) course = c;
    }
  }
  const auto goal = course ? store.course(course->id) : std::nullopt;
  // Without a tree to show, both trees are deleted at once and without a fade. The QPointers then
  // clear themselves, and a fade that is still running finds them null and does nothing.
  if (side < 96 || !course || !goal || !StoreScope::read<StoreSettings>(this).trees()) {
    delete tree_.data();
    delete leaving_.data();
    return;
  }
  const Moment now = momentOfMicros(store.clock().nowMicros());
  const TreeOf trees(store);
  tree::CourseTree::Config config;
  config.code = course->id;
  config.state = trees.treeOf(*goal, trees.liveFor(course->id, now));
  // Course colours repeat after ten: number 13 gets the colour of number 3.
  config.color = courseColor(course->color % 10);
  config.size = std::min(side, 200.0);
  config.animate = true;
  config.wind = false;
  config.dim = session->viewAt(now).inPause;
  config.ground = true;
  const QRect box(int((width() - config.size) / 2), int((height() - config.size) / 2), int(config.size),
                  int(config.size));
  // Compared by course id, so a tick or resize during the same course neither makes a new widget
  // nor starts a fade.
  if (tree() && tree()->config().code == config.code) {
    // Growth of the same course moves in place.
    tree()->setConfig(config);
    tree()->setGeometry(box);
    return;
  }
  // Another course: the old tree fades out as the new one fades in.
  delete leaving_.data();
  // A tree still leaving from an earlier change was deleted just before, so at most two trees
  // exist at a time.
  leaving_ = tree_;
  auto* grown = new tree::CourseTree(config, this);
  tree_ = grown;
  grown->setObjectName(QStringLiteral("zijbalk-boom-") + course->id);
  grown->setGeometry(box);
  grown->show();
  // The first tree has nothing to cross with and shows at full strength at once; a successor
  // starts invisible and is brought up by the fade.
  grown->setOpacity(leaving_ ? 0.0 : 1.0);
  if (leaving_) {
    // Replacing the animation drops the previous fade. The callback looks up both trees through
    // their guarded pointers on each step, since either may have been deleted meanwhile. The old
    // tree goes with deleteLater(), so it lives until control is back in the event loop.
    fade_ = std::make_unique<KitAnimation>(this, 420, 0.0, [this] {
      const double t = fade_->value();
      if (tree()) tree()->setOpacity(t);
      if (leaving_) static_cast<tree::CourseTree*>(leaving_.data())->setOpacity(1 - t);
      if (t >= 1 && leaving_) leaving_->deleteLater();
    });
    fade_->animateTo(1.0);
  }
}

// ---------------------------------------------------------------------------

MacSidebar::MacSidebar(int selected, Select onSelect, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("zijkolom"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 20, 16, 16);
  layout->setSpacing(10);
  auto* logo = new BrandLogo(52, this);
  layout->addWidget(logo, 0, Qt::AlignLeft);
  layout->addSpacing(14);
  // Each button copies the callback and its own tab id. The ids are kept in a second list in the
  // same order, and setSelected() relies on the two staying in step.
  for (const Tab& tab : phoneTabs(true)) {
    auto* button = new MacSideButton(tab, tab.id == kFocus, [onSelect, id = tab.id] { onSelect(id); }, this);
    buttons_.push_back(button);
    ids_.push_back(tab.id);
    layout->addWidget(button);
  }
  tree_ = new SideTree(this);
  // The tree is the only widget here with a stretch factor, so it takes the height left under the
  // buttons, and that height decides whether and how large it draws.
  layout->addWidget(tree_, 1);
  // Must come after the loop: it walks the buttons, and earlier there would be none to mark.
  setSelected(selected);
}

void MacSidebar::setSelected(int id) {
  for (std::size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(ids_[i] == id);
}

void MacSidebar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), alpha(ThemeX::c(this).surface, 0.55));
}

// ---------------------------------------------------------------------------

TabBar::TabBar(int selected, Select onSelect, bool pad, QWidget* parent)
    : KitWidget(parent), selected_(selected), onSelect_(std::move(onSelect)), pad_(pad) {
  setObjectName(QStringLiteral("tabBalk"));
  // Made before the items so that it lies beneath them; Qt stacks later siblings on top.
  capsule_ = new Capsule(nullptr, this);
  for (const Tab& tab : phoneTabs(true)) {
    auto* item = new BarItem(tab, pad_, nullptr);
    const QString key = tab.id == kFocus ? QStringLiteral("tab-focus") : QStringLiteral("tab-") + tab.title;
    auto* press = pressable(item, key, tab.title, [this, id = tab.id] { onSelect_(id); }, this);
    // The filter lets the bar see presses on its items first, which is how a hushed bar holds them
    // back.
    press->installEventFilter(this);
    items_.emplace_back(tab.id, press);
  }
  // The light is optional: the place may yield no widget, and later uses check light_ for that.
  if (QWidget* light = makeShellPlace(ShellPlace::TabBarLight, this)) {
    light_ = light;
    light->setObjectName(QStringLiteral("focus-licht"));
  }
  connect(&FocusDark::instance(), &FocusDark::hushChanged, this, [this] { follow(); });
  StoreScope::follow(this, {&FocusTicker::tickChanged, &FocusControl::focusChanged}, [this] { follow(); });
  setSelected(selected);
  follow();
}

// Null when the bar has no tab with this id.
Pressable* TabBar::item(int id) const {
  for (const auto& [itemId, press] : items_) {
    if (itemId == id) return press;
  }
  return nullptr;
}

// Stores the id before calling follow(), because hushed() depends on it: leaving the focus tab
// brings the bar back to full opacity even while the hush is above 0.
void TabBar::setSelected(int id) {
  selected_ = id;
  for (const auto& [itemId, press] : items_) {
    static_cast<BarItem*>(press->child())->setSelected(itemId == id);
    KitAccess::setChecked(press, itemId == id);
  }
  follow();
}

void TabBar::setDark(bool dark) {
  if (dark_ == dark) return;
  dark_ = dark;
  // Going back from dark takes the brightness of the parent, as the bar's own theme is the one
  // that was overridden.
  AppTheme::apply(this, dark ? Brightness::Dark : ThemeX::brightness(parentWidget()));
}

// Works out the bar's rectangle without moving anything. With a bottom inset of 34 or less the bar
// floats 24 above the edge, or 32 in tablet form; larger insets raise it. QRect::bottom() is the
// last row inside the rectangle, hence the + 1.
QRect TabBar::placeIn(const QRect& frame) const {
  const QMargins safe = PhoneFrame::safeInsets(this);
  const int bottom = std::max(safe.bottom() - 10, 24) + (pad_ ? 8 : 0);
  const int h = pad_ ? 92 : 62;
  int left = safe.left() + 16, right = safe.right() + 16;
  int w = frame.width() - left - right;
  // A tablet bar is at most 600 wide and centred in what is left: in a frame of 1000 without
  // insets, w is 968, so left becomes 16 + 184 = 200.
  if (pad_ && w > 600) {
    left += (w - 600) / 2;
    w = 600;
  }
  return QRect(frame.left() + left, frame.bottom() + 1 - bottom - h, w, h);
}

// True from the first trace of hush, so taps are held back while the bar is still almost fully
// visible.
bool TabBar::hushed() const { return selected_ == kFocus && FocusDark::hush() > 0; }

double TabBar::shownOpacity() const { return hushed() ? 1 - easeInOut(FocusDark::hush()) : 1.0; }

// Brings opacity, lit state, spoken name and backdrop in line with the current state. It can run
// at any time after the constructor has made the capsule and the items.
void TabBar::follow() {
  const double shown = shownOpacity();
  if (shown < 1) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    // One effect is reused for the whole fade and exists only while the bar is below full opacity.
    // The widget owns it, so setting null afterwards also deletes it.
    if (!effect) {
      effect = new QGraphicsOpacityEffect(this);
      setGraphicsEffect(effect);
    }
    effect->setOpacity(shown);
  } else if (graphicsEffect()) {
    setGraphicsEffect(nullptr);
  }
  const FocusControl* focus = StoreScope::find<FocusControl>(this);
  // Without a focus store the bar is simply unlit, and the lock bridge is not read at all.
  const bool lit = focus && FocusDark::tappedIn(*focus, StoreScope::read<LockBridge>(this));
  for (const auto& [id, press] : items_) {
    if (id != kFocus) continue;
    static_cast<BarItem*>(press->child())->setLit(lit);
    // The name tells a screen reader what the light shows. The unlit name relies on focus being
    // the second entry of phoneTabs().
    press->setAccessibleName(lit ? tr4("Focus, ingetikt", "Focus, touched in", "Focus, badgé", "Fokus, angetippt")
                                 : phoneTabs(true)[1].title);
  }
  if (light_) light_->setVisible(lit);
  // The backdrop is the page stack the bar floats over.
  if (parentWidget()) {
    for (QWidget* sibling : parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (sibling != this && sibling->objectName() == QStringLiteral("pageStack")) capsule_->setBackdrop(sibling);
    }
  }
}

void TabBar::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  layoutItems();
}

// Shares the width evenly after margins and gaps. With three items in a phone bar 358 wide, each
// gets (358 - 12 - 4) / 3 = 114. Positions are computed from the unrounded width, so rounding does
// not add up along the row.
void TabBar::layoutItems() {
  capsule_->setGeometry(rect());
  const int margin = pad_ ? 8 : 6, gap = pad_ ? 6 : 2;
  const int n = static_cast<int>(items_.size());
  const double w = (width() - 2 * margin - gap * (n - 1)) / double(n);
  for (int i = 0; i < n; ++i) {
    const QRect r(int(margin + i * (w + gap)), margin, int(w), height() - 2 * margin);
    items_[static_cast<std::size_t>(i)].second->setGeometry(r);
    if (items_[static_cast<std::size_t>(i)].first == kFocus && light_) {
      // The light's box holds its glow around the button: centred on it.
      const QSize box = light_->sizeHint();
      light_->setGeometry(r.center().x() - box.width() / 2, r.center().y() - box.height() / 2, box.width(),
                          box.height());
      // Raised above the items, since its box is centred on the focus button and may reach past
      // it.
      light_->raise();
    }
  }
}

bool TabBar::eventFilter(QObject* watched, QEvent* event) {
  // A hushed bar takes no taps: any press wakes the dark page instead.
  if (hushed() && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
    // The release is swallowed as well but does not wake the page again, so one tap wakes it once.
    if (event->type() == QEvent::MouseButtonPress) FocusDark::wake();
    return true;
  }
  return KitWidget::eventFilter(watched, event);
}

// Catches presses on the bar itself, outside the items, which do not pass through the event
// filter.
void TabBar::mousePressEvent(QMouseEvent* event) {
  if (hushed()) FocusDark::wake();
  KitWidget::mousePressEvent(event);
}

// Empty on purpose of layout: the capsule child covers the whole rectangle, so the bar adds no
// painting of its own.
void TabBar::paintEvent(QPaintEvent*) {}

// ---------------------------------------------------------------------------

Sidebar::Sidebar(int selected, Select onSelect, std::function<void()> onSettings, QWidget* parent)
    : KitWidget(parent) {
  setObjectName(QStringLiteral("zijbalk"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 16, 9, 12);
  layout->setSpacing(4);
  for (const Tab& tab : sideTabs(true)) {
    auto* item = new SideItem(tab.icon, tab.title, false, false, nullptr);
    auto* press = pressable(item, QStringLiteral("zijbalk-") + QString::number(tab.id), tab.title,
                            [onSelect, id = tab.id] { onSelect(id); }, this);
    items_.emplace_back(tab.id, press);
    layout->addWidget(press);
  }
  // This place may be empty too; the rows below then move up.
  if (QWidget* mini = makeShellPlace(ShellPlace::SideFocus, this)) layout->addWidget(mini);
  layout->addWidget(new SideTree(this), 1);
  auto* gear = new SideItem(AppIcons::gear, settingsTitle(), true, false, nullptr);
  // The settings row is left out of items_, so setSelected() never marks it as the current tab.
  layout->addWidget(pressable(gear, QStringLiteral("zijbalk-instellingen"), settingsTitle(), std::move(onSettings), this));
  setSelected(selected);
}

void Sidebar::setSelected(int id) {
  for (const auto& [itemId, press] : items_) {
    // items_ holds plain widgets, but the constructor puts nothing in it except a Pressable around
    // a SideItem; both casts depend on that.
    static_cast<SideItem*>(static_cast<Pressable*>(press)->child())->setSelected(itemId == id);
    KitAccess::setChecked(press, itemId == id);
  }
}

void Sidebar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The dividing line takes the last pixel column; the layout's right margin keeps the rows off
  // it.
  p.fillRect(QRect(width() - 1, 0, 1, height()), ThemeX::c(this).line);
}

Rail::Rail(int selected, Select onSelect, std::function<void()> onSettings, QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("rail"));
  auto* layout = new QVBoxLayout(this);
  // The right margin of 1 leaves free the column in which paintEvent() draws the dividing line.
  layout->setContentsMargins(0, 16, 1, 16);
  layout->setSpacing(4);
  for (const Tab& tab : sideTabs(true)) {
    auto* item = new SideItem(tab.icon, tab.title, false, true, nullptr);
    auto* press = pressable(item, QStringLiteral("rail-") + QString::number(tab.id), tab.title,
                            [onSelect, id = tab.id] { onSelect(id); }, this);
    items_.emplace_back(tab.id, press);
    layout->addWidget(press);
  }
  if (QWidget* glyph = makeShellPlace(ShellPlace::RailGlyph, this)) {
    // Opens the focus tab but stays out of items_, so it gets no selected look from setSelected().
    layout->addWidget(pressable(glyph, QStringLiteral("rail-focus"), phoneTabs(true)[1].title,
                                [onSelect] { onSelect(kFocus); }, this),
                      0, Qt::AlignHCenter);
  }
  // The stretch pushes the settings button to the bottom of the rail.
  layout->addStretch(1);
  layout->addWidget(new HeaderCircle(AppIcons::gear, settingsTitle(), std::move(onSettings), this), 0,
                    Qt::AlignHCenter);
  setSelected(selected);
}

void Rail::setSelected(int id) {
  for (const auto& [itemId, press] : items_) {
    static_cast<SideItem*>(static_cast<Pressable*>(press)->child())->setSelected(itemId == id);
    KitAccess::setChecked(press, itemId == id);
  }
}

void Rail::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRect(width() - 1, 0, 1, height()), ThemeX::c(this).line);
}

}  // namespace vamsu::app::shell
