/*
 * Lets the user pick focus lengths on wheels, inside sheets shown through a replaceable host. The
 * wheels report into members as they turn, and save() reads those members, hands the length to the
 * store and closes the sheet through the host. The countdown sheet waits for its save action to
 * finish before closing; the block length sheet stores and closes at once. In the latter the
 * minute list depends on the hours, so the minutes are kept as a value and the wheel's index is
 * worked out from it.
 */
#include "app/ui/sheets/FocusSheets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/Bound.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLengths.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/focusparts/TimeWheel.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/base/Reveal.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// The sheets of the app: the one sheet frame as a route over the page, and
// the choice field.
class AppSheets final : public FocusSheetHost {
 public:
  Future<Done> show(QWidget* context, Sheet sheet) override {
    Route* route = RootNavigator::of(context)->push(Route::Kind::Sheet, [sheet = std::move(sheet)](QWidget* parent) {
      return new SheetFrame({.title = sheet.title,
                             .children = sheet.children,
                             .onSave = sheet.onSave,
                             .saveLabel = sheet.saveLabel.isEmpty() ? std::nullopt
                                                                    : std::optional<QString>(sheet.saveLabel)},
                            parent);
    });
    // The route's own result is dropped: callers learn that the sheet closed, not how.
    return route->result().then([](const std::any&) { return Done{}; });
  }
  void close(QWidget* child) override {
    if (Route* route = Route::of(child)) route->pop();
  }
  QWidget* choice(std::vector<Option> options, bool value, std::function<void(bool)> onChanged,
                  QWidget* parent) override {
    std::vector<Choice::Option> chips;
    for (const Option& o : options) chips.push_back({QVariant(o.value), o.label});
    return new Choice(
        std::move(chips), QVariant(value),
        [onChanged = std::move(onChanged)](const std::optional<QVariant>& v) {
          // A report without a value is ignored, so the owner hears only of true or false.
          if (v) onChanged(v->toBool());
        },
        {}, parent);
  }
  void setChoice(QWidget* choice, bool value) override {
    if (auto* c = qobject_cast<Choice*>(choice)) c->setValue(QVariant(value));
  }
};

AppSheets appSheets;
FocusSheetHost* host = &appSheets;

}  // namespace

FocusSheetHost* FocusSheetHost::instance() { return host; }
// Null puts the app's sheets back, so instance() does not return null. The host is not owned here:
// whoever sets one must keep it alive until another is set.
void FocusSheetHost::setInstance(FocusSheetHost* h) { host = h ? h : &appSheets; }

QString TimeWheelSheet::chooseText() { return tr4("Kies", "Choose", "Choisir", "Auswählen"); }

