#pragma once

#include <QString>
#include <QWidget>

#include <chrono>

#include "host/lock/MacText.h"
#include "platform/time/TimerSource.h"

namespace vamsu::host {

// The short notice that says what the lock kept away: a frameless card of
// 440 by 160 over every window, centred on the primary screen, that takes no
// focus, shows for 2.4 s and then fades out over 0.3 s.
class LockNotice final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 440, kHeight = 160, kRadius = 22;
  static constexpr std::chrono::milliseconds kShown{2400}, kFade{300};

  // `name` is an app's name or a locked site; empty gives the short title.
  LockNotice(const QString& name, TimerSource& timers);
  ~LockNotice() override;

  // "{name} staat op slot", or "Op slot" without a name, and the line under
  // it, in the executable's language or the one given.
  static QString titleFor(const QString& name, const QString& language = MacText::language());
  static QString line(const QString& language = MacText::language());

  QString title() const { return title_; }
  // Places the card in the middle of the available area and shows it without
  // taking the focus; the fade starts counting now.
  void present(const QRect& available);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fadeStep(int step);

  TimerSource& timers_;
  QString title_;
  TimerId timer_ = 0;
};

}  // namespace vamsu::host
