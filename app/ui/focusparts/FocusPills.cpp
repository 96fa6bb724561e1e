/*
 * Builds the capsules of the focus faces: a single pill, the choice of a course and the timer mode
 * switch. A FocusPillLook describes what a pill shows; its Face paints the look and the pill's
 * size hints measure it with the same width helpers, so the two must stay in step.
 * FocusCoursePills waits until it can find its store, then rebuilds its pills from the course list
 * whenever courses, focus, selection or theme change. FocusModeToggle wraps one pill and derives
 * its look and accessible name from its label and from whether it has an action.
 */
#include "app/ui/focusparts/FocusPills.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <algorithm>
#include <cmath>

#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/store/focus/FocusChoice.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/MenuRow.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

constexpr double kDot = 8;
constexpr double kGap = 8;

QString chooseText() {
  return tr4("Kies een bezigheid", "Choose an activity", "Choisir une activité", "Wähl eine Aktivität");
}

// Falls back to the full name only when there is no short name at all; an empty short name is
// kept.
QString labelOf(const Course& course) { return course.shortName.value_or(course.name); }

void paintDot(QPainter& p, QPointF centre, double d, const QColor& color, const QColor& border) {
  p.setBrush(color);
  // The pen straddles its path, so the bordered radius is pulled in by half the pen: for d = 8 it
  // is 3.5, and the outer edge still lies at 4.
  if (border.alpha() > 0) {
    p.setPen(QPen(border, 1));
    p.drawEllipse(centre, d / 2 - 0.5, d / 2 - 0.5);
  } else {
    p.setPen(Qt::NoPen);
    p.drawEllipse(centre, d / 2, d / 2);
  }
}

// The general dot is bordered in the light look, so it shows on the page.
QColor generalBorder(const QWidget* w) {
  return ThemeX::brightness(w) == Brightness::Light ? ThemeX::c(w).textSoft : QColor(Qt::transparent);
}

// In logical units. A glyph lead without an icon counts as 0, which also drops the gap after it.
double leadWidth(const FocusPillLook& look) {
  if (look.lead == FocusPillLook::Lead::none) return 0;
  if (look.lead == FocusPillLook::Lead::glyph) return look.leadIcon ? look.leadIcon->size : 0;
  return kDot;
}

// The gaps between the pieces that are there: a glyph alone (the lock
// button) is as wide as its padding and the glyph, so a square look is a
// circle.
double gapsWidth(const FocusPillLook& look) {
  // Dot, label and trail are three pieces with two gaps, so 16; a glyph alone has none. The max
  // keeps an empty look from yielding a negative width.
  const int pieces = (leadWidth(look) > 0) + !look.label.isEmpty() + look.trail.has_value();
  return std::max(0, pieces - 1) * kGap;
}

}  // namespace

