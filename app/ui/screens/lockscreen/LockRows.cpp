/*
 * Provides parts for the lock's settings: tappable rows, warning pages, a dialog and small
 * decorations. The rows only display: their owner passes state and handler together through set(),
 * and an empty handler turns a row off. The confirm functions only ask; each gives a Future of
 * bool and leaves applying the change to its caller. A tap on a warning's button runs the answer
 * function, which pops the route with a bool, and the route's result becomes the Future's value. A
 * result that is no bool counts as no.
 */
#include "app/ui/screens/lockscreen/LockRows.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitV1.h"
#include "app/ui/kit/Pressable.h"
#include "app/data/lockmodel/LockLabels.h"
#include "app/ui/screens/shell/ShellDialog.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

// ---------------------------------------------------------------- CheckRow

CheckRow::CheckRow(const QString& title, bool ticked, std::function<void()> onTap, std::optional<QString> note,
                   QWidget* parent)
    : KitWidget(parent), title_(title) {
  // The parts sit in a widget that is handed to the Pressable, so the whole row is one tap target.
  // The Pressable starts without a handler; set() gives it one.
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(12);
  auto* label = new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).body().withColor(ThemeX::c(w).text); },
                             0, inner);
  row->addWidget(label, 1);
  note_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).warn); },
                       2, inner);
  note_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  note_->setObjectName(QStringLiteral("notitie"));
  row->addWidget(note_, 0);
  tick_ = new AppIcon(AppIcons::check, 18, inner, role(&AppColors::button));
  tick_->setFixedWidth(20);
  row->addWidget(tick_, 0, Qt::AlignVCenter);
  press_ = new Pressable(inner, {}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press_);
  set(ticked, std::move(onTap), std::move(note));
  // Called by hand so that the minimum height is there before the first change of theme.
  themeChanged();
}

// Replaces the whole state at once: passing no note removes the earlier one, and passing an empty
// handler disables the row.
void CheckRow::set(bool ticked, std::function<void()> onTap, std::optional<QString> note) {
  ticked_ = ticked;
  onTap_ = std::move(onTap);
  press_->setOnTap(onTap_);
  note_->setText(note.value_or(QString()));
  note_->setVisible(bool(note));
  // Note and tick exclude each other, and the note wins: a ticked row with a note shows no tick. A
  // note that is set but empty hides it too.
  tick_->setVisible(!note);
  // The slot keeps its width while the tick is hidden.
  tick_->setColor(ticked ? role(&AppColors::button) : KitColor([](const AppColors&) { return QColor(Qt::transparent); }));
  setEnabled(bool(onTap_));
  KitAccess::mark(press_, KitAccess::Role::Button, title_);
  // The row is announced as a button, so the ticked state is told in the description.
  press_->setAccessibleDescription(ticked ? QStringLiteral("selected") : QString());
}

std::optional<QString> CheckRow::note() const {
  // Asks whether the note is hidden within the row, not whether it is on screen; isVisible() would
  // be false for a row that has not been shown yet.
  if (!note_->isVisibleTo(this)) return std::nullopt;
  return note_->text();
}

void CheckRow::themeChanged() {
  // A minimum and not a fixed height, so a taller label can still make the row higher.
  setMinimumHeight(int(ThemeX::m(this).of(52, 48)));
  KitWidget::themeChanged();
}

// ---------------------------------------------------------------- TimeRow

class TimeRow::ValuePill : public KitWidget {
 public:
  // tint_ runs from 0 for the plain text colour to 1 for the button colour, and its callback
  // repaints the pill.
  explicit ValuePill(QWidget* parent) : KitWidget(parent), tint_(this, 200, 0, [this] { update(); }) {}
  void set(const QString& text, bool expanded) {
    text_ = text;
    tint_.animateTo(expanded ? 1 : 0);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override {
    // 24 more than the text's width leaves 12 on each side, as the text is centred; 10 more than
    // the line height leaves 5 above and below.
    const TextStyle st = style();
    return QSize(int(std::ceil(KitText::naturalWidth(text_, st))) + 24, int(std::ceil(st.lineHeight())) + 10);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    p.setPen(Qt::NoPen);
    p.setBrush(c.track);
    p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    const double t = tint_.value();
    // Moves each channel a share t from a to b: red 0.2 towards 0.6 at t = 0.25 gives 0.2 + 0.4 *
    // 0.25 = 0.3. Alpha is left out, so the result is opaque.
    const auto mix = [t](const QColor& a, const QColor& b) {
      return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                              a.blueF() + (b.blueF() - a.blueF()) * t);
    };
    const TextStyle st = style();
    const KitText::Block block = KitText::layout(text_, st, width(), 1);
    KitText::draw(p, QPointF(0, (height() - block.height) / 2), width(), block, st, Qt::AlignHCenter,
                  mix(c.text, c.button));
  }

