#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <cstdint>

#include "platform/time/Clock.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

// The change between light and dark, spread over 200 ms: laid over a
// widget, it shows the picture of the widget's old look and lets it fade,
// linearly, into the new look drawn below. It takes no input, and it
// disappears when the fade is over.
class LookFade : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDuration{200};
  static constexpr std::chrono::milliseconds kFrame{16};

  LookFade(QWidget* over, Clock& clock, TimerSource& timers);
  ~LookFade() override;

  // Starts a fade from `before`, the picture of the widget in the look it
  // had; a fade under way starts again from the picture given.
  void start(const QPixmap& before);

  bool running() const { return timer_ != 0; }
  // How much of the old look still shows: 1 at the start, 0 at the end.
  double opacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void frame();
  void finish();

  QPointer<QWidget> over_;
  Clock& clock_;
  TimerSource& timers_;
  QPixmap before_;
  std::int64_t startMicros_ = 0;
  double opacity_ = 0;
  TimerId timer_ = 0;
};

}  // namespace vamsu::app