// The capsule itself, painted at the page's zoom.
class FocusPill::Face : public KitWidget {
 public:
  explicit Face(FocusPill* owner) : KitWidget(owner), owner_(owner) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    const FocusPillLook& l = owner_->look_;
    const AppColors& c = ThemeX::c(this);
    const double z = ThemeX::zoom(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const double radius = r.height() / 2;
    if (l.fill || l.border) {
      p.setBrush(l.fill ? QBrush(l.fill(c)) : Qt::NoBrush);
      p.setPen(l.border ? QPen(l.border(c), 1) : Qt::NoPen);
      // The border is pulled in by half its width so that it is not cut at the widget's edge.
      p.drawRoundedRect(l.border ? r.adjusted(0.5, 0.5, -0.5, -0.5) : r, radius, radius);
    }
    TextStyle style = ThemeX::ty(this).button();
    style = style.withScale(style.scale * z);
    const double labelW = KitText::naturalWidth(l.label, style);
    const double leadW = leadWidth(l);
    const double trailW = l.trail ? l.trail->size : 0;
    const double fixed = (leadW + trailW + gapsWidth(l)) * z;
    const double start = l.padding * z, end = l.paddingEnd.value_or(l.padding) * z;
    // The label takes what the fixed pieces leave, and the whole is centred between the paddings.
    // At zoom 1, a pill 100 wide with padding 14, a dot and a gap has 100 - 28 - 16 = 56 of room.
    // A label of 70 is shown in 56 and the content starts at 14; a label of 40 makes the content
    // 56 wide and it starts at 14 + (72 - 56) / 2 = 22.
    const double room = std::max(0.0, r.width() - start - end - fixed);
    const double shownLabel = std::min(labelW, room);
    const double content = fixed + shownLabel;
    double x = start + (r.width() - start - end - content) / 2;
    const double cy = r.height() / 2;
    // A look with Lead::dot must carry a dot colour, because it is called here without a test. The
    // general dot takes its colour from the theme instead.
    if (l.lead == FocusPillLook::Lead::dot || l.lead == FocusPillLook::Lead::generalDot) {
      const bool general = l.lead == FocusPillLook::Lead::generalDot;
      paintDot(p, QPointF(x + kDot * z / 2, cy), kDot * z, general ? c.general : l.dot(c),
               general ? generalBorder(this) : QColor(Qt::transparent));
    } else if (l.lead == FocusPillLook::Lead::glyph && l.leadIcon) {
      p.save();
      p.translate(x, cy - l.leadIcon->size * z / 2);
      l.leadIcon->paint(p, c, z);
      p.restore();
    }
    if (leadW > 0) x += leadW * z;
    if (!l.label.isEmpty()) {
      if (leadW > 0) x += kGap * z;
      // Set smaller where the pill is too narrow for it, before it is cut.
      style = KitText::fitLine(style, l.label, shownLabel);
      // Laid out on a single line, with the width rounded up and a pixel added, so that fractions
      // of a pixel do not cut a label that just fits.
      const KitText::Block block = KitText::layout(l.label, style, std::ceil(shownLabel) + 1, 1);
      KitText::draw(p, QPointF(x, cy - block.height / 2), shownLabel + 1, block, style, Qt::AlignLeft,
                    l.labelColor ? l.labelColor(c) : c.text);
      x += shownLabel;
    }
    if (l.trail) {
      // The same condition under which gapsWidth counts a gap before the trail; if they differed,
      // the content would no longer be centred.
      if (leadW > 0 || !l.label.isEmpty()) x += kGap * z;
      p.save();
      p.translate(x, cy - l.trail->size * z / 2);
      l.trail->paint(p, c, z);
      p.restore();
    }
  }

 private:
  FocusPill* owner_;
};

FocusPill::FocusPill(FocusPillLook look, std::function<void()> onTap, QWidget* parent)
    : KitWidget(parent), look_(std::move(look)) {
  // The face has to exist before the Pressable that wraps it, and themeChanged comes last because
  // it measures look_ and repaints face_.
  face_ = new Face(this);
  press_ = new Pressable(face_, std::move(onTap), this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press_);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  themeChanged();
}

namespace {

// Two looks draw the same capsule in these colours. The faces set a look on
// every tick; an equal one repaints nothing.
bool samePicture(const FocusPillLook& a, const FocusPillLook& b, const AppColors& c) {
  // Colour functions cannot be compared with each other, so both are resolved in the current theme
  // and the results compared. No function and a function are different, whatever colour the latter
  // gives.
  const auto colour = [&c](const KitColor& k) { return k ? std::optional<QColor>(k(c)) : std::nullopt; };
  const auto sameIcon = [&](const std::optional<FocusIcon>& x, const std::optional<FocusIcon>& y) {
    return x.has_value() == y.has_value() && (!x || (x->sameAs(*y) && colour(x->color) == colour(y->color)));
  };
  return a.lead == b.lead && colour(a.dot) == colour(b.dot) && sameIcon(a.leadIcon, b.leadIcon) &&
         a.label == b.label && sameIcon(a.trail, b.trail) && a.padding == b.padding &&
         a.paddingEnd == b.paddingEnd && a.minHeight == b.minHeight && a.minWidth == b.minWidth &&
         colour(a.fill) == colour(b.fill) && colour(a.border) == colour(b.border) &&
         colour(a.labelColor) == colour(b.labelColor);
}

}  // namespace

void FocusPill::setLook(FocusPillLook look) {
  // Compared before the move, while look_ still holds the old look. The new one is stored even
  // when it draws the same now, since its colour functions may give other colours in another
  // theme.
  const bool same = samePicture(look_, look, ThemeX::c(this));
  look_ = std::move(look);
  if (!same) themeChanged();
}

