#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app/core/Future.h"
#include "platform/time/TimerSource.h"

class QPushButton;

namespace vamsu::app {

class ProgressRing;

// The page shown when the study cannot be read: the message and a button
// that tries again, disabled while it runs. Busy (the study is still on its
// way): a turning ring above the message and no button.
class LoadErrorView : public QWidget {
  Q_OBJECT

 public:
  using Retry = std::function<Future<Done>()>;

  // `parent` must already be inside the themed tree.
  LoadErrorView(QString message, Retry retry, bool busy, QWidget* parent,
                TimerSource& timers = TimerSource::system());

  // Shows another message or state; a running retry goes on.
  void setState(QString message, Retry retry, bool busy);

  const QString& message() const { return message_; }
  bool busy() const { return busy_; }
  bool retrying() const { return retrying_; }
  // The retry button; none while busy.
  QPushButton* button() const { return button_; }

  static QString retryText();

 private:
  void build();
  void runRetry();

  QString message_;
  Retry retry_;
  bool busy_;
  bool retrying_ = false;
  TimerSource& timers_;
  QWidget* content_ = nullptr;
  QPushButton* button_ = nullptr;
};

}  // namespace vamsu::app
