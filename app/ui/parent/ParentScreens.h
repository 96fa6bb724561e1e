#pragma once

#include <QString>

#include <any>
#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

class QKeyEvent;

namespace vamsu::app {

class KitLabel;
class ParentMode;
class Pressable;

// The four-digit pad of parent mode: to enter the code (`Check`, closes
// with true when it was right or a forgotten one was replaced) or to
// choose a new one, typed twice (`Create`, closes with the code). Digits
// come from its keys or the keyboard; Escape closes it with nothing.
class CodePage : public KitWidget {
  Q_OBJECT

 public:
  enum class Mode { Check, Create };
  static constexpr int kPauseMs = 140;

  CodePage(Mode mode, QWidget* parent);

  Mode mode() const { return mode_; }
  QString entered() const { return digits_; }
  QString title() const;
  std::optional<QString> message() const { return message_; }
  Pressable* key(QChar digit) const;
  Pressable* eraseKey() const { return erase_; }
  // "Code vergeten?", shown only when recovery is possible.
  QWidget* forgotButton() const { return forgot_; }
  KitLabel* titleLabel() const { return title_; }
  KitLabel* messageLabel() const { return messageLine_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void digit(QChar d);
  void back();
  void fourth();
  void forgot();
  void forgotRescue();
  void forgotMail();
  void recovered();
  void setMessage(std::optional<QString> text);
  QString waitOr(const QString& text) const;
  void refresh();
  void closeWith(std::any value);
  ParentMode& model() const;

  Mode mode_;
  QString digits_;
  std::optional<QString> first_;
  std::optional<QString> message_;
  bool busy_ = false;
  KitLabel* title_ = nullptr;
  QWidget* dots_ = nullptr;
  KitLabel* messageLine_ = nullptr;
  std::vector<Pressable*> keys_;
  Pressable* erase_ = nullptr;
  QWidget* forgot_ = nullptr;
};

// Shown by the settings instead of their rows while parent mode holds them.
class ParentLocked : public KitWidget {
  Q_OBJECT

 public:
  explicit ParentLocked(QWidget* parent = nullptr);
  Pressable* enterButton() const { return enter_; }

 private:
  Pressable* enter_;
};

// True at once without a parent code; else the pad's answer (closed: false).
Future<bool> askParentCode(QWidget* context);
// The settings row "Oudermodus": turning it on, or its choices.
void parentModeTapped(QWidget* context);
// Demonstration runs: the pad ("oudercode") or the intro page.
void showParentTrial(QWidget* context, const QString& name);

// "Probeer het over n min opnieuw", n the whole minutes left plus one.
QString parentWaitText(std::chrono::microseconds left);
// The address shown before a recovery code is mailed: "o••••@example.org".
QString maskedAddress(const QString& address);
// The shape an address must have.
bool emailShaped(const QString& address);

}  // namespace vamsu::app
