/*
 * Shows a progress ring, asks the account whether the study is already claimed, and then replaces
 * the ring with a form to sign in or to create an account. check() sets claimed_, build() makes
 * the fields that fit it, and submit() tests the input and sends it to the Account. The fields
 * exist only after build(), so claimed_ also tells whether there is anything to submit. Failures
 * from the check and from sending both end in setError().
 */
#include "app/ui/screens/auth/AuthScreen.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/data/AppError.h"
#include "app/data/store/settings/StoreSettings.h"
#include "app/ui/base/StoreScope.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/ProgressRing.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

namespace {

// The account of the study's storage, as the store's settings keep where
// the study lives: the local study is claimed, with nothing to sign in to.
class StoreAccount : public AuthScreen::Account {
 public:
  // Holds a reference and no copy, so the settings must live longer than this account.
  explicit StoreAccount(StoreSettings& settings) : settings_(settings) {}
  Future<State> signupState() override {
    return Future<State>::ready(State{settings_.studyClaimed(), settings_.signupOpen()});
  }
  Future<Done> signIn(const QString& email, const QString& password) override {
    return settings_.signIn(email, password);
  }
  Future<Done> signUp(const QString& email, const QString& password) override {
    return settings_.signUp(email, password);
  }

 private:
  StoreSettings& settings_;
};

QLineEdit* field(const QString& hint, bool hidden, QWidget* parent) {
  auto* line = new QLineEdit(parent);
  line->setPlaceholderText(hint);
  line->setMinimumHeight(44);
  if (hidden) line->setEchoMode(QLineEdit::Password);
  AppTheme::styleControl(line);
  return line;
}

}  // namespace

AuthScreen::AuthScreen(QWidget* parent, std::shared_ptr<Account> account)
    : KitWidget(parent), account_(std::move(account)) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* scroll = new QScrollArea(this);
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the holder grow to the size of the view, which keeps the page centred when there is room
  // and scrollable when there is not.
  scroll->setWidgetResizable(true);
  outer->addWidget(scroll);
  auto* holder = new QWidget;
  auto* centre = new QVBoxLayout(holder);
  centre->setContentsMargins(28, 28, 28, 28);
  centre->setAlignment(Qt::AlignCenter);
  page_ = new KitWidget(holder);
  page_->setMaximumWidth(340);
  page_->setMinimumWidth(0);
  centre->addWidget(page_, 0, Qt::AlignCenter);
  scroll->setWidget(holder);
  auto* column = new QVBoxLayout(page_);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ProgressRing(KitX::timers(this), page_), 0, Qt::AlignCenter);
  // The question runs once the page stands in the app.
  QMetaObject::invokeMethod(this, [this] { check(); }, Qt::QueuedConnection);
}

// An account given to the constructor is kept. Without one, the store's settings are looked up
// here and not in the constructor, since the lookup starts from this widget's place in the app.
void AuthScreen::check() {
  if (!account_) account_ = std::make_shared<StoreAccount>(StoreScope::read<StoreSettings>(this));
  account_->signupState().listen(this, [this](const Account::State* state, std::exception_ptr failure) {
    // When the check fails there is no state, and the page falls back to signing in. The error is
    // set after build(), because the line that shows it does not exist before.
    claimed_ = state ? state->claimed : true;
    build();
    if (failure) setError(friendlyError(failure));
  });
}

void AuthScreen::build() {
  // Direct children are enough, as each takes its own children along. They are deleted later by
  // the event loop, and Qt then drops them from the layout, which is kept and filled again below.
  for (QWidget* child : page_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->deleteLater();
  auto* column = static_cast<QVBoxLayout*>(page_->layout());
  column->setSpacing(12);
  const bool signUp = signUpMode();
  auto* title = new KitLabel(QStringLiteral("TIRLU"), [](const QWidget* w) { return ThemeX::ty(w).pageTitle(); }, 1, page_);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  email_ = field(QStringLiteral("E-mail"), false, page_);
  email_->setObjectName(QStringLiteral("email"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
  column->addWidget(email_);
  password_ = field(QStringLiteral("Wachtwoord"), true, page_);
  password_->setObjectName(QStringLiteral("wachtwoord"));
  column->addWidget(password_);
  // Enter walks through the form: from e-mail to password, then to the repeat field if there is
  // one, and in the last field it submits.
  connect(email_, &QLineEdit::returnPressed, password_, [this] { password_->setFocus(); });
  // Stays null when signing in, so repeat_ may be read only in sign-up mode.
  repeat_ = nullptr;
  if (signUp) {
    repeat_ = field(QStringLiteral("Herhaal wachtwoord"), true, page_);
    repeat_->setObjectName(QStringLiteral("herhaal"));
    column->addWidget(repeat_);
    connect(password_, &QLineEdit::returnPressed, repeat_, [this] { repeat_->setFocus(); });
    connect(repeat_, &QLineEdit::returnPressed, this, [this] { submit(); });
  } else {
    connect(password_, &QLineEdit::returnPressed, this, [this] { submit(); });
  }
  button_ = new PrimaryButton(signUp ? QStringLiteral("Account aanmaken") : QStringLiteral("Inloggen"), [this] { submit(); },
                              page_);
  button_->setObjectName(QStringLiteral("verstuur"));
  column->addWidget(button_);
  errorLine_ = new KitLabel(QString(), [](const QWidget* w) { return ThemeX::ty(w).meta().withColor(ThemeX::c(w).bad); }, 0,
                            page_);
  errorLine_->setObjectName(QStringLiteral("fout"));
  errorLine_->setAlignment(Qt::AlignHCenter);
  errorLine_->setVisible(false);
  column->addWidget(errorLine_);
}

// The text is kept in error_ even before the form exists. An empty optional clears the line and
// hides it, so it leaves no gap.
void AuthScreen::setError(std::optional<QString> text) {
  error_ = std::move(text);
  if (!errorLine_) return;
  errorLine_->setText(error_.value_or(QString()));
  errorLine_->setVisible(error_.has_value());
}

void AuthScreen::submit() {
  // claimed_ is an optional, so this asks whether the check has answered and not what it answered.
  // Until then the fields below are still null.
  if (busy_ || !claimed_) return;
  // Spaces around the address are dropped, but the password is taken exactly as typed.
  const QString email = email_->text().trimmed();
  const QString password = password_->text();
  // A missing @ or an empty password ends the attempt without a message.
  if (!email.contains(QLatin1Char('@')) || password.isEmpty()) return;
  const bool signUp = signUpMode();
  if (signUp) {
    // Tested only for a new account, so an existing shorter password can still be used to sign in.
    // Seven characters are refused and eight pass; QString counts UTF-16 units, so one emoji may
    // count as two.
    if (password.size() < 8) return setError(QStringLiteral("Kies minstens 8 tekens."));
    if (password != repeat_->text()) return setError(QStringLiteral("De wachtwoorden zijn niet gelijk."));
  }
  // Set before the request starts, so a second Enter or tap is ignored while it runs.
  busy_ = true;
  button_->setEnabled(false);
  setError(std::nullopt);
  (signUp ? account_->signUp(email, password) : account_->signIn(email, password))
      .listen(this, [this](const Done*, std::exception_ptr failure) {
        // Success and failure both free the form again. Nothing here leaves the page after a
        // success.
        if (failure) setError(friendlyError(failure));
        busy_ = false;
        button_->setEnabled(true);
      });
}

}  // namespace vamsu::app
