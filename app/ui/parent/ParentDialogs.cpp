/*
 * Builds the dialogs' contents from shared pieces and turns the way each one closes into a typed
 * answer. A builder runs inside `push`, lays out a `Box`, and its buttons call `closeWith`; the
 * value travels as `std::any` through the route's result to a `then` that casts it back, where an
 * empty value means no answer. The address flow chains two such dialogs, the form and the mailed
 * code, and goes round again when another address is wanted. Handlers hold the content widget and
 * look the route up only when they close it.
 */
#include "app/ui/parent/ParentDialogs.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "app/data/store/parent/ParentMode.h"
#include "app/l10n/AppLocalizations.h"
#include "app/ui/base/RootNavigator.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/DialogButtons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Pressable.h"
#include "app/ui/parent/ParentScreens.h"
#include "app/ui/sheets/SheetParts.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app::parentdialogs {
namespace {

// Handed to the navigator with every dialog; a page gets `Route::kSheetWidest` instead.
constexpr int kWidest = 420;

// Goes along with the request for a mailed code; read at each call, so a send after a change of
// language uses the new one.
QString lang() { return currentLocalizations().localeName(); }

QString tooOften() {
  return tr4("Te vaak geprobeerd. Probeer het later opnieuw.", "Too many attempts. Try again later.",
             "Trop de tentatives. Réessaie plus tard.", "Zu viele Versuche. Versuche es später erneut.");
}
QString sendFailed() {
  return tr4("Versturen lukte niet. Controleer je internet en probeer het opnieuw.",
             "Sending failed. Check your internet connection and try again.",
             "L’envoi a échoué. Vérifie ta connexion internet et réessaie.",
             "Senden fehlgeschlagen. Prüfe deine Internetverbindung und versuche es erneut.");
}
QString wrongOrExpired() {
  return tr4("Verkeerde of verlopen code", "Wrong or expired code", "Code erroné ou expiré",
             "Falscher oder abgelaufener Code");
}
QString cancelText() { return tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"); }

// Works on a copy of the font and sets it back, since a widget's own font can't be changed in
// place. Absolute spacing adds two pixels after each letter, whatever the font's size, which keeps
// the characters of a code apart.
void spaced(QLineEdit* field) {
  QFont font = field->font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  field->setFont(font);
}

}  // namespace

// The order in which callers add to `column` is the order on screen, below the title and text made
// here. With an empty `text` no label is made at all, so the column doesn't spend its spacing on a
// blank row. `column` is the layout of `content` and goes with it; the `Box` itself owns nothing.
Box box(QWidget* parent, const QString& name, const QString& title, const QString& text) {
  auto* content = new KitWidget(parent);
  content->setObjectName(name);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 24, 24, 20);
  column->setSpacing(12);
  auto* heading = new KitLabel(title, [](const QWidget* w) { return ThemeX::ty(w).cardTitle(); }, 3, content);
  heading->setObjectName(QStringLiteral("dialoogTitel"));
  column->addWidget(heading);
  if (!text.isEmpty()) {
    auto* body = new KitLabel(text, [](const QWidget* w) { return ThemeX::ty(w).body(); }, 12, content);
    body->setObjectName(QStringLiteral("dialoogTekst"));
    column->addWidget(body);
  }
  return {content, column};
}

// Makes either a row or a column from the same list. In a row the last entry becomes the filled
// button, so callers put the dialog's own action last, and `red` on that entry has no effect. In a
// column each entry is a text button and `red` counts for all of them. The `key` becomes the
// object name, by which `ConfirmDialog` finds its buttons again.
QWidget* buttons(QWidget* parent, const std::vector<Button>& list, bool column) {
  const auto make = [](const Button& b, bool primary, QWidget* row) -> QWidget* {
    QWidget* button = primary ? new PrimaryButton(b.label, b.onTap, PrimaryButton::Options{.fullWidth = false}, row)
                              : textButton(b.label, b.red ? &AppColors::bad : &AppColors::textSecondary, b.onTap, row);
    button->setObjectName(b.key);
    return button;
  };
  if (column) {
    auto* row = new KitWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(4);
    for (const Button& b : list) {
      QWidget* button = make(b, false, row);
      // A label too long for the dialog takes a second line, as a row title
      // does, rather than be set smaller than the dialog's other buttons.
      if (auto* label = button->findChild<KitLabel*>()) label->setRowLines();
      layout->addWidget(button, 0, Qt::AlignLeft);
    }
    return row;
  }
  // The last one is the dialog's own action; where they do not fit side by
  // side they stand one above the other, each whole.
  auto* row = new DialogButtons(QMargins(0, 8, 0, 0), 16, parent);
  // With two entries, i = 0 gives 1 == 2 and a text button, i = 1 gives 2 == 2 and the filled one.
  // A single entry is filled at once.
  for (std::size_t i = 0; i < list.size(); ++i) row->add(make(list[i], i + 1 == list.size(), row));
  return row;
}

