#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;
class PrimaryButton;
class Pressable;

// What the set-up steps page is opened for.
struct StepsOptions {
  bool notificationsOnly = false;
  // Locks a running session that waited for the set-up, once, as soon as
  // the steps make that possible (after a touch that asked for set-up).
  bool lockWhenReady = false;
};

// Pushes the set-up steps as a whole-window page over `context`; done when
// the page has closed. The touch moment's `steps` enters here.
Future<Done> pushZuveziSteps(QWidget* context, StepsOptions options);

// The lock's set-up, one step at a time: the apps and websites to lock and
// the notifications. Closing it tells the lock core that the steps were
// seen.
class ZuveziSteps : public KitWidget {
  Q_OBJECT

 public:
  // A press counts only once a step has been shown this long.
  static constexpr std::chrono::milliseconds settle{700};
  static QString notifyTitle();

  ZuveziSteps(StepsOptions options, QWidget* parent = nullptr);

  // The shown step's title (for tests and the screen reader).
  QString stepTitle() const;
  int stepCount() const { return int(steps_.size()); }
  int shownStep() const { return shown_; }
  // Whether the system's back action may leave the page now, and that
  // action.
  bool backAllowed() const;
  void back();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Step {
    QString action;
    bool ask = false;
    bool done = false;
    int icon = 0;  // 0 hourglass, 1 padlock, 2 bell
    QStringList lines;
    bool need = false;
    std::function<Future<Done>()> run;
    QString title;
  };

  std::vector<Step> buildSteps() const;
  void fill();
  bool settled() const;
  bool last() const;
  bool unanswered() const;
  bool blocked() const;
  void next();
  void later();
  void run();
  Future<Done> did(std::optional<struct ZuveziState> state);
  Future<Done> lockWhenReady();
  void close();

  StepsOptions options_;
  int step_ = 0;
  bool jumpToLast_ = false;
  int shown_ = -1;
  std::int64_t shownAt_ = 0;
  bool closing_ = false;
  std::optional<QString> answer_;
  bool notifyWanted_ = false;
  bool answerLoaded_ = false;
  bool locked_ = false;
  bool advanceAfterRun_ = false;
  std::vector<Step> steps_;

  QWidget* dots_;
  Pressable* laterButton_;
  QWidget* picture_;
  QWidget* title_;
  QWidget* lines_;
  QWidget* donePill_;
  PrimaryButton* main_;
  Pressable* textButton_;
  KitLabel* textLabel_;
};

}  // namespace vamsu::app
