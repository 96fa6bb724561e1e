#pragma once

#include <QString>

#include <memory>
#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

class QLineEdit;

namespace vamsu::app {

class KitLabel;
class PrimaryButton;

// The e-mail and password page that signs in to the study's storage or
// creates its account. The study here is local and counts as signed in,
// so the root never shows it.
class AuthScreen : public KitWidget {
  Q_OBJECT

 public:
  // What the page asks of the storage; the store's backend unless a test
  // gives its own.
  class Account {
   public:
    struct State {
      bool claimed = true;
      bool open = false;
    };
    virtual ~Account() = default;
    virtual Future<State> signupState() = 0;
    virtual Future<Done> signIn(const QString& email, const QString& password) = 0;
    virtual Future<Done> signUp(const QString& email, const QString& password) = 0;
  };

  explicit AuthScreen(QWidget* parent = nullptr, std::shared_ptr<Account> account = nullptr);

  // None while the check runs.
  std::optional<bool> claimed() const { return claimed_; }
  bool signUpMode() const { return claimed_ && !*claimed_; }
  bool busy() const { return busy_; }
  const std::optional<QString>& error() const { return error_; }
  QLineEdit* emailField() const { return email_; }
  QLineEdit* passwordField() const { return password_; }
  QLineEdit* repeatField() const { return repeat_; }
  PrimaryButton* submitButton() const { return button_; }

 private:
  void check();
  void build();
  void submit();
  void setError(std::optional<QString> text);

  std::shared_ptr<Account> account_;
  std::optional<bool> claimed_;
  bool busy_ = false;
  std::optional<QString> error_;
  QWidget* page_ = nullptr;
  QLineEdit* email_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* repeat_ = nullptr;
  PrimaryButton* button_ = nullptr;
  KitLabel* errorLine_ = nullptr;
};

}  // namespace vamsu::app
