#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/data/lockmodel/ZuveziResults.h"
#include "app/data/lockmodel/ZuveziTap.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/TimerSource.h"

class QUrl;

namespace vamsu::app::touch {

class TouchParent;

// A pill that confirms only when held: the fill runs from the left at one
// full fill per `hold`, runs back in 220 ms when let go early, and calls
// `onDone` once when full. Accessible navigation confirms at once.
class HoldButton : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kBackMs = 220;
  HoldButton(const QString& label, std::function<void()> onDone, int holdMs = 3000, QWidget* parent = nullptr);
  ~HoldButton() override;

  double progress() const;
  bool done() const { return done_; }
  QString label() const { return label_; }
  // The accessibility action: confirms without holding.
  void confirmNow();

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void runTo(double target);
  void filled();
  void finish();

  QString label_;
  std::function<void()> onDone_;
  int holdMs_;
  bool done_ = false;
  // The fill, 0 to 1, on the injected clock.
  KitAnimation fill_;
};

// The confirmation of the emergency stop: what it costs (the strike dots and
// the consequence, or that the parent is mailed), "Annuleer", and the hold
// button. Pops with true when confirmed.
class EmergencyDialog : public KitWidget {
  Q_OBJECT

 public:
  EmergencyDialog(const EmergencyPreview& preview, bool parentMail, QWidget* parent = nullptr);
  // The point the stop is charged to: the known one, else the first.
  static std::optional<EmergencyPoint> pointOf(const EmergencyPreview& preview);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// The notice that switching the lock's access off during focus counted as
// an emergency stop.
class BypassDialog : public KitWidget {
  Q_OBJECT

 public:
  BypassDialog(const ZuveziTap& tap, bool parentMail, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// The row of strike dots: `filled` of them done, the one at `current`
// (1-based, 0 for none) in the warning colour.
class StrikeDots : public KitWidget {
  Q_OBJECT

 public:
  enum class Kind { emergency, bypass };
  StrikeDots(int limit, int turn, Kind kind, QWidget* parent = nullptr);
  int limit() const { return limit_; }
  int turn() const { return turn_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int limit_, turn_;
  Kind kind_;
};

// The mail link of the deactivation notice; tests replace it.
std::function<void(const QUrl&)>& deactivatedMailOpener();

// The stop question: true for "Stoppen", false for "Ik ga door" or when
// dismissed.
Future<bool> showStopQuestion(QWidget* context);
// The emergency stop from the view that holds its button: the made-up touch
// of its result, none when the flow ended before the stop.
Future<std::optional<ZuveziTap>> runEmergency(QWidget* context, TouchParent* parent, const QString& language);
// The bypass notice, then the deactivation notice when a touchpoint was
// lost; done when both are closed.
Future<Done> showBypass(QWidget* context, const ZuveziTap& tap, bool parentMail);
Future<Done> showDeactivated(QWidget* context, const QString& name);

}  // namespace vamsu::app::touch
