/*
 * Shows the pages of parental mode and carries each answer to the next step. `CodePage` gathers
 * four digits from its pad or the keyboard, then either has them repeated to make a new code or
 * has `ParentMode` check them. Its "forgot" paths prove the parent by a mailed or a written-down
 * code and end in a new code. The free functions chain these pages: `turnOn` runs intro, code,
 * address and lock settings in that order, and `askParentCode` reduces the pad to yes or no. Pages
 * answer by closing their route with a value, and the pad refuses input while it waits for one.
 */
#include "app/ui/parent/ParentScreens.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "app/core/Bound.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/parent/ParentMode.h"
#include "app/data/store/focus/FocusControl.h"
#include "app/data/store/focus/FocusLockCalls.h"
#include "app/data/store/lockbridge/LockBridge.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/AppIcon.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitAccess.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/parent/ParentDialogs.h"
#include "app/ui/sheets/SheetParts.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace pd = parentdialogs;

namespace {

// Given to `ParentMode` with the request for a recovery mail, read anew at each request.
QString lang() { return currentLocalizations().localeName(); }

// A close cross in the top-left corner.
Pressable* closeCross(QWidget* parent, std::function<void()> onTap) {
  auto* icon = new AppIcon(AppIcons::close, 24, nullptr, role(&AppColors::text));
  // The caller decides what closing means: the pad closes with nothing, the intro with false, and
  // both are read as a no.
  auto* press = new Pressable(icon, std::move(onTap), parent);
  press->setObjectName(QStringLiteral("ouder-sluit"));
  press->setToolTip(tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"));
  return press;
}

// An icon in a round badge.
class Badge : public KitWidget {
 public:
  // `shield` picks between two glyphs: the shield drawn here as a path, or the lock from the icon
  // set.
  Badge(bool shield, double size, QWidget* parent) : KitWidget(parent), shield_(shield), size_(size) {
    setFixedSize(int(size), int(size));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    p.setPen(Qt::NoPen);
    p.setBrush(c.track);
    p.drawEllipse(rect());
    // The glyph takes half the badge and is centred by the shift below: at size 64 it is 32 wide
    // and starts at 16, at size 72 it is 36 and starts at 18.
    const double s = size_ * 0.5;
    p.translate((size_ - s) / 2, (size_ - s) / 2);
    if (shield_) {
      // All points are fractions of `s`, so the shield grows with the badge. It runs from the top
      // middle over the right shoulder down to the point and back up the left side, mirrored:
      // control points at 0.75 on the right return as 0.25 on the left. Closing the path draws the
      // last edge, from the left shoulder to the top.
      QPainterPath path;
      path.moveTo(s / 2, 0);
      path.lineTo(s, s * 0.18);
      path.cubicTo(s, s * 0.65, s * 0.75, s * 0.88, s / 2, s);
      path.cubicTo(s * 0.25, s * 0.88, 0, s * 0.65, 0, s * 0.18);
      path.closeSubpath();
      p.setBrush(c.accent);
      p.drawPath(path);
    } else {
      IconPainter{AppIcons::lock, c.accent}.paint(p, s);
    }
  }

 private:
  bool shield_;
  double size_;
};

// The four dots of the pad, the first n filled.
class Dots : public KitWidget {
 public:
  // Four cells of 16 with three gaps of 18 make 118 wide, so one dot starts 34 after the other.
  explicit Dots(QWidget* parent) : KitWidget(parent) { setFixedSize(4 * 16 + 3 * 18, 16); }
  // Setting this doesn't repaint; `CodePage::refresh` calls `update` afterwards.
  int filled = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    for (int i = 0; i < 4; ++i) {
      // One pixel in from the cell on each side, which leaves room for the half of the 1.5 wide
      // outline that falls outside the circle. The last dot runs from 103 to 117, inside the width
      // of 118.
      const QRectF dot(i * 34 + 1, 1, 14, 14);
      p.setPen(QPen(c.text, 1.5));
      // The outline is the same for all four, and only the filling tells how far the entry is:
      // with `filled` at 2, dots 0 and 1 are solid.
      p.setBrush(i < filled ? c.text : Qt::transparent);
      p.drawEllipse(dot);
    }
  }
};

// Paints the face of one pad key, a digit on a disc or the erase sign without one. It handles no
// taps itself: the `Pressable` around it does.
class KeyFace : public KitWidget {
 public:
  KeyFace(QString text, QWidget* parent) : KitWidget(parent), text_(std::move(text)) { setFixedSize(72, 72); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppColors& c = ThemeX::c(this);
    if (text_ != QStringLiteral("⌫")) {
      p.setPen(Qt::NoPen);
      p.setBrush(c.track);
      p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }
    p.setPen(c.text);
    p.setFont(ThemeX::ty(this).firstTitle().font());
    p.drawText(rect(), Qt::AlignCenter, text_);
  }