 private:
  // Tabular figures have equal widths, so 11:11 and 08:40 ask for the same room and the pill keeps
  // its width between them.
  TextStyle style() const { return ThemeX::ty(this).body().withWeight(600).withTabular(); }
  QString text_;
  KitAnimation tint_;
};

TimeRow::TimeRow(const QString& title, QWidget* parent) : KitWidget(parent), title_(title) {
  auto* inner = new QWidget;
  auto* row = new QHBoxLayout(inner);
  row->setContentsMargins(0, 6, 0, 6);
  row->addWidget(new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 0, inner), 1);
  pill_ = new ValuePill(inner);
  row->addWidget(pill_, 0, Qt::AlignVCenter);
  press_ = new Pressable(inner, {}, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(press_);
  themeChanged();
}

// The row opens nothing itself: expanded only tints the value, and what a tap does is up to onTap.
// The value goes both to the pill and to the accessible description, as the accessible name holds
// the title alone.
void TimeRow::set(const QString& value, bool expanded, std::function<void()> onTap) {
  value_ = value;
  expanded_ = expanded;
  onTap_ = std::move(onTap);
  pill_->set(value, expanded);
  press_->setOnTap(onTap_);
  setEnabled(bool(onTap_));
  KitAccess::mark(press_, KitAccess::Role::Button, title_);
  press_->setAccessibleDescription(value);
}

void TimeRow::themeChanged() {
  setMinimumHeight(int(ThemeX::m(this).of(52, 48)));
  KitWidget::themeChanged();
}

// ---------------------------------------------------------------- WarnDialog

WarnDialog::WarnDialog(const WarnSpec& spec, std::function<void(bool)> answer, QWidget* parent) : KitWidget(parent) {
  setObjectName(spec.name);
  // The warning is laid out in the window; where its texts need more
  // height than the window has, its route scrolls it.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(24, 28, 24, 16);
  auto* content = new QWidget(this);
  content->setMaximumWidth(440);
  // As high as its parts, centred in what is left.
  content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout;
  // The stretch of 100 against 1 and 1 gives the content nearly all the width until its maximum
  // stops it. At 350 wide the margins leave 302 and the content gets about 296; at 1000 they leave
  // 952, the content stops at 440 and about 256 stay on each side.
  row->addStretch(1);
  row->addWidget(content, 100);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(1);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new AppIcon(AppIcons::lock, 52, content, role(&AppColors::warn)), 0, Qt::AlignHCenter);
  column->addSpacing(22);
  auto* title = new KitLabel(spec.title, [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 0, content);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  column->addSpacing(14);
  auto* text = new KitLabel(spec.text, [](const QWidget* w) { return ThemeX::ty(w).firstTitle().withWeight(400); }, 0,
                            content);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  column->addSpacing(22);
  // A plain widget without a ground of its own: paintEvent() finds it by its object name and
  // paints the rounded card behind it. Under another name the card would be gone.
  auto* box = new QWidget(content);
  auto* boxColumn = new QVBoxLayout(box);
  boxColumn->setContentsMargins(18, 16, 18, 16);
  boxColumn->setSpacing(10);
  auto* boxed = new KitLabel(spec.boxed, [](const QWidget* w) { return ThemeX::ty(w).firstTitle(); }, 0, box);
  boxed->setObjectName(spec.boxedKey);
  boxColumn->addWidget(boxed);
  if (spec.footnote) {
    auto* foot = new KitLabel(*spec.footnote, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 0, box);
    foot->setObjectName(QStringLiteral("waarschuwing-instellingen"));
    boxColumn->addWidget(foot);
  }
  box->setObjectName(QStringLiteral("waarschuwing-kader"));
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  column->addWidget(box);
  column->addSpacing(32);
  // Both buttons hold their own copy of answer. The page does not close itself; closing is the
  // work of the function passed in.
  auto* cancel = new PrimaryButton(cancelWord(), [answer] { answer(false); }, PrimaryButton::Options{false, true, false},
                                   content);
  cancel->setObjectName(QStringLiteral("waarschuwing-annuleer"));
  column->addWidget(cancel);
  column->addSpacing(12);
  auto* yes = new PrimaryButton(turnOnWord(), [answer] { answer(true); }, PrimaryButton::Options{false, true, true},
                                content);
  yes->setObjectName(QStringLiteral("waarschuwing-aan"));
  column->addWidget(yes);
}

void WarnDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background fills the whole page first, then the card goes over it. Children paint after
  // their parent, so the box's texts end up on top of both.
  p.fillRect(rect(), ThemeX::c(this).background);
  if (auto* box = findChild<QWidget*>(QStringLiteral("waarschuwing-kader"))) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeX::c(this).surface);
    // The box lies inside the content widget, so its position has to be translated to this
    // widget's coordinates.
    const QRect at(box->mapTo(this, QPoint(0, 0)), box->size());
    p.drawRoundedRect(QRectF(at), 18, 18);
  }
}

// The two untranslated strings become object names: the first that of the page, the later one that
// of the boxed line.
WarnSpec appTapStrictSpec() {
  return {QStringLiteral("streng-vraag"),
          tr4("Uittikken alleen met je tikpunt", "Touch out only with your touchpoint",
              "Sortir uniquement avec votre balise", "Wieder antippen nur mit deinem Tipp-Punkt"),
          tr4("Je tikt in zonder tikpunt, maar je komt er alleen uit met je tikpunt of met de noodstop.",
              "You touch in without a touchpoint, but you can only get out with your touchpoint or the emergency "
              "stop.",
              "Vous badgez sans balise, mais vous ne sortez qu’avec votre balise ou l’arrêt d’urgence.",
              "Du tippst ohne Tipp-Punkt an, kommst aber nur mit deinem Tipp-Punkt oder dem Notstopp wieder raus."),
          tr4("De noodstop telt bij je tikpunten: de derde keer werkt dat tikpunt niet meer.",
              "The emergency stop counts against your touchpoints: the third time, that touchpoint stops working.",
              "L’arrêt d’urgence compte pour vos balises : la troisième fois, cette balise ne fonctionne plus.",
              "Der Notstopp zählt bei deinen Tipp-Punkten: Beim dritten Mal funktioniert dieser Tipp-Punkt nicht "
              "mehr."),
          QStringLiteral("streng-noodstop"),
          // The footnote points at a system setting a computer does not have.
          std::nullopt};
}

AppTapStrictDialog::AppTapStrictDialog(std::function<void(bool)> answer, QWidget* parent)
    : WarnDialog(appTapStrictSpec(), std::move(answer), parent) {}

namespace {

// Shows a warning page over the whole window: true only for "Zet aan".
Future<bool> showWarning(QWidget* context, std::function<QWidget*(QWidget*, std::function<void(bool)>)> make) {
  RootNavigator* navigator = RootNavigator::of(context);
  Route* route = nullptr;
  route = navigator->push(
      Route::Kind::Page,
      [make](QWidget* parent) {
        // The route is looked up at the tap, from the widget the page was made in; where none is
        // found the tap does nothing.
        return make(parent, [parent](bool yes) {
          if (Route* r = Route::of(parent)) r->pop(yes);
        });
      },
      true);
  return route->result().then([](const std::any& value) {
    // The pointer form of any_cast gives null instead of throwing when the result is empty or no
    // bool, so a page closed without an answer counts as a no.
    const bool* yes = std::any_cast<bool>(&value);
    return yes && *yes;
  });
}

}  // namespace