void FocusPill::setOnTap(std::function<void()> onTap) { press_->setOnTap(std::move(onTap)); }

namespace {

// Everything of a pill's width but its label.
double besideLabel(const FocusPillLook& look) {
  // In logical units: callers that need pixels multiply the result by the zoom.
  const double trail = look.trail ? look.trail->size : 0;
  return look.padding + look.paddingEnd.value_or(look.padding) + leadWidth(look) + trail + gapsWidth(look);
}

}  // namespace

// Measures the label at zoom 1, unlike sizeHint, which measures it at the zoomed size. Multiplying
// this width by the zoom therefore need not give the hinted width exactly.
double FocusPill::naturalWidth() const {
  const TextStyle style = ThemeX::ty(this).button();
  return std::max(besideLabel(look_) + KitText::naturalWidth(look_.label, style), look_.minWidth);
}

QSize FocusPill::sizeHint() const {
  const double z = ThemeX::zoom(this);
  const TextStyle style = ThemeX::ty(this).button();
  // A label needs its line; a glyph alone keeps the look's height.
  const double h = look_.label.isEmpty() ? look_.minHeight : std::max(look_.minHeight, style.lineHeight() + 12);
  // The label measured as the face draws it, at the zoomed size: glyph
  // advances do not scale in proportion, and a label a pixel short of its
  // room is cut.
  const double label = KitText::naturalWidth(look_.label, style.withScale(style.scale * z));
  // Only the fixed part is scaled here, because the label is already measured in pixels. With
  // padding 14 on both sides, a dot and a gap, the fixed part is 44; at zoom 1.5 that is 66, and a
  // label of 60 pixels makes 126, unless minWidth times 1.5 is more.
  const double w = std::max(besideLabel(look_) * z + label, look_.minWidth * z);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h * z))};
}

// Only the paddings are demanded in width, so a layout may squeeze the pill and the face then sets
// its label smaller. The height is not given up.
QSize FocusPill::minimumSizeHint() const {
  const double padding = look_.padding + look_.paddingEnd.value_or(look_.padding);
  return {static_cast<int>(std::ceil(padding * ThemeX::zoom(this))), sizeHint().height()};
}

void FocusPill::themeChanged() {
  // The height is fixed in pixels and so has to be set again whenever the zoom, the text style or
  // the look changes; setLook comes through here for that reason. The width is left to the layout,
  // which updateGeometry makes ask for the hint again.
  setFixedHeight(sizeHint().height());
  updateGeometry();
  face_->update();
}