 private:
  QString text_;
};

QString wrongCode() { return tr4("Verkeerde code", "Wrong code", "Code erroné", "Falscher Code"); }

// Gives the code only after it has been entered twice alike, because the pad in Create mode closes
// with a string in that case alone. Closing it in another way gives nothing, and callers then
// leave the present code as it is.
Future<std::optional<QString>> newCode(QWidget* context) {
  return pd::push(context, [](QWidget* parent) -> QWidget* { return new CodePage(CodePage::Mode::Create, parent); },
                  true, true)
      .then([](const std::any& value) -> std::optional<QString> {
        if (const QString* code = std::any_cast<QString>(&value)) return *code;
        return std::nullopt;
      });
}

}  // namespace

// ---- texts -------------------------------------------------------------------------

QString parentWaitText(std::chrono::microseconds left) {
  // Minutes begun: a wait of exactly one minute is "1 min", not 2.
  const qint64 n = std::max<qint64>(1, std::chrono::ceil<std::chrono::minutes>(left).count());
  // Ten seconds show as 1 and 61 seconds as 2. Zero or less is raised to 1, so the text never
  // speaks of 0 minutes.
  return pick(QStringLiteral("Probeer het over %1 min opnieuw"), QStringLiteral("Try again in %1 min"),
              QStringLiteral("Réessaie dans %1 min"), QStringLiteral("Versuche es in %1 Min. erneut"))
      .arg(n);
}

// Keeps the first letter and everything from the @ on. The dots are four for a name of any length,
// so they don't give the length away.
QString maskedAddress(const QString& address) {
  const qsizetype at = address.indexOf(QLatin1Char('@'));
  // Covers both a text without @, where the index is -1, and one that starts with it, where there
  // is no first letter to keep. Either is returned unchanged.
  if (at <= 0) return address;
  return address.left(1) + QString::fromUtf8("••••") + address.mid(at);
}

// Tests the shape alone: one @ with something before it, no spaces, and a domain of at least two
// parts joined by single dots. A domain like b.nl passes, while b and b..nl don't. Only a mailed
// code shows that the address can be reached.
bool emailShaped(const QString& address) {
  // Static, so the pattern is built on the first call and kept for later ones.
  static const QRegularExpression shape(QStringLiteral("^[^\\s@]+@[^\\s@.]+(\\.[^\\s@.]+)+$"));
  return shape.match(address).hasMatch();
}

// ---- the code pad ----------------------------------------------------------------------

