/*
 * Walks the user through the first-run questions, and keeps every answer in a member so that pages
 * can be thrown away and rebuilt. A handler changes an answer and calls `present()`, which lets
 * `chooseStep()` derive the question from the answers; a new question gets a new `SetupStage`, an
 * unchanged one is only refreshed by `fill()`. Sync, probe and save run asynchronously under the
 * shared `busy_` flag, which takes the handlers off the buttons that would start work again.
 * `save()` hands the collected answers to the store and leaves it to the root to take the screen
 * away once a programme exists.
 */
#include "app/ui/screens/setup/SetupScreen.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "app/core/AppDevice.h"
#include "app/core/Bound.h"
#include "app/core/RunModes.h"
#include "app/data/AppError.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/lockmodel/ZuveziTaps.h"
#include "app/data/setup/CloudJoin.h"
#include "app/data/setup/SetupActivities.h"
#include "app/data/setup/SetupTexts.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/data/store/study/StudyEditor.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/fields/Choice.h"
#include "app/ui/fields/FormParts.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/kit/TikMoment.h"
#include "app/ui/kit/Wrap.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/screens/setup/SetupStage.h"
#include "app/ui/theme/AppColors.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/theme/AppType.h"

namespace vamsu::app {
namespace {

namespace texts = setup_texts;

// Shared by all screens and empty until `setShopOpener` is called; being a local static, it exists
// from its first use.
SetupScreen::Opener& shopOpener() {
  static SetupScreen::Opener opener;
  return opener;
}

// A widget rather than layout spacing, because a widget can be hidden: the sync page hides
// `errorGap_` together with its error line. It has no parent until `SetupStage` puts it in its
// column.
QWidget* gap(int height) {
  auto* space = new QWidget;
  space->setFixedHeight(height);
  space->setAttribute(Qt::WA_TransparentForMouseEvents);
  return space;
}

// The button has no parent yet; the stage that receives it becomes its owner. `outlined` marks the
// alternative beside a page's main choice.
PrimaryButton* wideButton(const QString& label, const QString& key, std::function<void()> onTap,
                          bool outlined = false) {
  PrimaryButton::Options options;
  options.fullWidth = true;
  options.outlined = outlined;
  auto* button = new PrimaryButton(label, std::move(onTap), options);
  button->setObjectName(key);
  return button;
}

// A chip of the focus form: a pill, filled with `button` while chosen.
class ActivityChip : public KitWidget {
 public:
  ActivityChip(const QString& label, bool chosen) : chosen_(chosen) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    // The style is a function and not a fixed value, because the text colour depends on `chosen_`
    // and on the theme, and both can change while the chip stands.
    row->addWidget(new KitLabel(
        label,
        [this](const QWidget* w) {
          const AppColors& c = ThemeX::c(w);
          return SystemType::style(600, 15, 20, 0, chosen_ ? c.onButton : c.text).withScale(ThemeX::textScale(w));
        },
        1, this));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }
  // The children are repainted as well: the label takes its colour from `chosen_`, so updating the
  // chip alone could leave the old text colour on the new fill.
  void setChosen(bool chosen) {
    if (chosen == chosen_) return;
    chosen_ = chosen;
    update();
    for (QWidget* child : findChildren<QWidget*>()) child->update();
  }
  bool chosen() const { return chosen_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const AppColors& c = ThemeX::c(this);
    p.setBrush(chosen_ ? c.button : c.track);
    // Half the height as corner radius makes the ends full half circles at any text scale: a chip
    // 36 high gets corners of 18.
    const double r = height() / 2.0;
    p.drawRoundedRect(QRectF(rect()), r, r);
  }

 private:
  bool chosen_;
};

// The trees switch: a row at least 48 high whose label and switch both
// flip it; one toggle for assistive technology.
class TreesRow : public KitWidget {
 public:
  // Hands the switch back through `control`, so the caller can set its position later. The
  // switch's own new value is ignored: `flip` changes the owner's state, and the owner then writes
  // that state back to the switch.
  TreesRow(bool on, std::function<void()> flip, Switch** control) : flip_(std::move(flip)) {
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new KitLabel(texts::treesSwitch(), [](const QWidget* w) { return ThemeX::t(w).bodyMedium; }, 1, this);
    // Two lines above a text scale of 1.3, as a row's title.
    label->setRowLines();
    label->setObjectName(QStringLiteral("begin-bomen-tekst"));
    row->addWidget(label, 1, Qt::AlignVCenter);
    *control = new Switch(on, [this](bool) { flip_(); }, this);
    (*control)->setObjectName(QStringLiteral("begin-bomen"));
    (*control)->setAccessibleName(texts::treesSwitch());
    row->addWidget(*control, 0, Qt::AlignVCenter);
  }

