/*
 * Draws a set of values as pill chips and reports taps without changing its own selection. build
 * turns each option into a ChipFace inside a Pressable and puts them in one wrap. The faces ask
 * the Choice whether they are selected whenever they draw, so setValue only has to refresh them,
 * while setOptions builds them anew. A tap goes through tapped to the owner's callback, and the
 * owner answers with setValue. CourseChoice adds a supply of options from the store's courses.
 */
#include "app/ui/fields/Choice.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/data/store/StudyTables.h"
#include "app/ui/kit/Dot.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace {

// One pill: filled with `button` when selected, else `track`.
class ChipFace : public KitWidget {
 public:
  // Stores no selection of its own: the dot and label get functions that ask the Choice each time.
  // The Choice must therefore outlive its faces.
  ChipFace(const Choice* choice, QVariant value, const QString& label, KitColor dot)
      : choice_(choice), value_(std::move(value)) {
    auto* row = new QHBoxLayout(this);
    const bool compact = choice->compact();
    row->setContentsMargins(compact ? 10 : 12, compact ? 5 : 8, compact ? 10 : 12, compact ? 5 : 8);
    row->setSpacing(7);
    if (dot) {
      row->addWidget(new Dot(
          [this, dot](const AppColors& c) { return choice_->selected(value_) ? c.onButton : dot(c); }, 8, this),
          0, Qt::AlignVCenter);
    }
    label_ = new KitLabel(
        label,
        [this, compact](const QWidget* w) {
          const AppColors& c = ThemeX::c(w);
          const QColor ink = choice_->selected(value_) ? c.onButton : c.text;
          const TextStyle s = compact ? SystemType::style(600, 13, 17, 0, ink, true)
                                      : SystemType::style(600, 15, 20, 0, ink);
          return s.withScale(ThemeX::textScale(w));
        },
        1, this);
    row->addWidget(label_, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const AppColors& c = ThemeX::c(this);
    p.setBrush(choice_->selected(value_) ? c.button : c.track);
    // Half the height gives fully round ends, up to a radius of 99: a chip 36 high gets 18.
    const double r = std::min(99.0, height() / 2.0);
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

 private:
  const Choice* choice_;
  QVariant value_;
  KitLabel* label_;
};

}  // namespace

Choice::Choice(std::vector<Option> options, std::optional<QVariant> value, Changed onChanged, Flags flags,
               QWidget* parent)
    : KitWidget(parent), options_(std::move(options)), value_(std::move(value)), onChanged_(std::move(onChanged)),
      flags_(flags) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  build();
}

// Makes all chips anew. Keeps chips_ in step with options_, index by index; setValue and chip rely
// on that pairing.
void Choice::build() {
  // Null on the first call, where delete does nothing. The pointers in chips_ belong to the old
  // options and are cleared along with it.
  delete wrap_;
  chips_.clear();
  std::vector<QWidget*> items;
  for (const Option& option : options_) {
    auto* face = new ChipFace(this, option.value, option.label, option.dot);
    // The tap callback holds its own copy of the value, independent of options_, which setOptions
    // replaces.
    const QVariant value = option.value;
    auto* chip = new Pressable(face, [this, value] { tapped(value); });
    KitAccess::mark(chip, KitAccess::Role::Button, option.label);
    KitAccess::setChecked(chip, selected(value));
    chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    chips_.push_back(chip);
    items.push_back(chip);
  }
  const int gap = flags_.compact ? 6 : 8;
  wrap_ = new Wrap(items, gap, gap, false, this);
  layout()->addWidget(wrap_);
  // The size hints come from the wrap, so a new wrap means the surrounding layout has to ask
  // again.
  updateGeometry();
}

// Does not call onChanged_, so an owner can call it from that callback without starting a loop.
void Choice::setValue(std::optional<QVariant> value) {
  if (value == value_) return;
  value_ = std::move(value);
  for (std::size_t i = 0; i < chips_.size(); ++i) {
    KitAccess::setChecked(chips_[i], selected(options_[i].value));
    chips_[i]->child()->update();
    // The label and dot colours depend on the selection too, not just the pill's fill.
    for (auto* child : chips_[i]->child()->findChildren<QWidget*>()) child->update();
  }
}

// The value is kept, even when no new option has it; no chip is then selected until a matching
// option or another value comes.
void Choice::setOptions(std::vector<Option> options) {
  options_ = std::move(options);
  build();
}

Pressable* Choice::chip(const QVariant& value) const {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].value == value) return chips_[i];
  }
  return nullptr;
}

// With chip A selected, tapping A reports none if allowNone is set and reports A again if not.
// value_ stays untouched in both cases.
void Choice::tapped(const QVariant& value) {
  if (!onChanged_) return;
  if (flags_.allowNone && selected(value)) {
    onChanged_(std::nullopt);
  } else {
    onChanged_(value);
  }
}

// The size follows the wrapped chips; wrap_ is set from the constructor on, because that calls
// build.
int Choice::heightForWidth(int width) const { return wrap_->heightForWidth(width); }
QSize Choice::sizeHint() const { return wrap_->sizeHint(); }
QSize Choice::minimumSizeHint() const { return wrap_->minimumSizeHint(); }

// Starts without options but with its value, so the course is selected as soon as fill brings its
// chip. The callback translates between the QVariant of Choice and the course id.
CourseChoice::CourseChoice(std::optional<QString> courseId,
                           std::function<void(const std::optional<QString>&)> onChanged, QWidget* parent)
    : Choice({}, courseId ? std::optional<QVariant>(*courseId) : std::nullopt,
             [onChanged = std::move(onChanged)](const std::optional<QVariant>& value) {
               if (onChanged) onChanged(value ? std::optional<QString>(value->toString()) : std::nullopt);
             },
             Flags{.compact = false, .allowNone = true}, parent) {
  setObjectName(QStringLiteral("courseChoice"));
  StoreScope::follow(this, {&StudyTables::coursesChanged}, [this] { fill(); });
  fill();
}

void CourseChoice::setCourse(const std::optional<QString>& courseId) {
  setValue(courseId ? std::optional<QVariant>(*courseId) : std::nullopt);
}

void CourseChoice::fill() {
  std::vector<Option> options;
  const auto courses = StoreScope::read<StudyTables>(this).courses();
  // Without courses in the store there are no chips; coursesChanged fills them in later, and the
  // selected id survives since setOptions leaves it alone.
  if (courses) {
    for (const Course& course : *courses) options.push_back({course.id, course.name, courseColor(course.color)});
  }
  setOptions(std::move(options));
}

}  // namespace vamsu::app