// Starts out empty and belongs in the column from the beginning; the caller keeps the pointer and
// sets the text when a check fails.
KitLabel* errorLine(QWidget* parent) {
  auto* line = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).bad); },
                            3, parent);
  line->setObjectName(QStringLiteral("dialoogFout"));
  return line;
}

// Returns as soon as the route is pushed; the value comes later, when something inside calls
// `closeWith`. `build` gets the parent from the navigator and must put its widget under it,
// because `closeWith` finds the route from a widget inside.
Future<std::any> push(QWidget* context, const std::function<QWidget*(QWidget*)>& build, bool dismissible, bool page) {
  Route* route = RootNavigator::of(context)->push(page ? Route::Kind::Page : Route::Kind::Dialog, build, dismissible,
                                                  page ? Route::kSheetWidest : kWidest);
  return route->result();
}

// Does nothing when the widget is in no route. Called without a value it passes an empty
// `std::any`, on which every cast in these files gives null: that is how cancel becomes "no
// answer".
void closeWith(QWidget* inside, std::any value) {
  if (Route* route = Route::of(inside)) route->pop(std::move(value));
}

// The button and Enter share `done`, so both close with the same text. What `fieldText` gives is
// passed on without a check here: an empty text is still an answer, unlike cancel, and the caller
// has to judge it.
Future<std::optional<QString>> askText(QWidget* context, const QString& title, const QString& hint, KeyboardKind kind) {
  return push(context, [=](QWidget* parent) -> QWidget* {
           Box b = box(parent, QStringLiteral("ouder-tekst"), title, QString());
           // The field needs `done` as its submit handler and `done` needs the field, so neither
           // can be complete first. The shared pointer breaks the circle: `done` copies it while
           // it still holds null, and it is filled just below, before anyone can submit.
           auto field = std::make_shared<QWidget*>(nullptr);
           // Copies the content pointer, because `b` is a local of the builder and is gone by the
           // time a button is tapped.
           auto done = [content = b.content, field] { closeWith(content, fieldText(*field)); };
           *field = sheetText(hint, QString(), {.autofocus = true, .onSubmit = done, .type = kind}, b.content);
           (*field)->setObjectName(QStringLiteral("ouder-tekstveld"));
           // `sheetText` returns a plain widget; when it isn't a line edit, the spacing and hints
           // are skipped and the field still works.
           if (auto* line = qobject_cast<QLineEdit*>(*field)) {
             spaced(line);
             // Concerns every kind but numbers, such as the rescue code, which is asked for with
             // the Url kind. It replaces the hints the field had. It only steers an input method:
             // a hardware keyboard can still enter small letters.
             if (kind != KeyboardKind::Number) line->setInputMethodHints(Qt::ImhUppercaseOnly);
           }
           b.column->addWidget(*field);
           b.column->addWidget(buttons(b.content, {{cancelText(), QStringLiteral("ouder-annuleer"),
                                                    [content = b.content] { closeWith(content); }},
                                                   {tr4("Klaar", "Done", "Terminé", "Fertig"),
                                                    QStringLiteral("ouder-klaar"), done}}));
           return b.content;
         }, true)
      .then([](const std::any& value) -> std::optional<QString> {
        // The pointer form of `any_cast` gives null for an empty or differently typed value, where
        // the other form would throw.
        if (const QString* text = std::any_cast<QString>(&value)) return *text;
        return std::nullopt;
      });
}