 protected:
  // The flip comes on release and only inside the row, so a press that is dragged off the row does
  // nothing.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) flip_();
  }

 private:
  std::function<void()> flip_;
};

}  // namespace

// The order counts: the preset answers are in place before `present()` picks the first question.
// The list from `yearDivisions()` must not be empty, as its first entry is the default.
SetupScreen::SetupScreen(QWidget* parent) : KitWidget(parent) {
  setObjectName(QStringLiteral("setupScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  division_ = yearDivisions().front();
  // This platform has no study form to offer: the use is focus.
  use_ = QStringLiteral("focus");
  // Starting on this sheet counts the touchpoint question as answered, so `chooseStep()` passes it
  // by.
  if (startSheet() == QStringLiteral("begin")) tagAnswered_ = true;
  // Once the root has taken the screen away it asks the store nothing more.
  StoreScope::follow(this, {&FocusControl::focusChanged, &StudyTables::programsChanged}, [this] { present(); });
  // Under test neither live taps nor the launch touch are listened to, so no real touch can move
  // the page.
  if (!underTest()) {
    connect(&Zuvezi::taps(), &ZuveziTaps::tapped, this, [this](const ZuveziTap& tap) { onTap(tap); });
    // After the first frame: the touch that launched the app.
    QMetaObject::invokeMethod(this, [this] { checkLaunchTouch(); }, Qt::QueuedConnection);
  }
  present();
}

// Defined here because the header only declares `SetupActivities`, and `unique_ptr` needs the
// complete type to destroy it.
SetupScreen::~SetupScreen() = default;

void SetupScreen::openShop(const QUrl& url) {
  if (shopOpener()) {
    shopOpener()(url);
  } else {
    // Whether a browser opened is not checked.
    QDesktopServices::openUrl(url);
  }
}

void SetupScreen::setShopOpener(Opener opener) { shopOpener() = std::move(opener); }

// A "no" outranks the start sheet, otherwise the question would return at once. There is no flag
// for "yes": after a sync has ended this question still stands until it is declined or the root
// removes the screen.
bool SetupScreen::asksSync() const {
  if (syncDeclined_) return false;
  if (startSheet() == QStringLiteral("synchroniseren")) return true;
  return !trialRun();
}

// A lock that already has a touchpoint answers the question by itself; an unknown number of points
// counts as 0, so the question is still asked. It reads the store, so the screen must be inside a
// store scope, which `present()` checks first.
bool SetupScreen::asksTag() const {
  if (tagAnswered_) return false;
  const std::optional<ZuveziState> lock = StoreScope::read<LockBridge>(this).zuvezi();
  if (lock && lock->points.value_or(0) >= 1) return false;
  if (underTest()) return startSheet() == QStringLiteral("tikpunt");
  return true;
}

// The first unanswered question wins, in this fixed order. In a normal run it gives Sync; after
// "no" and a tag answer it gives Focus, since `use_` is preset. Any other use than focus leads to
// the study form.
SetupScreen::Step SetupScreen::chooseStep() const {
  if (asksSync()) return Step::Sync;
  if (asksTag()) return Step::Tag;
  if (!use_) return Step::Use;
  return *use_ == QStringLiteral("focus") ? Step::Focus : Step::Study;
}

void SetupScreen::present() {
  // Once the root has taken the screen away it asks the store nothing more.
  if (!StoreScope::find(this)) return;
  const Step next = chooseStep();
  // Refreshing in place keeps the widgets, and with them the cursor and the keyboard focus, when a
  // store signal arrives while the user is typing.
  if (stage_ && next == step_) {
    fill();
    return;
  }
  step_ = next;
  if (stage_) {
    stage_->hide();
    // Deleted later and not now, because `present()` often runs inside the tap handler of a button
    // on this very stage.
    stage_->deleteLater();
  }
  // The old widgets live on until the event loop runs again, so the pointers would not clear by
  // themselves. A page that lacks one of these widgets must find null here, or `fill()` would
  // write to the hidden old page.
  mainButton_ = secondButton_ = nullptr;
  errorLine_ = nullptr;
  errorGap_ = chipSlot_ = nullptr;
  chips_ = nullptr;
  ownField_ = nullptr;
  treesSwitch_ = nullptr;
  stage_ = build(step_);
  layout()->addWidget(stage_);
  stage_->show();
  // The builders set up the widgets only; the busy state, the error line and the checked marks
  // come from this call.
  fill();
}

// Without a default case, so a compiler can point out a step that is added but not handled. Study
// returns below the switch, which gives every path a result.
SetupStage* SetupScreen::build(Step step) {
  switch (step) {
    case Step::Sync: return syncQuestion();
    case Step::Tag: return tagQuestion();
    case Step::Use: return useQuestion();
    case Step::Focus: return focusForm();
    case Step::Study: break;
  }
  return studyForm();
}

// The accessible role and name sit on the `Pressable`, the part that takes the tap, and not on the
// label inside it.
QWidget* SetupScreen::textButton(const QString& label, const QString& key, std::function<void()> onTap) {
  auto* text = new KitLabel(
      label,
      [](const QWidget* w) {
        TextStyle s = ThemeX::t(w).bodyMedium;
        s.color = ThemeX::c(w).textSecondary;
        return s;
      },
      0);
  text->setAlignment(Qt::AlignHCenter);
  wrapLines(text);
  auto* press = new Pressable(text, std::move(onTap));
  press->setObjectName(key);
  KitAccess::mark(press, KitAccess::Role::Button, label);
  return press;
}

// The error line and the gap above it are always built, with no text; `fill()` shows both only
// while `syncError_` holds a message.
SetupStage* SetupScreen::syncQuestion() {
  SetupStage::Spec spec;
  spec.picture = new DevicesPicture;
  spec.title = texts::syncTitle();
  spec.subtitle = texts::syncSubtitle();
  spec.logo = true;
  mainButton_ = wideButton(texts::syncYes(), QStringLiteral("sync-ja"), [this] { syncYes(); });
  secondButton_ = wideButton(
      texts::syncNo(), QStringLiteral("sync-nee"),
      [this] {
        syncDeclined_ = true;
        present();
      },
      true);
  errorGap_ = gap(14);
  auto* error = new KitLabel(
      QString(),
      [](const QWidget* w) {
        TextStyle s = ThemeX::ty(w).body();
        s.color = ThemeX::c(w).warn;
        return s;
      },
      0);
  error->setObjectName(QStringLiteral("sync-fout"));
  error->setAlignment(Qt::AlignHCenter);
  wrapLines(error);
  errorLine_ = error;
  return new SetupStage(std::move(spec), {mainButton_, gap(10), secondButton_, errorGap_, error}, this);
}

// Only "yes" and "later" can settle the question; the shop button leaves the page standing.
// "Later" stays usable during a probe: the focus form then appears with its begin button idle
// until the probe ends and clears `busy_`.
SetupStage* SetupScreen::tagQuestion() {
  SetupStage::Spec spec;
  spec.picture = new TagPicture;
  spec.title = texts::tagTitle();
  spec.logo = true;
  mainButton_ = wideButton(texts::tagYes(), QStringLiteral("tikpunt-ja"), [this] { probe(); });
  auto* shop = wideButton(
      texts::tagShop(), QStringLiteral("tikpunt-nee"),
      [] { openShop(QUrl(siteUrl(QStringLiteral("#winkel"), currentLocalizations().localeName()))); }, true);
  auto* later = textButton(texts::tagLater(), QStringLiteral("tikpunt-later"), [this] {
    tagAnswered_ = true;
    present();
  });
  return new SetupStage(std::move(spec), {mainButton_, gap(10), shop, gap(4), later}, this);
}

// Setting `use_` is the answer, and `present()` moves on from it. The small tree is fixed for this
// page and does not follow `trees_`.
SetupStage* SetupScreen::useQuestion() {
  SetupStage::Spec spec;
  spec.title = QStringLiteral("Waarvoor gebruik je TIRLU?");
  spec.logo = true;
  spec.growth = 0.02;
  spec.tree = true;
  auto* study = new PlaceCard(AppIcons::studie, QStringLiteral("Studeren"), [this] {
    use_ = QStringLiteral("studie");
    present();
  });
  study->setObjectName(QStringLiteral("gebruik-studie"));
  auto* focus = new PlaceCard(AppIcons::lock, QStringLiteral("Alleen focus"), [this] {
    use_ = QStringLiteral("focus");
    present();
  });
  focus->setObjectName(QStringLiteral("gebruik-focus"));
  return new SetupStage(std::move(spec), {study, gap(12), focus}, this);
}

// The tap changes `trees_` alone; `fill()` then brings the switch and the stage's artwork in line
// with it. `control` is filled in by the row's constructor, so it is valid right after it.
QWidget* SetupScreen::treesSwitch() {
  Switch* control = nullptr;
  auto* row = new TreesRow(
      trees_,
      [this] {
        trees_ = !trees_;
        fill();
      },
      &control);
  KitAccess::mark(row, KitAccess::Role::CheckBox, setup_texts::treesSwitch());
  treesSwitch_ = control;
  return row;
}

SetupStage* SetupScreen::focusForm() {
  // Made once and kept, so the chosen activities survive a rebuild of the page.
  if (!activities_) activities_ = std::make_unique<SetupActivities>(quickActivities());
  SetupStage::Spec spec;
  spec.title = texts::focusTitle();
  spec.logo = !tagAnswered_;
  spec.growth = focusGrowth(static_cast<int>(activities_->chosen().size()));
  spec.tree = trees_;
  auto* slot = new QWidget;
  auto* slotLayout = new QVBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  chipSlot_ = slot;
  // Starts with the text typed earlier. The signal is connected afterwards, so this first text
  // does not pass through the handler.
  auto* field = new QLineEdit(ownText_);
  field->setObjectName(QStringLiteral("bezigheid-eigen"));
  field->setPlaceholderText(texts::ownHint());
  field->setAccessibleName(texts::ownHint());
  AppTheme::styleControl(field);
  connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { ownText_ = text; });
  connect(field, &QLineEdit::returnPressed, this, [this] { addOwn(); });
  ownField_ = field;
  mainButton_ = wideButton(texts::begin(), QStringLiteral("begin"), [this] { save(); });
  auto* stage = new SetupStage(std::move(spec), {slot, gap(14), field, gap(6), treesSwitch(), gap(14), mainButton_}, this);
  // Needs `chipSlot_`, set above. `present()` cleared `chips_`, so the old page's chips are not
  // touched.
  fillChips();
  return stage;
}

// Rebuilds the whole set, which destroys every chip. A chip's own tap must therefore call `fill()`
// and never this method, or it would delete the closure it is running in.
void SetupScreen::fillChips() {
  if (!chipSlot_) return;
  // Not in the middle of a tap of its own: the chips go at once.
  delete chips_;
  std::vector<QWidget*> items;
  for (const QString& activity : activities_->offered()) {
    auto* chip = new ActivityChip(activity, activities_->isChosen(activity));
    // `activity` is captured by copy, as the loop's reference does not last until the tap.
    auto* press = new Pressable(chip, [this, activity] {
      activities_->setChosen(activity, !activities_->isChosen(activity));
      fill();
    });
    // `fill()` cuts the activity back out of this name, so the prefix must stay the same in both
    // places.
    press->setObjectName(QStringLiteral("bezigheid-") + activity);
    KitAccess::mark(press, KitAccess::Role::CheckBox, activity);
    items.push_back(press);
  }
  chips_ = new Wrap(items, 8, 8, true, chipSlot_);
  chipSlot_->layout()->addWidget(chips_);
}

// Every entry is kept in a member, so going back to the use question and returning finds the form
// as it was left. "Back" works by clearing `use_`, which makes `chooseStep()` ask for it again.
SetupStage* SetupScreen::studyForm() {
  SetupStage::Spec spec;
  spec.title = QStringLiteral("Je studie");
  spec.back = [this] {
    use_.reset();
    present();
  };
  spec.tree = trees_;
  auto* name = new QLineEdit(nameText_);
  name->setObjectName(QStringLiteral("studie-naam"));
  name->setPlaceholderText(QStringLiteral("Opleiding"));
  AppTheme::styleControl(name);
  connect(name, &QLineEdit::textChanged, this, [this](const QString& text) {
    nameText_ = text;
    // Only the change between empty and filled matters to the page, so other keystrokes skip the
    // refresh: "R" turns the button on, "Re" changes nothing, and clearing the field turns it off.
    // Spaces alone count as empty.
    const bool filled = !text.trimmed().isEmpty();
    if (filled == nameFilled_) return;
    nameFilled_ = filled;
    fill();
  });
  // Queued because the field is not yet part of a visible stage. With `name` as context the call
  // is dropped if the field is deleted first.
  QMetaObject::invokeMethod(name, [name] { name->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
  auto* institution = new QLineEdit(institutionText_);
  institution->setObjectName(QStringLiteral("studie-school"));
  institution->setPlaceholderText(QStringLiteral("Universiteit of hogeschool"));
  AppTheme::styleControl(institution);
  connect(name, &QLineEdit::returnPressed, institution, [institution] { institution->setFocus(); });
  connect(institution, &QLineEdit::textChanged, this, [this](const QString& text) {
    institutionText_ = text;
    fill();
  });
  connect(institution, &QLineEdit::returnPressed, this, [this] { save(); });

  std::vector<Choice::Option> divisions;
  for (const QString& key : yearDivisions()) divisions.push_back({key, key});
  // Choosing nothing keeps the division.
  auto divisionRef = std::make_shared<QPointer<Choice>>();
  // The callback needs the control it is passed to, which does not exist yet; the shared pointer
  // is filled in right after construction. Writing the value back makes the control show what
  // `division_` really holds, also when the choice was cleared.
  auto* division = new Choice(divisions, QVariant(division_), [this, divisionRef](const std::optional<QVariant>& value) {
    if (value) division_ = value->toString();
    if (*divisionRef) (*divisionRef)->setValue(QVariant(division_));
    fill();
  });
  *divisionRef = division;
  division->setObjectName(QStringLiteral("studie-indeling"));
  std::vector<Choice::Option> yearOptions;
  for (int y = 1; y <= 6; ++y) yearOptions.push_back({y, QString::number(y)});
  // Choosing nothing sets one year.
  auto yearsRef = std::make_shared<QPointer<Choice>>();
  auto* years = new Choice(yearOptions, QVariant(years_), [this, yearsRef](const std::optional<QVariant>& value) {
    years_ = value ? value->toInt() : 1;
    if (*yearsRef) (*yearsRef)->setValue(QVariant(years_));
    fill();
  });
  *yearsRef = years;
  years->setObjectName(QStringLiteral("studie-jaren"));
  mainButton_ = wideButton(texts::begin(), QStringLiteral("begin"), [this] { save(); });
  return new SetupStage(std::move(spec),
                        {name, gap(12), institution, gap(14), new Labeled(QStringLiteral("Indeling van het jaar"), division),
                         gap(14), new Labeled(QStringLiteral("Duur in jaren"), years), gap(6), treesSwitch(), gap(14),
                         mainButton_}, this);
}

// Writes the state to the widgets of the current page and changes no answer, so it can be called
// after any change. On the focus step it relies on `activities_`, which `focusForm()` has made by
// then.
void SetupScreen::fill() {
  if (!stage_) return;
  switch (step_) {
    case Step::Sync:
      if (mainButton_) {
        mainButton_->setLabel(syncFetching_ ? texts::syncFetching() : texts::syncYes());
        // An empty function leaves the button with nothing to run. The label follows
        // `syncFetching_` and not `busy_`, so it changes only once the join reports that it is
        // waiting.
        mainButton_->setOnTap(busy_ ? std::function<void()>() : [this] { syncYes(); });
      }
      if (secondButton_) {
        // Repeats the handler from `syncQuestion()`, because the busy state has replaced it; the
        // two must stay the same.
        secondButton_->setOnTap(busy_ ? std::function<void()>() : [this] {
          syncDeclined_ = true;
          present();
        });
      }
      if (errorLine_) {
        errorLine_->setText(syncError_.value_or(QString()));
        errorLine_->setVisible(syncError_.has_value());
        errorGap_->setVisible(syncError_.has_value());
      }
      break;
    case Step::Tag:
      if (mainButton_) mainButton_->setOnTap(busy_ ? std::function<void()>() : [this] { probe(); });
      break;
    case Step::Use:
      break;
    case Step::Focus:
      stage_->setGrowth(focusGrowth(static_cast<int>(activities_->chosen().size())));
      stage_->setTree(trees_);
      stage_->setLogo(!tagAnswered_);
      if (chips_) {
        for (QWidget* item : chips_->items()) {
          // "bezigheid-" is 10 characters long, so "bezigheid-lezen" gives "lezen".
          const QString activity = item->objectName().mid(QStringLiteral("bezigheid-").size());
          const bool on = activities_->isChosen(activity);
          // The casts are unchecked and hold because `fillChips()` puts nothing in the wrap but a
          // `Pressable` around an `ActivityChip`.
          static_cast<ActivityChip*>(static_cast<Pressable*>(item)->child())->setChosen(on);
          KitAccess::setChecked(item, on);
        }
      }
      if (treesSwitch_) treesSwitch_->setOn(trees_);
      if (mainButton_) mainButton_->setOnTap(busy_ ? std::function<void()>() : [this] { save(); });
      break;
    case Step::Study: {
      // The tree grows with the form: 0.1 when empty, 0.4 with a name, 0.6 with an institution
      // too, and 0.72 at three years. The clamp stops the years' share at 0.24, so five and six
      // years both give 0.84.
      double growth = 0.1;
      if (nameFilled_) growth += 0.3;
      if (!institutionText_.trimmed().isEmpty()) growth += 0.2;
      growth += std::clamp(years_ - 1, 0, 4) * 0.06;
      stage_->setGrowth(growth);
      stage_->setTree(trees_);
      if (treesSwitch_) treesSwitch_->setOn(trees_);
      if (mainButton_) mainButton_->setOnTap(busy_ || !nameFilled_ ? std::function<void()>() : [this] { save(); });
      break;
    }
  }
}

// Refreshes only on a real change. The handlers that end a sync or a probe set `busy_` directly,
// as they refresh the page themselves once all their fields are set.
void SetupScreen::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  fill();
}

// When the activity is not accepted, the text stays in the field for the user to change.
void SetupScreen::addOwn() {
  if (!activities_ || !ownField_) return;
  if (!activities_->addOwn(ownField_->text())) return;
  const std::size_t before = chips_ ? chips_->items().size() : 0;
  // Clearing also empties `ownText_` through `textChanged`, so `save()` is not handed the same
  // text a second time.
  ownField_->clear();
  // The chips are rebuilt only if the number offered has changed; otherwise `fill()` is enough to
  // mark the right one.
  if (activities_->offered().size() != before) fillChips();
  fill();
}

void SetupScreen::syncYes() {
  if (busy_) return;
  // Cleared before `setBusy`, whose refresh then takes the old error off the page.
  syncError_.reset();
  setBusy(true);
  CloudJoin::Hooks hooks;
  hooks.shown = bound(this, [] { return true; }, false);
  hooks.waiting = bound(this, [this] {
    syncFetching_ = true;
    fill();
  });
  // Without a message `syncError_` becomes empty and the error line stays hidden. All three fields
  // are set before the one refresh, so no half-finished state is shown.
  hooks.ended = bound(this, [this](std::optional<QString> message) {
    syncFetching_ = false;
    syncError_ = std::move(message);
    busy_ = false;
    fill();
  });
  CloudJoin::run(StoreScope::read<StoreSettings>(this), StoreScope::clock(this), StoreScope::timers(this),
                 std::move(hooks));
}

void SetupScreen::probe() {
  if (busy_) return;
  setBusy(true);
  LockBridge* lock = &StoreScope::read<LockBridge>(this);
  Zuvezi::probe()
      .recover([](std::exception_ptr) { return std::optional<ProbeResult>(); })
      .then(this,
            [lock](const std::optional<ProbeResult>& seen) {
              // The answer waits for the refresh, so that `asksTag()` looks at the lock's new
              // state when `present()` runs.
              return lock->refreshZuvezi().settled().then([seen](const Done&) { return seen.has_value(); });
            })
      .listen(this, [this](const bool* seen, std::exception_ptr) {
        // Seeing nothing leaves the question open, with the button live again, unless the
        // refreshed lock turns out to have a point.
        if (seen && *seen) tagAnswered_ = true;
        busy_ = false;
        present();
      });
}

// The outcome is checked before `TikMoment::take`, so taps of another kind are never offered to
// it. The refresh is not waited for: `tagAnswered_` already settles the question, whatever the
// lock then says.
void SetupScreen::onTap(const ZuveziTap& tap) {
  if (!StoreScope::find(this)) return;
  if (tap.outcome != QStringLiteral("proeftik") && tap.outcome != QStringLiteral("koppelen")) return;
  if (!TikMoment::take(tap, StoreScope::clock(this).nowMillis())) return;
  StoreScope::read<LockBridge>(this).refreshZuvezi();
  tagAnswered_ = true;
  present();
}

// Looks in two places: a probe touch that is waiting answers the question directly, otherwise the
// last tap goes through `onTap` and must pass the same checks as a live one.
void SetupScreen::checkLaunchTouch() {
  if (TikMoment::takeProbe()) {
    tagAnswered_ = true;
    present();
    return;
  }
  Zuvezi::lastTap(bound(this, [this](std::optional<ZuveziTap> tap) {
    if (tap) onTap(*tap);
  }));
}

void SetupScreen::save() {
  if (busy_) return;
  // Checked here as well as on the button, because Enter in the institution field calls this
  // method directly.
  if (use_ != QStringLiteral("focus") && nameText_.trimmed().isEmpty()) return;
  setBusy(true);
  StudyTables* s = &StoreScope::read(this);
  StudyEditor* editor = &StoreScope::read<StudyEditor>(this);
  StoreSettings* settings = &StoreScope::read<StoreSettings>(this);
  const bool focus = use_ == QStringLiteral("focus");
  // `toCreate` also gets the text still standing in the field, so an activity typed but not added
  // with Enter is not passed over. Without a focus form there are no activities, and the list is
  // empty.
  const std::vector<QString> names = activities_ ? activities_->toCreate(ownText_) : std::vector<QString>{};
  // The answers are copied before the work starts: what the user changes meanwhile does not reach
  // it, and the steps below need nothing from the screen.
  const bool trees = trees_;
  const QString name = nameText_.trimmed();
  const QString institution = institutionText_.trimmed();
  const std::vector<QString> periods = periodsOf(division_);
  const int years = years_;
  Future<Done> work;
  // An exception thrown while the chain is being set up becomes a failed future, so it reaches the
  // same listener as a later failure and `busy_` is still cleared.
  try {
    // The place of the study is settled first, then the study is loaded, and only then is it
    // checked for programmes. Checking earlier could create a second programme beside one that had
    // just come in.
    work = settings->settleStudyPlace()
               .then([s](const Done&) { return s->loadAll(); })
               .then([s, editor, focus, names, trees, name, institution, periods, years](const Done&) -> Future<Done> {
                 // A study that cannot be read, or one that has a programme by
                 // now (brought in meanwhile): nothing is made, and the root
                 // shows what fits.
                 if (s->loadError() || !s->loaded() || !s->programs()->empty()) return done();
                 Future<bool> made =
                     focus ? editor->setupFocus(names, trees)
                           : editor->setupProgram(
                                 institution.isEmpty() ? std::nullopt : std::optional<QString>(institution), name,
                                 periods, trees, years);
                 return made.settled();
               });
  } catch (...) {
    work = Future<Done>::failed(std::current_exception());
  }
  // A failure goes to the store's error and not to this page. The busy state ends either way, so
  // after a failure "Begin" can be tapped again.
  work.listen(this, [this, s](const Done*, std::exception_ptr failure) {
    if (failure) s->setError(friendlyError(failure));
    setBusy(false);
  });
}

}  // namespace vamsu::app