// True means only that the user agreed; locking until the time is up is left to the caller.
Future<bool> fixedConfirm(QWidget* context) {
  return showWarning(context, [](QWidget* parent, std::function<void(bool)> answer) {
    return new WarnDialog(
        WarnSpec{QStringLiteral("vast-vraag"),
                 tr4("Vast tot de tijd om is", "Locked until time is up", "Verrouillé jusqu’à la fin",
                     "Gesperrt, bis die Zeit um ist"),
                 tr4("Je kunt dan niet meer uittikken met je tikpunt tot de tijd voorbij is.",
                     "You can’t touch out with your touchpoint until the time is up.",
                     "Vous ne pouvez plus badger pour sortir avec votre balise avant la fin du temps.",
                     "Mit deinem Tipp-Punkt kommst du dann erst wieder raus, wenn die Zeit um ist."),
                 tr4("Eerder eruit kan alleen met de noodstop.",
                     "Getting out earlier only works with the emergency stop.",
                     "Pour sortir plus tôt, seul l’arrêt d’urgence fonctionne.",
                     "Früher raus geht nur mit dem Notstopp."),
                 QStringLiteral("vast-noodstop"), std::nullopt},
        std::move(answer), parent);
  });
}

Future<bool> appTapStrictConfirm(QWidget* context) {
  return showWarning(context, [](QWidget* parent, std::function<void(bool)> answer) {
    return new AppTapStrictDialog(std::move(answer), parent);
  });
}

Future<bool> appTapConfirm(QWidget* context) {
  QString text = tr4("Met Tik aan gaat het slot erop en met Uittikken gaat het er weer af, allebei in de app, zonder "
                     "tikpunt.",
                     "Touch in locks your apps and Touch out unlocks them, right in the app, no touchpoint needed.",
                     "« Badger » active le verrou et « Badger pour sortir » le retire, directement dans l’app, sans "
                     "balise.",
                     "„Antippen“ sperrt deine Apps und „Wieder antippen“ gibt sie frei, direkt in der App, ohne "
                     "Tipp-Punkt.");
  const auto* lock = StoreScope::find<LockBridge>(context);
  // The extra sentence is added only when the lock's state is known and says there is a point;
  // without a bridge or a state the shorter text stands.
  if (lock && lock->zuvezi() && lock->zuvezi()->hasPoint) {
    text += QLatin1Char(' ') +
            tr4("Tik je in met je tikpunt, dan kom je er alleen met je tikpunt (of de noodstop) weer uit.",
                "If you touch in with your touchpoint, you’ll still need it (or the emergency stop) to get out.",
                "Si vous badgez avec votre balise, il vous la faut toujours (ou l’arrêt d’urgence) pour sortir.",
                "Tippst du mit deinem Tipp-Punkt an, kommst du nur mit ihm (oder dem Notstopp) wieder raus.");
  }
  shell::DialogSpec spec;
  spec.name = QStringLiteral("intikken-vraag");
  spec.title = tr4("Zacht slot", "Soft lock", "Verrou souple", "Weiche Sperre");
  spec.text = text;
  // Each button carries its answer as a std::any holding a bool, the exact type the cast below
  // asks for; an int there would read as a no.
  spec.buttons = {{cancelWord(), QStringLiteral("zacht-annuleer"), &AppColors::textSecondary, std::any(false)},
                  {turnOnWord(), QStringLiteral("zacht-aan"), &AppColors::button, std::any(true)}};
  return shell::showDialog(context, spec).then([](const std::any& value) {
    const bool* yes = std::any_cast<bool>(&value);
    return yes && *yes;
  });
}

QWidget* heldPill(QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* pill = new QWidget(holder);
  auto* inside = new QHBoxLayout(pill);
  inside->setContentsMargins(0, 0, 0, 0);
  inside->setSpacing(6);
  inside->addWidget(new AppIcon(AppIcons::lock, 14, pill, role(&AppColors::warn)));
  inside->addWidget(new KitLabel(heldPillText(),
                                 [](const QWidget* w) { return ThemeX::ty(w).metaStrong().withColor(ThemeX::c(w).warn); },
                                 1, pill));
  row->addWidget(pill);
  // The stretch takes up the rest of the line, so the pill keeps its own width instead of being
  // pulled across the row.
  row->addStretch(1);
  holder->setObjectName(QStringLiteral("tikken-op-slot"));
  return holder;
}

QWidget* lockSectionHeader(const QString& text, QWidget* parent) {
  return new KitLabel(text, [](const QWidget* w) { return ThemeX::ty(w).section(); }, 1, parent);
}

}  // namespace vamsu::app
