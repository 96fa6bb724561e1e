#pragma once

#include <QString>

#include <optional>

#include "app/data/focusmodel/Moment.h"
#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/FocusRingPainter.h"

namespace vamsu::app {

class FocusStore;
class FocusRing;
class KitLabel;
class PrimaryButton;

// The clock of the running focus block: a small ring with the phase's
// progress, the time left (or counted), the status line, and a stop
// button for this device's own session when a touch is not the only way
// to end it. Without a session it is an empty box of size zero. It keeps
// no state: each tick of the store it shows the session as it is, and only
// its own row changes.
class BlockClock : public KitWidget {
  Q_OBJECT

 public:
  // What the clock shows of a session at one moment.
  struct Face {
    FocusRingLook ring;
    QString clock;
    QString status;
    bool stop = false;

    bool operator==(const Face&) const = default;
  };

  explicit BlockClock(QWidget* parent = nullptr);

  // The face of the device's own running session, else of the one mirrored
  // from another device; none without either.
  static std::optional<Face> faceOf(const FocusStore& store, Moment now);

  FocusRing* ring() const { return ring_; }
  KitLabel* clock() const { return clock_; }
  KitLabel* status() const { return status_; }
  PrimaryButton* stopButton() const { return stop_; }
  // A session is shown.
  bool showing() const { return showing_; }

 protected:
  bool event(QEvent* event) override;

 private:
  void bind();
  void showFace(const std::optional<Face>& face);

  bool bound_ = false;
  bool showing_ = true;
  QWidget* row_;
  FocusRing* ring_;
  KitLabel* clock_;
  KitLabel* status_;
  PrimaryButton* stop_;
};

}  // namespace vamsu::app