namespace {

// The address, or nothing.
Future<std::optional<QString>> askEmail(QWidget* context, std::optional<QString> present) {
  // Closes with an address only once it has the right shape; until then the dialog stays open with
  // the error under the field. Whether the address can be reached isn't decided here but by the
  // code `ConfirmDialog` mails to it. `present` fills the field in beforehand, empty when there is
  // none.
  return push(context, [present](QWidget* parent) -> QWidget* {
           Box b = box(parent, QStringLiteral("ouder-mailadres"),
                       tr4("Mailadres van de ouder", "Parent’s email address", "Adresse e-mail du parent",
                           "E-Mail-Adresse der Eltern"),
                       tr4("Gebruikt je kind de noodstop, dan krijg je een mail op dit adres. Ben je de code kwijt, "
                           "dan mailt TIRLU er een herstelcode naartoe. Het adres staat alleen op dit apparaat.",
                           "If your child uses the emergency stop, you get an email at this address. If you lose the "
                           "code, TIRLU emails a recovery code to it. The address is stored only on this device.",
                           "Si ton enfant utilise l’arrêt d’urgence, tu reçois un e-mail à cette adresse. Si tu perds "
                           "le code, TIRLU y envoie un code de récupération. L’adresse reste uniquement sur cet "
                           "appareil.",
                           "Nutzt dein Kind den Notstopp, bekommst du eine E-Mail an diese Adresse. Hast du den Code "
                           "vergessen, schickt TIRLU einen Wiederherstellungscode dorthin. Die Adresse bleibt nur auf "
                           "diesem Gerät."));
           // As in `askText`, the handler exists before the field and reaches it through this
           // pointer.
           auto field = std::make_shared<QWidget*>(nullptr);
           KitLabel* error = errorLine(b.content);
           auto next = [content = b.content, field, error] {
             // Trimmed before the test because `emailShaped` refuses any space: one left behind by
             // a keyboard's word completion would otherwise fail a good address. The trimmed text
             // is also what is returned.
             const QString address = fieldText(*field).trimmed();
             if (emailShaped(address)) {
               closeWith(content, address);
             } else {
               error->setText(tr4("Dat is geen geldig mailadres", "That’s not a valid email address",
                                  "Ce n’est pas une adresse e-mail valide", "Das ist keine gültige E-Mail-Adresse"));
             }
           };
           *field = sheetText(tr4("ouder@voorbeeld.nl", "parent@example.com", "parent@exemple.fr", "eltern@beispiel.de"),
                              present.value_or(QString()),
                              {.autofocus = true, .onSubmit = next, .type = KeyboardKind::Email}, b.content);
           (*field)->setObjectName(QStringLiteral("ouder-mail"));
           b.column->addWidget(*field);
           b.column->addWidget(error);
           b.column->addWidget(buttons(b.content, {{cancelText(), QStringLiteral("ouder-annuleer"),
                                                    [content = b.content] { closeWith(content); }},
                                                   {tr4("Volgende", "Next", "Suivant", "Weiter"),
                                                    QStringLiteral("ouder-volgende"), next}}));
           return b.content;
         }, false)
      .then([](const std::any& value) -> std::optional<QString> {
        if (const QString* text = std::any_cast<QString>(&value)) return *text;
        return std::nullopt;
      });
}

// Sends a code to the address as it opens: true (confirmed), false (another
// address) or nothing.
class ConfirmDialog : public KitWidget {
 public:
  // Unlike the other dialogs this one is a class, since sending and checking share state between
  // taps. The box becomes a child of the dialog and fills it without margins, so handlers can
  // close through `this`.
  ConfirmDialog(const QString& address, QWidget* parent) : KitWidget(parent), address_(address) {
    Box b = box(this, QStringLiteral("ouder-bevestiging"),
                tr4("Bevestig je mailadres", "Confirm your email", "Confirme ton adresse e-mail",
                    "Bestätige deine E-Mail-Adresse"),
                pick(QStringLiteral("TIRLU stuurde een code van 6 cijfers naar %1. Vul hem hier in."),
                     QStringLiteral("TIRLU sent a 6-digit code to %1. Enter it here."),
                     QStringLiteral("TIRLU a envoyé un code à 6 chiffres à %1. Saisis-le ici."),
                     QStringLiteral("TIRLU hat einen 6-stelligen Code an %1 geschickt. Gib ihn hier ein."))
                    .arg(address));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(b.content);
    field_ = sheetText(QStringLiteral("123 456"), QString(),
                       {.autofocus = true, .onSubmit = [this] { check(); }, .type = KeyboardKind::Number}, b.content);
    field_->setObjectName(QStringLiteral("ouder-bevestig"));
    if (auto* line = qobject_cast<QLineEdit*>(field_)) spaced(line);
    b.column->addWidget(field_);
    error_ = errorLine(b.content);
    b.column->addWidget(error_);
    // Closing with false asks for another address, while cancel below closes with nothing;
    // `askVerifiedStep` goes round again on the first and stops on the second.
    again_ = buttons(b.content, {{tr4("Opnieuw sturen", "Send again", "Renvoyer", "Erneut senden"),
                                  QStringLiteral("ouder-opnieuw"), [this] { send(); }},
                                 {tr4("Ander adres", "Other address", "Autre adresse", "Andere Adresse"),
                                  QStringLiteral("ouder-ander"), [this] { closeWith(this, false); }}},
                         true);
    b.column->addWidget(again_);
    confirm_ = buttons(b.content, {{cancelText(), QStringLiteral("ouder-annuleer"), [this] { closeWith(this); }},
                                   {tr4("Bevestig", "Confirm", "Confirmer", "Bestätigen"),
                                    QStringLiteral("ouder-bevestig-knop"), [this] { check(); }}});
    b.column->addWidget(confirm_);
    // Has to come last: `send` goes through `setBusy`, which uses the field and both groups of
    // buttons, and it clears the error line.
    send();
  }

