#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "platform/time/TimerSource.h"

class QPushButton;

namespace vamsu::app {

class ThemedLabel;

// A short message floating at the bottom of the app, with at most one
// action: a bar in the theme's `text` colour with rounded corners, its
// words and its action in the page's `background` colour. Its colours are
// read when it paints and when the look changes, so a bar that stays on
// screen through a switch of look takes the new one.
class SnackBar : public QFrame {
  Q_OBJECT

 public:
  static constexpr double kRadius = 12;

  struct Action {
    QString label;
    std::function<void()> run;
  };

  SnackBar(const QString& text, std::optional<Action> action, QWidget* parent);

  QString text() const { return text_; }
  // The words of the bar.
  ThemedLabel* label() const { return label_; }
  // The action's button; none without an action.
  QPushButton* actionButton() const { return button_; }

 signals:
  void actionTaken();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void styleAction();

  QString text_;
  ThemedLabel* label_ = nullptr;
  QPushButton* button_ = nullptr;
};

// Shows snack bars over a widget, one at a time, each for its own time;
// pressing a bar's action closes it.
class SnackBarHost : public QObject {
  Q_OBJECT

 public:
  SnackBarHost(QWidget* over, TimerSource& timers);
  ~SnackBarHost() override;

  SnackBar* show(const QString& text, std::chrono::milliseconds duration,
                 std::optional<SnackBar::Action> action = std::nullopt);
  // Removes every shown bar at once.
  void removeAll();

  // The bar on screen, or none.
  SnackBar* current() const { return bar_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();

  QPointer<QWidget> over_;
  TimerSource& timers_;
  QPointer<SnackBar> bar_;
  TimerId timer_ = 0;
};

}  // namespace vamsu::app