FocusCoursePills::FocusCoursePills(bool dropdown, std::optional<QString> selectedId, Pick onPick, QWidget* parent,
                                   std::optional<QString> fallbackLabel)
    : KitWidget(parent),
      dropdown_(dropdown),
      selectedId_(std::move(selectedId)),
      fallback_(std::move(fallbackLabel)),
      onPick_(std::move(onPick)) {
  // Nothing is filled yet: the pills need stores that are looked up from the widget's place in the
  // tree, and event does that once they can be found.
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

bool FocusCoursePills::event(QEvent* e) {
  const bool handled = KitWidget::event(e);
  // Tried on each change of parent and on polishing, which Qt does before the first show, until
  // the store is found. bound_ then keeps the signals from being followed twice, and also allows
  // setSelected and themeChanged to fill.
  if (!bound_ && (e->type() == QEvent::ParentChange || e->type() == QEvent::Polish) && StoreScope::find<FocusControl>(this)) {
    bound_ = true;
    StoreScope::follow(this, {&StudyTables::coursesChanged, &FocusControl::focusChanged}, [this] { fill(); });
    fill();
  }
  return handled;
}

void FocusCoursePills::setSelected(const std::optional<QString>& id, const std::optional<QString>& fallbackLabel) {
  if (id == selectedId_ && fallbackLabel == fallback_) return;
  selectedId_ = id;
  fallback_ = fallbackLabel;
  // Before binding the values are only kept; the first fill picks them up.
  if (bound_) fill();
}

// Rebuilds everything from scratch, so pointers obtained from dropdownPill or coursePills do not
// outlive the next fill.
void FocusCoursePills::fill() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  const std::vector<Course> courses =
      StoreScope::read<StudyFigures>(this).focusCourses(StoreScope::read<FocusChoice>(this).chosenCourseId());
  // The pointers are cleared along with the widgets because sizeHint, hasHeightForWidth and
  // heightForWidth use them to tell which form is present. An early return for an empty list must
  // not leave old ones behind.
  delete dropdownPill_;
  dropdownPill_ = nullptr;
  delete wrap_;
  wrap_ = nullptr;
  pills_.clear();
  if (courses.empty()) {
    setFixedSize(0, 0);
    return;
  }
  // Lifts the fixed size of 0 by 0 that an earlier fill without courses may have left; otherwise
  // the new pills would stay invisible.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (dropdown_) {
    // No selection and an id that is not in the list both end at end(): the pill then shows the
    // general dot with the fallback label, or the invitation to choose when there is no fallback
    // either.
    const auto c = std::find_if(courses.begin(), courses.end(), [&](const Course& x) { return x.id == selectedId_; });
    FocusPillLook look;
    look.lead = c == courses.end() ? FocusPillLook::Lead::generalDot : FocusPillLook::Lead::dot;
    if (c != courses.end()) look.dot = courseColor(c->color);
    look.label = c != courses.end() ? labelOf(*c) : fallback_.value_or(chooseText());
    look.trail = FocusIcon::of(AppIcons::chevronDown, 13, role(&AppColors::textSoft));
    look.fill = role(&AppColors::track);
    dropdownPill_ = new FocusPill(look, [this] { openMenu(); }, this);
    dropdownPill_->setObjectName(QStringLiteral("vak-keuze"));
    KitAccess::mark(dropdownPill_, KitAccess::Role::Button, look.label);
    dropdownPill_->setToolTip(tr4("Bezigheid kiezen", "Choose activity", "Choisir l’activité", "Aktivität wählen"));
    layout()->addWidget(dropdownPill_);
  } else {
    std::vector<QWidget*> items;
    const bool wide = ThemeX::wide(this);
    for (const Course& course : courses) {
      const bool selected = course.id == selectedId_;
      FocusPillLook look;
      look.lead = FocusPillLook::Lead::dot;
      look.dot = courseColor(course.color);
      look.label = labelOf(course);
      look.padding = 15;
      // Pills are 44 high on a narrow page and 36 on a wide one, before zoom.
      look.minHeight = wide ? 36 : 44;
      if (selected) {
        look.fill = role(&AppColors::track);
        look.border = role(&AppColors::text);
      }
      look.labelColor = selected ? role(&AppColors::text) : role(&AppColors::textSoft);
      // The id is captured by value, since the course list is local to this fill and gone by the
      // time the pill is tapped.
      auto* pill = new FocusPill(look, [this, id = course.id] {
        if (onPick_) onPick_(id);
      });
      KitAccess::mark(pill, KitAccess::Role::Button, look.label);
      KitAccess::setChecked(pill, selected);
      pills_.push_back(pill);
      items.push_back(pill);
    }
    const double z = ThemeX::zoom(this);
    // The gaps are fixed in whole pixels at this zoom, for example 8 × 1.25 = 10, which is one
    // reason a change of theme needs a new fill.
    wrap_ = new Wrap(items, static_cast<int>(std::round(8 * z)), static_cast<int>(std::round(8 * z)), !wide, this);
    layout()->addWidget(wrap_);
  }
  updateGeometry();
}