 private:
  // Switches off the field, the resend button and the confirm button. Cancel and "other address"
  // stay usable, so a slow send never holds the user in the dialog. The two `findChild` calls
  // aren't checked for null, so these names must stay equal to the keys given in the constructor.
  void setBusy(bool busy) {
    busy_ = busy;
    field_->setEnabled(!busy);
    again_->findChild<QWidget*>(QStringLiteral("ouder-opnieuw"))->setEnabled(!busy);
    confirm_->findChild<QWidget*>(QStringLiteral("ouder-bevestig-knop"))->setEnabled(!busy);
  }
  // Sets busy before the request goes out, so a second tap can't start a second mail. The old
  // error goes at the same time, so that what stands there afterwards belongs to this attempt.
  void send() {
    if (busy_) return;
    setBusy(true);
    error_->setText(QString());
    StoreScope::read<ParentMode>(this)
        .sendConfirmCode(address_, lang())
        .then(this, [this](const std::optional<QString>& failure) {
          setBusy(false);
          // No value means the mail was sent. One reason gets a text of its own; every other
          // failure reads as a problem with sending.
          if (failure) error_->setText(*failure == ParentMode::failedTooOften() ? tooOften() : sendFailed());
          return Done{};
        });
  }
  void check() {
    if (busy_) return;
    // Answers at once, without a future, so the dialog needn't become busy. A wrong code leaves it
    // open with the text still in the field, ready for another try or a new send.
    if (StoreScope::read<ParentMode>(this).confirmCode(address_, fieldText(field_))) {
      closeWith(this, true);
    } else {
      error_->setText(wrongOrExpired());
    }
  }