CodePage::CodePage(Mode mode, QWidget* parent) : KitWidget(parent), mode_(mode) {
  // Builds the page from top to bottom; the title, dots and message line start empty and get their
  // content from `refresh` at the end.
  setObjectName(QStringLiteral("ouder-code"));
  // The page itself takes the keyboard focus, so that `keyPressEvent` receives digits typed on a
  // hardware keyboard.
  setFocusPolicy(Qt::StrongFocus);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 24);
  column->setSpacing(14);
  column->addWidget(closeCross(this, [this] { closeWith({}); }), 0, Qt::AlignLeft);
  column->addStretch(1);
  column->addWidget(new Badge(false, 64, this), 0, Qt::AlignHCenter);
  title_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 1, this);
  title_->setObjectName(QStringLiteral("ouder-titel"));
  title_->setAlignment(Qt::AlignHCenter);
  column->addWidget(title_);
  dots_ = new Dots(this);
  column->addWidget(dots_, 0, Qt::AlignHCenter);
  messageLine_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).bad); },
                              1, this);
  messageLine_->setObjectName(QStringLiteral("ouder-melding"));
  messageLine_->setAlignment(Qt::AlignHCenter);
  column->addWidget(messageLine_);

  auto* pad = new KitWidget(this);
  auto* grid = new QGridLayout(pad);
  grid->setSpacing(14);
  // The place in this string is the place in the grid, three to a row. The space at index 9 leaves
  // the bottom left cell open, and the 0 at index 10 lands in row 3, column 1, under the 8. The
  // erase key then takes the cell that index 11 would have.
  const QString order = QStringLiteral("123456789 0");
  for (int i = 0; i < order.size(); ++i) {
    const QChar c = order[i];
    if (c == QLatin1Char(' ')) continue;
    auto* key = new Pressable(new KeyFace(QString(c), nullptr), [this, c] { digit(c); }, pad);
    // `key` finds the digit keys by this name, so the two must change together.
    key->setObjectName(QStringLiteral("toets-") + c);
    KitAccess::mark(key, KitAccess::Role::Button, QString(c));
    keys_.push_back(key);
    grid->addWidget(key, i / 3, i % 3);
  }
  erase_ = new Pressable(new KeyFace(QStringLiteral("⌫"), nullptr), [this] { back(); }, pad);
  erase_->setObjectName(QStringLiteral("toets-wis"));
  // Marked with a word, since the sign painted on the key says little when it is read aloud.
  KitAccess::mark(erase_, KitAccess::Role::Button, tr4("Wis", "Delete", "Effacer", "Löschen"));
  grid->addWidget(erase_, 3, 2);
  column->addWidget(pad, 0, Qt::AlignHCenter);

  const ParentMode& m = model();
  // Offered only when there is a way back in: an address to mail to, or a rescue code. It is
  // decided once, as the page is built, and `forgot_` stays as it was when neither exists. In
  // Create mode there is no old code to forget.
  if (mode_ == Mode::Check && ((m.email() && !m.email()->isEmpty()) || m.hasRescue())) {
    forgot_ = textButton(tr4("Code vergeten?", "Forgot the code?", "Code oublié ?", "Code vergessen?"),
                         &AppColors::textSecondary, [this] { forgot(); }, this);
    forgot_->setObjectName(QStringLiteral("ouder-vergeten"));
    column->addWidget(forgot_, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  // Last, because it writes to the title, the dots and the message line made above.
  refresh();
}

ParentMode& CodePage::model() const { return StoreScope::read<ParentMode>(this); }

// Looks among the digit keys only. The erase key isn't in `keys_`, so its sign gives null, like
// any other character that isn't on the pad.
Pressable* CodePage::key(QChar digit) const {
  for (Pressable* k : keys_) {
    if (k->objectName() == QStringLiteral("toets-") + digit) return k;
  }
  return nullptr;
}

// In Create mode `first_` tells the two rounds apart: without it the user chooses, with it the
// user repeats. A mismatch resets it, which brings the first title back.
QString CodePage::title() const {
  if (mode_ == Mode::Check) return tr4("Voer de code in", "Enter the code", "Saisis le code", "Gib den Code ein");
  if (!first_) return tr4("Kies een code", "Choose a code", "Choisis un code", "Wähle einen Code");
  return tr4("Herhaal de code", "Repeat the code", "Répète le code", "Wiederhole den Code");
}

// Copies the state into the widgets. Nothing does this by itself, so each change to `digits_`,
// `first_` or `message_` has to be followed by a call.
void CodePage::refresh() {
  title_->setText(title());
  // The cast relies on the constructor, which puts a `Dots` in `dots_`.
  static_cast<Dots*>(dots_)->filled = int(digits_.size());
  dots_->update();
  messageLine_->setText(message_.value_or(QString()));
}

// Without a value the line is cleared.
void CodePage::setMessage(std::optional<QString> text) {
  message_ = std::move(text);
  refresh();
}

// A wait matters more to the user than why the last try failed, so it takes the message's place.
// Call it after the model has answered, so that a wait brought on by that very try is already
// seen.
QString CodePage::waitOr(const QString& text) const {
  if (const auto left = model().wait()) return parentWaitText(*left);
  return text;
}

void CodePage::showEvent(QShowEvent* event) {
  KitWidget::showEvent(event);
  // A timer of zero runs once control is back in the event loop, so the focus is set after the
  // work of showing the page. With `this` as its context the call is dropped when the page is
  // deleted first.
  QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void CodePage::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  // `isDigit` also accepts digits of other scripts. The bound of 128 keeps those out, so a code
  // typed on a keyboard holds the same characters as one tapped on the pad.
  if (text.size() == 1 && text[0].isDigit() && text[0].unicode() < 128) {
    digit(text[0]);
  } else if (event->key() == Qt::Key_Backspace) {
    back();
  } else if (event->key() == Qt::Key_Escape) {
    closeWith({});
  } else {
    // Other keys go to the base class, so the page doesn't swallow keys it has no use for.
    KitWidget::keyPressEvent(event);
  }
}

void CodePage::closeWith(std::any value) { pd::closeWith(this, std::move(value)); }

// The one way in for digits, from pad and keyboard alike. A fifth digit and any digit during the
// pause or a check are dropped, so `digits_` never grows past four. A new digit also takes away
// the message of the last try.
void CodePage::digit(QChar d) {
  if (busy_ || digits_.size() >= 4) return;
  digits_ += d;
  message_.reset();
  refresh();
  if (digits_.size() < 4) return;
  // Set before the timer starts, so the entry can't be changed or erased during the pause. The
  // pause is also what lets the fourth dot be seen: `fourth` may clear the digits straight away,
  // before the repaint that `refresh` asked for.
  busy_ = true;
  StoreScope::timers(this).start(std::chrono::milliseconds(kPauseMs), bound(this, [this] { fourth(); }));
}

// Shortens only the present entry. In the repeat round `first_` stays as it is, even when all
// digits are erased.
void CodePage::back() {
  if (busy_ || digits_.isEmpty()) return;
  digits_.chop(1);
  refresh();
}

// Runs once per full entry, after the pause. In Create mode, 1234 followed by 1234 closes with
// that string, while 1234 followed by 1243 drops both and starts again from the first round. In
// Check mode the model decides.
void CodePage::fourth() {
  const QString code = digits_;
  if (mode_ == Mode::Create) {
    if (!first_) {
      first_ = code;
      digits_.clear();
    } else if (*first_ == code) {
      // Returns with `busy_` still set, so the page takes no more digits while it closes.
      closeWith(code);
      return;
    } else {
      first_.reset();
      digits_.clear();
      message_ = tr4("De codes zijn niet gelijk", "The codes don’t match", "Les codes ne correspondent pas",
                     "Die Codes stimmen nicht überein");
    }
    busy_ = false;
    refresh();
    return;
  }
  // A null `right` counts as a wrong code: a check that fails doesn't open anything, and the pad
  // becomes usable again instead of staying busy.
  model().check(code).listen(this, [this](const bool* right, std::exception_ptr) {
    if (right && *right) {
      closeWith(true);
      return;
    }
    digits_.clear();
    // Asked only now, after the check, so that a wait caused by this wrong code is shown at once.
    message_ = waitOr(wrongCode());
    busy_ = false;
    refresh();
  });
}

// An address goes before a rescue code when both exist. Blocked while busy, so it can't open a
// dialog over a check that is still running.
void CodePage::forgot() {
  if (busy_) return;
  if (model().email() && !model().email()->isEmpty()) {
    forgotMail();
  } else {
    forgotRescue();
  }
}

// Both ways back end here, after the proof was accepted. It opens a second pad over this one to
// make a new code. Closing that pad without a code leaves the old one in force and this page open.
void CodePage::recovered() {
  newCode(this).then(this, [this](const std::optional<QString>& code) {
    if (!code) return Done{};
    // Closes with true only when the new code is stored, so the caller of `askParentCode` goes on
    // with the code already in place. For that caller this equals having entered the right code.
    model().setCode(*code).then(this, [this](const Done&) {
      closeWith(true);
      return Done{};
    });
    return Done{};
  });
}

// The Url kind brings a keyboard with letters and, in `askText`, the hint for capitals. Cancel
// leaves the pad as it was, without a message.
void CodePage::forgotRescue() {
  pd::askText(this, tr4("Voer de herstelcode in", "Enter the recovery code", "Saisis le code de récupération",
                        "Gib den Wiederherstellungscode ein"),
              QStringLiteral("ABCD 1234"), KeyboardKind::Url)
      .then(this, [this](const std::optional<QString>& text) {
        if (!text) return Done{};
        // The text goes to the model as it was entered, including a space typed after the hint's
        // example.
        model().checkRescue(*text).then(this, [this](bool right) {
          if (right) {
            recovered();
          } else {
            setMessage(waitOr(tr4("Verkeerde herstelcode", "Wrong recovery code", "Code de récupération erroné",
                                  "Falscher Wiederherstellungscode")));
          }
          return Done{};
        });
        return Done{};
      });
}

// Three steps: ask whether to mail, send, then ask for the code from the mail. Each begins only
// after the one before has succeeded, and cancelling returns to the pad.
void CodePage::forgotMail() {
  // Reads the address without a test, so this may only be called when there is one; `forgot` makes
  // sure of that.
  const QString address = maskedAddress(*model().email());
  pd::push(this, [address](QWidget* parent) -> QWidget* {
    pd::Box b = pd::box(parent, QStringLiteral("ouder-mailvraag"),
                        tr4("Herstelcode mailen", "Email a recovery code", "Envoyer un code de récupération",
                            "Wiederherstellungscode mailen"),
                        pick(QStringLiteral("TIRLU mailt een herstelcode naar %1."),
                             QStringLiteral("TIRLU will email a recovery code to %1."),
                             QStringLiteral("TIRLU enverra un code de récupération à %1."),
                             QStringLiteral("TIRLU schickt einen Wiederherstellungscode an %1."))
                            .arg(address));
    b.column->addWidget(pd::buttons(b.content, {{tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"),
                                                 QStringLiteral("ouder-annuleer"),
                                                 [c = b.content] { pd::closeWith(c); }},
                                                {tr4("Verstuur", "Send", "Envoyer", "Senden"),
                                                 QStringLiteral("ouder-verstuur"),
                                                 [c = b.content] { pd::closeWith(c, true); }}}));
    return b.content;
  }, true).then(this, [this](const std::any& value) {
    // Looks only at whether there is a bool: the send button closes with true, cancel with
    // nothing, and no button here gives false.
    if (!std::any_cast<bool>(&value)) return Done{};
    // Keeps digits, erasing and a second tap on "forgot" out while the mail is being sent.
    busy_ = true;
    model().sendMailCode(lang()).then(this, [this](const std::optional<QString>& failure) {
      // Released before the answer is looked at, so the pad works again after a failure as well.
      busy_ = false;
      if (failure) {
        setMessage(waitOr(*failure == ParentMode::failedTooOften()
                              ? tr4("Te vaak geprobeerd. Probeer het later opnieuw.", "Too many attempts. Try again later.",
                                    "Trop de tentatives. Réessaie plus tard.",
                                    "Zu viele Versuche. Versuche es später erneut.")
                              : tr4("Versturen lukte niet. Controleer je internet en probeer het opnieuw.",
                                    "Sending failed. Check your internet connection and try again.",
                                    "L’envoi a échoué. Vérifie ta connexion internet et réessaie.",
                                    "Senden fehlgeschlagen. Prüfe deine Internetverbindung und versuche es erneut.")));
        return Done{};
      }
      // Asked only after a successful send. A wrong code ends this dialog and shows its message on
      // the pad, and another try begins with "forgot" again, which sends a new mail.
      pd::askText(this, tr4("Vul de code uit de mail in", "Enter the code from the email",
                            "Saisis le code reçu par e-mail", "Gib den Code aus der E-Mail ein"),
                  QStringLiteral("123 456"), KeyboardKind::Number)
          .then(this, [this](const std::optional<QString>& text) {
            if (!text) return Done{};
            model().checkMailCode(*text).then(this, [this](bool right) {
              if (right) {
                recovered();
              } else {
                setMessage(waitOr(tr4("Verkeerde of verlopen code", "Wrong or expired code", "Code erroné ou expiré",
                                      "Falscher oder abgelaufener Code")));
              }
              return Done{};
            });
            return Done{};
          });
      return Done{};
    });
    return Done{};
  });
}

// ---- the intro page -----------------------------------------------------------------------

namespace {

// Lays out a heading, one row for each item and an optional text below. Both parts may be left
// out: the card on a forgotten code passes no items and only a text. `softIcons` gives the icons
// the softer text colour instead of the accent, as on the card of things that need the code.
QWidget* card(QWidget* parent, const QString& heading, const std::vector<std::pair<AppIcons, QString>>& items,
              bool softIcons, const QString& text = {}) {
  auto* box = new KitWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(8);
  column->addWidget(new KitLabel(heading, [](const QWidget* w) { return ThemeX::ty(w).rowTitle(); }, 3, box));
  for (const auto& [icon, line] : items) {
    auto* row = new KitWidget(box);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    // Aligned to the top, so the icon stays beside the first line when the text wraps. The label's
    // stretch of 1 gives it the rest of the width.
    h->addWidget(new AppIcon(icon, 18, row, role(softIcons ? &AppColors::textSoft : &AppColors::accent)), 0,
                 Qt::AlignTop);
    h->addWidget(new KitLabel(line, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 6, row), 1);
    column->addWidget(row);
  }
  if (!text.isEmpty()) {
    column->addWidget(new KitLabel(text, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 12, box));
  }
  return box;
}

// Explains the mode before it is turned on, and closes with true for the button or false for the
// cross. The cards depend on the state of the lock, so they are made again whenever `LockBridge`
// reports a change, while the title and button stay.
class IntroPage : public KitWidget {
 public:
  explicit IntroPage(QWidget* parent) : KitWidget(parent) {
    setObjectName(QStringLiteral("ouder-intro"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 24);
    outer->addWidget(closeCross(this, [this] { pd::closeWith(this, false); }), 0, Qt::AlignLeft);
    // The content keeps to a readable width in the middle.
    auto* inner = new KitWidget(this);
    inner->setMaximumWidth(520);
    auto* middle = new QHBoxLayout();
    middle->addStretch(1);
    // The stretch of 100 against 1 on either side gives the content nearly all the width until it
    // reaches its maximum of 520. What is left over then goes to both sides equally and keeps it
    // in the middle.
    middle->addWidget(inner, 100);
    middle->addStretch(1);
    outer->addLayout(middle);
    outer->addStretch(1);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(new Badge(true, 72, inner), 0, Qt::AlignHCenter);
    auto* title = new KitLabel(tr4("Oudermodus", "Parental mode", "Mode parental", "Elternmodus"),
                               [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 1, inner);
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    // A container of its own, so that `fill` can empty it without touching the title above or the
    // button below.
    cards_ = new KitWidget(inner);
    new QVBoxLayout(cards_);
    cards_->layout()->setContentsMargins(0, 0, 0, 0);
    cards_->layout()->setSpacing(12);
    column->addWidget(cards_);
    auto* on = new PrimaryButton(tr4("Zet aan", "Turn on", "Activer", "Einschalten"),
                                 [this] { pd::closeWith(this, true); }, PrimaryButton::Options{.fullWidth = true}, inner);
    on->setObjectName(QStringLiteral("ouder-aan"));
    column->addWidget(on);
    // The signal covers later changes only, so the first set of cards is made by the direct call
    // below.
    StoreScope::follow(this, {&LockBridge::lockChanged}, [this] { fill(); });
    fill();
  }

 private:
  void fill() {
    QLayout* layout = cards_->layout();
    // Taking an item out of a layout deletes neither the item nor its widget, so both are cleared
    // here. The widget goes by `deleteLater`, once control is back in the event loop. On an empty
    // layout `takeAt` gives null, which ends the loop and makes the first call harmless.
    while (QLayoutItem* item = layout->takeAt(0)) {
      if (item->widget()) item->widget()->deleteLater();
      delete item;
    }
    const auto state = StoreScope::read<LockBridge>(this).zuvezi();
    // A state not known yet counts as no NFC; when it arrives, the signal fills the cards again.
    const bool nfc = state && state->nfc;
    layout->addWidget(card(cards_, tr4("Je kind kan", "Your child can", "Ton enfant peut", "Dein Kind kann"),
                           {{AppIcons::check, tr4("In- en uittikken met het tikpunt", "Touch in and out with the touchpoint",
                                                  "Badger et sortir avec le point de contact",
                                                  "Mit dem Tipp-Punkt an- und abtippen")},
                            {AppIcons::check, tr4("Pauzes nemen en de timer zien", "Take breaks and see the timer",
                                                  "Faire des pauses et voir le minuteur",
                                                  "Pausen machen und den Timer sehen")},
                            {AppIcons::check, tr4("Het overzicht en de bomen bekijken", "View the overview and the trees",
                                                  "Voir l’aperçu et les arbres", "Die Übersicht und die Bäume ansehen")},
                            {AppIcons::check, tr4("De noodstop gebruiken", "Use the emergency stop",
                                                  "Utiliser l’arrêt d’urgence", "Den Notstopp benutzen")}},
                           false));
    std::vector<std::pair<AppIcons, QString>> mailed{
        {AppIcons::expand, tr4("De noodstop gebruikt", "Uses the emergency stop", "Utilise l’arrêt d’urgence",
                               "Den Notstopp benutzt")}};
    // Screen Time is left out of the list on a Mac, where this point of the promise isn't made.
    if (!ZuveziState::onMac()) {
      mailed.push_back({AppIcons::expand, tr4("Tijdens focus Schermtijd uitzet", "Turns off Screen Time during focus",
                                              "Désactive Temps d’écran pendant le focus",
                                              "Während des Fokus die Bildschirmzeit ausschaltet")});
    }
    layout->addWidget(card(cards_, tr4("Je krijgt een mail als je kind", "You get an email when your child",
                                       "Tu reçois un e-mail quand ton enfant", "Du bekommst eine E-Mail, wenn dein Kind"),
                           mailed, false));
    std::vector<std::pair<AppIcons, QString>> closed{
        {AppIcons::lock, tr4("Instellingen openen: apps, websites, routines en tikken",
                             "Open Settings: apps, websites, routines and touching",
                             "Ouvrir les réglages : apps, sites, routines et badgeage",
                             "Einstellungen öffnen: Apps, Websites, Routinen und Tippen")},
        {AppIcons::lock, tr4("Intikken zonder tikpunt", "Touch in without a touchpoint",
                             "Badger sans point de contact", "Ohne Tipp-Punkt antippen")}};
    // The same condition under which `turnOn` asks for the removal block, so the card promises it
    // only where it is requested. Change the two together.
    if (nfc) {
      closed.push_back({AppIcons::lock, tr4("TIRLU verwijderen tijdens focus", "Delete TIRLU during focus",
                                            "Supprimer TIRLU pendant le focus", "TIRLU während des Fokus löschen")});
    }
    layout->addWidget(card(cards_, tr4("Zonder code kan je kind niet", "Without the code, your child can’t",
                                       "Sans le code, ton enfant ne peut pas", "Ohne den Code kann dein Kind nicht"),
                           closed, true));
    layout->addWidget(card(cards_, tr4("Code vergeten?", "Forgot the code?", "Code oublié ?", "Code vergessen?"), {},
                           false,
                           tr4("Je geeft een mailadres op. Ben je de code kwijt, dan mailt TIRLU een herstelcode naar "
                               "dat adres. Het adres staat alleen op dit apparaat.",
                               "You give an email address. If you lose the code, TIRLU emails a recovery code to that "
                               "address. The address is stored only on this device.",
                               "Tu indiques une adresse e-mail. Si tu perds le code, TIRLU envoie un code de "
                               "récupération à cette adresse. L’adresse reste uniquement sur cet appareil.",
                               "Du gibst eine E-Mail-Adresse an. Hast du den Code vergessen, schickt TIRLU einen "
                               "Wiederherstellungscode an diese Adresse. Die Adresse bleibt nur auf diesem Gerät.")));
  }

  QWidget* cards_ = nullptr;
};

// Only the button's true is a yes: the cross gives false, and a page closed without a value is
// read as false too.
Future<bool> showIntro(QWidget* context) {
  return pd::push(context, [](QWidget* parent) -> QWidget* { return new IntroPage(parent); }, true, true)
      .then([](const std::any& value) {
        const bool* on = std::any_cast<bool>(&value);
        return on && *on;
      });
}

// Runs the whole set-up as a chain in which each step starts from the answer of the one before.
// Leaving the intro or the pad stops it with nothing stored. Once the code is stored there is no
// way back in the chain: giving up on the address doesn't undo the code but leads to a rescue code
// instead.
void turnOn(QWidget* context) {
  showIntro(context).then(context, [context](bool on) {
    if (!on) return Done{};
    newCode(context).then(context, [context](const std::optional<QString>& code) {
      if (!code) return Done{};
      ParentMode& model = StoreScope::read<ParentMode>(context);
      // The model is kept by reference across the dialogs that follow, so it must outlive them.
      model.setCode(*code).then(context, [context, &model](const Done&) {
        pd::askVerifiedEmail(context, std::nullopt).then(context, [context, &model](const std::optional<QString>& address) {
          // Shared between the callback that makes the rescue code and the last step, which run at
          // different times. It stays empty when an address was given, and that is how the last
          // step knows there is nothing to show.
          auto rescue = std::make_shared<std::optional<QString>>();
          // Brings both ways to one `Future<Done>`, so what follows is written once. With an
          // address only that is stored; without one a rescue code is made and put in `rescue`.
          Future<Done> stored = address ? model.setEmail(*address)
                                        : model.newRescue().then([rescue](const QString& code) {
                                            *rescue = code;
                                            return Done{};
                                          });
          stored.then(context, [context, rescue](const Done&) {
            LockBridge& lock = StoreScope::read<LockBridge>(context);
            FocusControl& focus = StoreScope::read<FocusControl>(context);
            const auto state = lock.zuvezi();
            // Switches off touching in without a touchpoint, which the intro lists as needing the
            // code. Skipped when the state is unknown, when it is off already, or while
            // `FocusControl` holds the tap settings.
            if (state && state->withoutPoint && !focus.tapSettingsHeld()) {
              Zuvezi::setAppTap(false).then(context, [&lock](const Zuvezi::State& answer) {
                // Puts the answer back in `LockBridge`, so the app goes on with the state after
                // the change and not the one read above.
                lock.setZuvezi(answer);
                return Done{};
              });
            }
            // Only with NFC, and not when the block is already there.
            if (state && state->nfc && !state->removalBlock) {
              StoreScope::read<FocusLockCalls>(context).setRemovalBlock(true);
            }
            // Neither request above is waited for, so a slow answer doesn't delay the one dialog
            // the parent has to see.
            if (*rescue) pd::showRescue(context, **rescue);
            return Done{};
          });
          return Done{};
        });
        return Done{};
      });
      return Done{};
    });
    return Done{};
  });
}

}  // namespace

// ---- entry points ----------------------------------------------------------------------------

Future<bool> askParentCode(QWidget* context) {
  // Without a code there is nothing to ask, and the answer is yes without a page. Callers can
  // therefore ask every time, whether parental mode is on or not.
  if (!StoreScope::read<ParentMode>(context).codeSet()) return Future<bool>::ready(true);
  return pd::push(context, [](QWidget* parent) -> QWidget* { return new CodePage(CodePage::Mode::Check, parent); },
                  true, true)
      .then([](const std::any& value) {
        // Closing the pad gives no value and counts as a no. True comes from the right code or
        // from a completed recovery.
        const bool* right = std::any_cast<bool>(&value);
        return right && *right;
      });
}

// Whether a code is set decides between setting up and changing: without one it starts `turnOn`,
// with one it offers the choices below.
void parentModeTapped(QWidget* context) {
  ParentMode& model = StoreScope::read<ParentMode>(context);
  if (!model.codeSet()) {
    turnOn(context);
    return;
  }
  pd::push(context, [](QWidget* parent) -> QWidget* {
    pd::Box b = pd::box(parent, QStringLiteral("ouder-keuze"),
                        tr4("Oudermodus", "Parental mode", "Mode parental", "Elternmodus"), QString());
    // Makes a handler for each button that closes with its number. The value is an int and must be
    // cast as one below. Cancel's 0 matches no branch, so it does the same as closing the dialog
    // without a choice.
    const auto answer = [c = b.content](int n) { return [c, n] { pd::closeWith(c, n); }; };
    // Asked for as a column, so none of the four is filled and the red of the third takes effect.
    b.column->addWidget(pd::buttons(
        b.content,
        {{tr4("Code wijzigen", "Change code", "Modifier le code", "Code ändern"), QStringLiteral("ouder-code-wijzigen"),
          answer(1)},
         {tr4("Mailadres wijzigen", "Change email address", "Modifier l’adresse e-mail", "E-Mail-Adresse ändern"),
          QStringLiteral("ouder-mail-wijzigen"), answer(2)},
         {tr4("Oudermodus uit", "Turn off parental mode", "Désactiver le mode parental", "Elternmodus ausschalten"),
          QStringLiteral("ouder-uit"), answer(3), true},
         {tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"), QStringLiteral("ouder-annuleer"), answer(0)}},
        true));
    return b.content;
  }, true).then(context, [context, &model](const std::any& value) {
    const int* choice = std::any_cast<int>(&value);
    if (!choice) return Done{};
    if (*choice == 3) {
      model.turnOff();
    } else if (*choice == 1) {
      newCode(context).then(context, [&model](const std::optional<QString>& code) {
        // Without a new code the old one stays, so leaving the pad halfway changes nothing.
        if (code) model.setCode(*code);
        return Done{};
      });
    } else if (*choice == 2) {
      // Starts with the present address in the field. The stored one is replaced only after the
      // new one has been confirmed by a mailed code; giving up keeps it.
      pd::askVerifiedEmail(context, model.email()).then(context, [&model](const std::optional<QString>& address) {
        if (address) model.setEmail(*address);
        return Done{};
      });
    }
    return Done{};
  });
}

// Opens a single screen by its name, outside the usual chain, and does nothing with the answer it
// gives. A name that matches none shows the intro. The screens work on the app's own `ParentMode`:
// the rescue branch really makes a new code, and the confirmation sends as it opens.
void showParentTrial(QWidget* context, const QString& name) {
  if (name == QStringLiteral("oudercode")) {
    pd::push(context, [](QWidget* parent) -> QWidget* { return new CodePage(CodePage::Mode::Check, parent); }, true,
             true);
  } else if (name == QStringLiteral("herstelcode")) {
    // A rescue code made as turning parent mode on without an address
    // makes one, shown as it is then.
    StoreScope::read<ParentMode>(context).newRescue().then(context, [context](const QString& code) {
      pd::showRescue(context, code);
      return Done{};
    });
  } else if (name == QStringLiteral("ouder-mail")) {
    pd::askVerifiedEmail(context, std::nullopt);
  } else if (name == QStringLiteral("ouder-bevestig")) {
    pd::confirmEmail(context, tr4("ouder@voorbeeld.nl", "parent@example.com", "parent@exemple.fr", "eltern@beispiel.de"));
  } else {
    showIntro(context);
  }
}

// ---- the locked panel -------------------------------------------------------------------------

ParentLocked::ParentLocked(QWidget* parent) : KitWidget(parent) {
  // Stands in place of content that is closed off: a lock, the reason, and a button to enter the
  // code.
  setObjectName(QStringLiteral("ouder-slot"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 32, 16, 24);
  column->setSpacing(12);
  column->addWidget(new Badge(false, 64, this), 0, Qt::AlignHCenter);
  auto* title = new KitLabel(tr4("Instellingen op slot", "Settings locked", "Réglages verrouillés",
                                 "Einstellungen gesperrt"),
                             [](const QWidget* w) { return ThemeX::ty(w).cardTitle(); }, 2, this);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  auto* text = new KitLabel(tr4("De oudermodus staat aan. Vraag je ouder om de code.",
                                "Parental mode is on. Ask your parent for the code.",
                                "Le mode parental est activé. Demande le code à ton parent.",
                                "Der Elternmodus ist an. Frag deine Eltern nach dem Code."),
                            [](const QWidget* w) { return ThemeX::ty(w).body().withColor(ThemeX::c(w).textSoft); }, 6,
                            this);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  // The answer isn't used here, so the panel neither hides nor changes itself after the right
  // code; whoever shows it has to react.
  auto* button = new PrimaryButton(tr4("Code invoeren", "Enter code", "Saisir le code", "Code eingeben"),
                                   [this] { askParentCode(this); }, PrimaryButton::Options{.fullWidth = false}, this);
  button->setObjectName(QStringLiteral("ouder-invoeren"));
  // Keeps the pressable part inside the button, not the button widget around it.
  enter_ = button->pressable();
  column->addWidget(button, 0, Qt::AlignHCenter);
  // Takes up the spare height, which holds the text and button at the top and puts the footer at
  // the bottom.
  column->addStretch(1);
  auto* footer = new KitLabel(tr4("Oudermodus · Ingesteld door je ouder", "Parental mode · Set by your parent",
                                  "Mode parental · Défini par ton parent", "Elternmodus · Von deinen Eltern eingestellt"),
                              [](const QWidget* w) { return ThemeX::ty(w).meta(); }, 2, this);
  footer->setAlignment(Qt::AlignHCenter);
  column->addWidget(footer);
}

}  // namespace vamsu::app