TimeWheelSheet::TimeWheelSheet(int startMinutes, Save save, QWidget* parent)
    : KitWidget(parent),
      save_(std::move(save)),
      value_(TimeWheel::clamp(std::chrono::minutes(startMinutes))) {
  // The wheel is made without a parent; adding it to this widget's layout below gives it one.
  wheel_ = new TimeWheel(value_, [this](std::chrono::minutes m) { value_ = m; }, 52);
  wheel_->setObjectName(QStringLiteral("tijdwiel"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addStretch(1);
  row->addWidget(wheel_);
  row->addStretch(1);
}

Future<Done> TimeWheelSheet::open(QWidget* context, const QString& title, int startMinutes, Save save) {
  FocusSheetHost* h = FocusSheetHost::instance();
  if (!h) return done();
  auto* sheet = new TimeWheelSheet(startMinutes, std::move(save));
  return h->show(context, {title, chooseText(), {sheet}, bound(sheet, [sheet] { return sheet->save(); }, done())});
}

// The sheet closes only after the save succeeded; a failure keeps it open
// and reaches the frame's error line.
Future<Done> TimeWheelSheet::save() {
  return save_(static_cast<int>(value_.count())).then(this, [this](const Done&) {
    if (FocusSheetHost::instance()) FocusSheetHost::instance()->close(this);
    return Done{};
  });
}

Future<Done> openFocusSessionTime(QWidget* context) {
  if (StoreScope::read<FocusControl>(context).tapSettingsHeld()) return done();
  FocusLengths& lengths = StoreScope::read<FocusLengths>(context);
  // The wheel starts at the store's countdown length, and the chosen minutes go back through
  // setFocusSessionMinutes, whose future decides when the sheet closes.
  return TimeWheelSheet::open(
      context, tr4("Aftellen", "Countdown", "Minuteur", "Timer"), lengths.focusCountdownMinutes(),
      bound(&lengths, [&lengths](int minutes) { return lengths.setFocusSessionMinutes(minutes); }, done()));
}

std::vector<int> FocusLengthSheet::minuteOptions(int hours) {
  std::vector<int> out;
  // At 0 hours the list starts at 15, the shortest length. An index therefore means different
  // minutes: index 3 is 15 from one hour up, but 30 at 0 hours.
  for (int m = hours == 0 ? 15 : 0; m <= 55; m += 5) out.push_back(m);
  return out;
}

QString FocusLengthSheet::titleText() { return tr4("Tijd instellen", "Set time", "Régler la durée", "Zeit einstellen"); }

FocusLengthSheet::FocusLengthSheet(FocusLengths& lengths, QWidget* parent) : KitWidget(parent), lengths_(&lengths) {
  const int startLength = lengths.blockMinutes();
  // A stored length of 0 means no time; the wheels then start at 50 minutes, and withTime_ still
  // starts as true.
  const int s = startLength > 0 ? startLength : 50;
  hours_ = s / 60;
  // Rounds down to the five-minute steps of the wheel: 98 minutes opens as 1 h 35.
  minutes_ = 5 * ((s % 60) / 5);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  if (FocusSheetHost* h = FocusSheetHost::instance()) {
    choice_ = h->choice({{false, tr4("Geen tijd", "No limit", "Sans limite", "Ohne Zeit")},
                         {true, tr4("Tijd", "Time", "Durée", "Zeit")}},
                        withTime_, [this](bool value) { setWithTime(value); }, this);
    choice_->setObjectName(QStringLiteral("tijd-keuze"));
    column->addWidget(choice_);
  }

  // Two equal columns of a wheel and its unit, 216 high; kept (with their
  // positions) while hidden.
  wheels_ = new QWidget(this);
  wheels_->setObjectName(QStringLiteral("eigen-tijd"));
  wheels_->setFixedHeight(216);
  auto* row = new QHBoxLayout(wheels_);
  row->setContentsMargins(0, 0, 0, 0);
  const auto itemStyle = [](const QWidget* w) {
    TextStyle t = ThemeX::ty(w).cardTitle();
    t.size = 22;
    t.color = ThemeX::c(w).text;
    return t;
  };
  const auto unit = [row](QWidget* wheel, const QString& text) {
    auto* label = new KitLabel(text, [](const QWidget* w) {
      return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSoft);
    });
    // At least 56, and as wide as the unit where the text scale needs more.
    label->setMinimumWidth(56);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    auto* half = new QHBoxLayout;
    half->addWidget(wheel, 1, Qt::AlignVCenter);
    half->addWidget(label);
    row->addLayout(half, 1);
  };
  // Five rows of 216 / 5 = 43.2 fill the fixed height of 216. The 13 items are the hours 0 to 12,
  // so index and hour are the same number.
  hourWheel_ = new KitWheel({.count = 13, .extent = 216.0 / 5, .width = 72,
                             .text = [](int i) { return QString::number(i); }, .style = itemStyle,
                             .align = Qt::AlignHCenter},
                            hours_);
  const std::vector<int> options = minuteOptions(hours_);
  const auto at = std::find(options.begin(), options.end(), minutes_);
  minuteWheel_ = new KitWheel({.count = static_cast<int>(options.size()), .extent = 216.0 / 5, .width = 72,
                               .text = [options](int i) { return QString::number(options[static_cast<std::size_t>(i)]); },
                               .style = itemStyle, .align = Qt::AlignHCenter},
                              at == options.end() ? 0 : static_cast<int>(at - options.begin()));
  unit(hourWheel_, tr4("uur", "hours", "h", "Std."));
  unit(minuteWheel_, tr4("min", "min", "min", "Min."));
  hourWheel_->onSelected([this](int i) { setHours(std::clamp(i, 0, 12)); });
  minuteWheel_->onSelected([this](int i) {
    // The list is made anew from the current hours, since the one from the constructor no longer
    // fits once the hours have reached or left 0. The clamp covers an index from the longer list:
    // 11 with nine items becomes 8, which is 55 minutes.
    const std::vector<int> now = minuteOptions(hours_);
    minutes_ = now[static_cast<std::size_t>(std::clamp(i, 0, static_cast<int>(now.size()) - 1))];
  });
  column->addWidget(wheels_);
}

Future<Done> FocusLengthSheet::open(QWidget* context) {
  FocusSheetHost* h = FocusSheetHost::instance();
  if (!h) return done();
  auto* sheet = new FocusLengthSheet(StoreScope::read<FocusLengths>(context));
  return h->show(context, {titleText(), TimeWheelSheet::chooseText(), {sheet},
                           bound(sheet, [sheet] { return sheet->save(); }, done())});
}

void FocusLengthSheet::setWithTime(bool withTime) {
  withTime_ = withTime;
  // A tap only reports its value, so the choice has to be told what to show. Hours and minutes are
  // left alone, and switching back to a time finds them as they were.
  if (FocusSheetHost* h = FocusSheetHost::instance(); h && choice_) h->setChoice(choice_, withTime);
  wheels_->setVisible(withTime);
  // Only after the wheels are visible, as there is nothing to bring into view before that.
  if (withTime) reveal(wheels_);
}

// The minute list changes between twelve and nine items when the hours
// reach or leave 0, so the same index would show another value: the wheel
// moves to the index of the minutes kept.
void FocusLengthSheet::setHours(int hours) {
  const std::vector<int> options = minuteOptions(hours);
  // Set before the wheel gets its new items, so that a minute selection reported from then on is
  // read against the right list.
  hours_ = hours;
  // Only the step to 0 hours can drop the kept minutes: 1 h 05 becomes 0 h 15. After this line the
  // minutes are in the list, so the search for the index below always finds them.
  if (std::find(options.begin(), options.end(), minutes_) == options.end()) minutes_ = options.front();
  minuteWheel_->setItems(static_cast<int>(options.size()),
                         [options](int i) { return QString::number(options[static_cast<std::size_t>(i)]); });
  // For 30 minutes the index goes from 6 to 3 when the hours go from 1 to 0.
  const int index = static_cast<int>(std::find(options.begin(), options.end(), minutes_) - options.begin());
  KitWheel* wheel = minuteWheel_;
  // Queued, so the jump runs from the event loop after this call has returned and the new items
  // are set. With the wheel as context, the call is dropped if the wheel is destroyed first.
  QMetaObject::invokeMethod(wheel, [wheel, index] { wheel->jumpTo(index); }, Qt::QueuedConnection);
}

Future<Done> FocusLengthSheet::save() {
  // The minimum matters only at 0 hours, where minutes_ can still hold a value below 15 from the
  // constructor; 1 h 10 is stored as 70.
  const int length = withTime_ ? std::max(hours_ * 60 + minutes_, 15) : 0;
  lengths_->setFocusLength(length);
  if (FocusSheetHost* h = FocusSheetHost::instance()) h->close(this);
  return done();
}

}  // namespace vamsu::app