  QString address_;
  QWidget* field_ = nullptr;
  KitLabel* error_ = nullptr;
  // These two hold the containers that `buttons` returns, not the buttons themselves.
  QWidget* again_ = nullptr;
  QWidget* confirm_ = nullptr;
  // True from the start of a send until its answer; `send` and `check` return at once meanwhile,
  // also when Enter calls them.
  bool busy_ = false;
};

// One round of form and confirmation. `out` is handed on by copy and must refer to the same future
// that `askVerifiedEmail` returned. Each answer either completes it or passes it to a new round,
// so it is completed once: cancel in either dialog gives nothing, a confirmed code gives the
// address, and "other address" opens the form again filled with the one just tried.
void askVerifiedStep(QWidget* context, std::optional<QString> present, Future<std::optional<QString>> out) {
  askEmail(context, present).then(context, [context, out](const std::optional<QString>& address) {
    if (!address) {
      out.complete(std::nullopt);
      return Done{};
    }
    // `a` is a copy of the address, as `address` only refers to the callback's argument and the
    // second dialog answers long after this callback has returned.
    confirmEmail(context, *address).then(context, [context, out, a = *address](const std::optional<bool>& confirmed) {
      if (!confirmed) {
        out.complete(std::nullopt);
      } else if (*confirmed) {
        out.complete(a);
      } else {
        askVerifiedStep(context, a, out);
      }
      return Done{};
    });
    return Done{};
  });
}

}  // namespace

// Keeps three outcomes apart: a bool is passed on as it is, and a dialog closed without one
// becomes nothing. Treating nothing as false would reopen the form after a cancel.
Future<std::optional<bool>> confirmEmail(QWidget* context, const QString& address) {
  return push(context, [address](QWidget* parent) -> QWidget* { return new ConfirmDialog(address, parent); }, false)
      .then([](const std::any& value) -> std::optional<bool> {
        if (const bool* confirmed = std::any_cast<bool>(&value)) return *confirmed;
        return std::nullopt;
      });
}

// Returns the future before the first dialog is answered; the rounds complete it later through
// their copy.
Future<std::optional<QString>> askVerifiedEmail(QWidget* context, std::optional<QString> present) {
  Future<std::optional<QString>> out;
  askVerifiedStep(context, std::move(present), out);
  return out;
}

Future<Done> showRescue(QWidget* context, const QString& code) {
  // Pushed as not dismissible, since the code isn't shown a second time; the button is the way out
  // built here.
  return push(context, [code](QWidget* parent) -> QWidget* {
           Box b = box(parent, QStringLiteral("ouder-herstelcode"),
                       tr4("Je herstelcode", "Your recovery code", "Ton code de récupération",
                           "Dein Wiederherstellungscode"),
                       QString());
           // Split for reading only: ABCD1234 is shown as ABCD 1234, the form that the hint in
           // `CodePage::forgotRescue` has too. The code itself isn't changed.
           auto* shown = new KitLabel(code.left(4) + QLatin1Char(' ') + code.mid(4), [](const QWidget* w) {
             TextStyle s = ThemeX::ty(w).hero().withTabular();
             s.size = 32;
             s.letterSpacing = 3;
             return s;
           }, 1, b.content);
           shown->setObjectName(QStringLiteral("herstelcode"));
           shown->setAlignment(Qt::AlignHCenter);
           b.column->addWidget(shown);
           b.column->addWidget(new KitLabel(
               tr4("Vergeet je de code, dan zet je hiermee een nieuwe. Schrijf hem op of maak er een foto van met je "
                   "eigen telefoon: hij staat nergens anders en komt niet meer terug.",
                   "If you forget the code, this sets a new one. Write it down or take a photo with your own phone: "
                   "it isn’t stored anywhere else and won’t be shown again.",
                   "Si tu oublies le code, celui-ci permet d’en définir un nouveau. Note-le ou prends-le en photo "
                   "avec ton propre téléphone : il n’est enregistré nulle part ailleurs et ne sera plus affiché.",
                   "Vergisst du den Code, setzt du hiermit einen neuen. Schreib ihn auf oder fotografiere ihn mit "
                   "deinem eigenen Handy: Er ist nirgends sonst gespeichert und wird nicht mehr angezeigt."),
               [](const QWidget* w) { return ThemeX::ty(w).body(); }, 12, b.content));
           b.column->addWidget(buttons(b.content, {{tr4("Klaar", "Done", "Terminé", "Fertig"),
                                                    QStringLiteral("ouder-klaar"),
                                                    [content = b.content] { closeWith(content); }}}));
           return b.content;
         }, false)
      .then([](const std::any&) { return Done{}; });
}

}  // namespace vamsu::app::parentdialogs