void FocusCoursePills::openMenu() {
  FocusControl* store = StoreScope::find<FocusControl>(this);
  if (!store) return;
  // A menu from an earlier opening is replaced, so its rows show the current courses, selection,
  // colours and zoom.
  delete menu_;
  menu_ = new QMenu(this);
  AppTheme::styleControl(menu_);
  const double z = ThemeX::zoom(this);
  menu_->setToolTip(tr4("Bezigheid kiezen", "Choose activity", "Choisir l’activité", "Aktivität wählen"));
  const AppColors& colors = ThemeX::c(this);
  const std::vector<Course> courses =
      StoreScope::read<StudyFigures>(this).focusCourses(StoreScope::read<FocusChoice>(this).chosenCourseId());
  for (const Course& course : courses) {
    auto* action = new QWidgetAction(menu_);
    action->setText(labelOf(course));
    action->setCheckable(true);
    action->setChecked(course.id == selectedId_);
    action->setDefaultWidget(
        new MenuRow(action, labelOf(course), course.id == selectedId_, colors.course(course.color), z));
    menu_->addAction(action);
    connect(action, &QAction::triggered, this, [this, id = course.id] {
      // The menu is closed before the choice is reported. An empty id is passed on as no course.
      if (menu_) menu_->close();
      if (onPick_) onPick_(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
    });
  }
  // popup returns at once, so the choice arrives later through the triggered signal. The menu
  // opens at the pill's lower left corner, or at this widget's upper left corner when there is no
  // dropdown pill.
  menu_->popup(dropdownPill_ ? dropdownPill_->mapToGlobal(QPoint(0, dropdownPill_->height())) : mapToGlobal(QPoint()));
}

QSize FocusCoursePills::sizeHint() const {
  if (dropdownPill_) return dropdownPill_->sizeHint();
  if (wrap_) return wrap_->sizeHint();
  return {0, 0};
}

// Only the wrap can trade width for height by breaking into more rows; the dropdown pill has one
// fixed height.
bool FocusCoursePills::hasHeightForWidth() const { return wrap_ != nullptr; }

int FocusCoursePills::heightForWidth(int width) const { return wrap_ ? wrap_->heightForWidth(width) : sizeHint().height(); }

void FocusCoursePills::themeChanged() {
  // Zoom, wide or narrow layout and pill heights are read while filling, so the pills are rebuilt
  // rather than repainted.
  if (bound_) fill();
}

FocusModeToggle::FocusModeToggle(const QString& label, std::function<void()> onTap, double minWidth, QWidget* parent)
    : KitWidget(parent), label_(label), onTap_(std::move(onTap)), minWidth_(minWidth) {
  setObjectName(QStringLiteral("stand"));
  // lookOf reads the label, the action and the minimum width, so these members must be set before
  // the pill is made.
  pill_ = new FocusPill(lookOf(), onTap_, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pill_);
  announce();
}

FocusPillLook FocusModeToggle::lookOf() const {
  FocusPillLook look;
  look.lead = FocusPillLook::Lead::glyph;
  look.leadIcon = FocusIcon::of(FocusGlyph::arrowsSquare, 15, role(&AppColors::textSoft));
  look.label = label_;
  look.minWidth = minWidth_;
  look.fill = role(&AppColors::track);
  // Without an action the label takes the soft text colour, the only visible difference from a
  // toggle that can be tapped.
  look.labelColor = onTap_ ? role(&AppColors::text) : role(&AppColors::textSoft);
  return look;
}

void FocusModeToggle::set(const QString& label, std::function<void()> onTap, double minWidth) {
  // Two functions cannot be compared, so only gaining or losing the action counts as a change
  // here. The new action is still handed to the pill before the early return, because it may do
  // something else under the same label.
  const bool changed = label != label_ || bool(onTap) != bool(onTap_) || minWidth != minWidth_;
  label_ = label;
  onTap_ = std::move(onTap);
  minWidth_ = minWidth;
  pill_->setOnTap(onTap_);
  if (!changed) return;
  pill_->setLook(lookOf());
  announce();
}

// Has to run again when the label or the presence of an action changes. With the label "25 min"
// the English name is "Mode, 25 min". Without an action the role becomes an image and the
// description is cleared, so that no switch is announced that cannot be made.
void FocusModeToggle::announce() {
  const QString name = tr4("Stand", "Mode", "Mode", "Modus") + QStringLiteral(", ") + label_;
  if (onTap_) {
    KitAccess::mark(this, KitAccess::Role::Button, name);
    setAccessibleDescription(tr4("Wisselen", "Switch", "Changer", "Wechseln"));
  } else {
    KitAccess::mark(this, KitAccess::Role::Image, name);
    setAccessibleDescription(QString());
  }
}

QSize FocusModeToggle::sizeHint() const { return pill_->sizeHint(); }

}  // namespace vamsu::app
