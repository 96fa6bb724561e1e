#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

class QScrollArea;

namespace vamsu::app {

class AppIcon;
class KitLabel;
class Pressable;

// A list row with a tick: the title, and at the right the note in the
// warning colour or, without one, the tick when ticked. Without an action
// it is disabled.
class CheckRow : public KitWidget {
  Q_OBJECT

 public:
  CheckRow(const QString& title, bool ticked, std::function<void()> onTap, std::optional<QString> note = {},
           QWidget* parent = nullptr);
  void set(bool ticked, std::function<void()> onTap, std::optional<QString> note);
  bool ticked() const { return ticked_; }
  bool hasAction() const { return bool(onTap_); }
  std::optional<QString> note() const;
  Pressable* pressable() const { return press_; }

 protected:
  void themeChanged() override;

 private:
  bool ticked_ = false;
  std::function<void()> onTap_;
  QString title_;
  Pressable* press_;
  KitLabel* note_;
  AppIcon* tick_;
};

// A row with a value in a pill at the right, in the button colour while
// what it opens is expanded.
class TimeRow : public KitWidget {
  Q_OBJECT

 public:
  TimeRow(const QString& title, QWidget* parent = nullptr);
  void set(const QString& value, bool expanded, std::function<void()> onTap);
  QString value() const { return value_; }
  bool expanded() const { return expanded_; }
  bool hasAction() const { return bool(onTap_); }
  Pressable* pressable() const { return press_; }

 protected:
  void themeChanged() override;

 private:
  class ValuePill;
  QString title_;
  QString value_;
  bool expanded_ = false;
  std::function<void()> onTap_;
  Pressable* press_;
  ValuePill* pill_;
};

// The page of a warning before a lock setting that cannot be undone at
// will: the padlock, the title, the text, the boxed line (and footnote),
// "Annuleer" and "Zet aan".
struct WarnSpec {
  QString name;  // the dialog's object name
  QString title;
  QString text;
  QString boxed;
  QString boxedKey;
  std::optional<QString> footnote;
};
class WarnDialog : public KitWidget {
  Q_OBJECT

 public:
  WarnDialog(const WarnSpec& spec, std::function<void(bool)> answer, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The strict mode's warning.
WarnSpec appTapStrictSpec();
class AppTapStrictDialog : public WarnDialog {
  Q_OBJECT

 public:
  AppTapStrictDialog(std::function<void(bool)> answer, QWidget* parent = nullptr);
};

// The three confirmations: true only for "Zet aan".
Future<bool> fixedConfirm(QWidget* context);
Future<bool> appTapStrictConfirm(QWidget* context);
Future<bool> appTapConfirm(QWidget* context);

// A pill that says the settings wait for touching out.
QWidget* heldPill(QWidget* parent);
// A small section header.
QWidget* lockSectionHeader(const QString& text, QWidget* parent);

}  // namespace vamsu::app
