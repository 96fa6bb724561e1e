#pragma once

#include <QPointer>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// The light focus card: its rest face starts a session (length figure in a
// ring of dots, the time chip, the course, the start or touch-in button);
// its running face shows the clock in the progress ring, the course with
// its switch, the task and the actions that end or lock the session, for a
// session of this device or mirrored from another. The faces stay and take
// the store's values on each change and tick.
class FocusCard : public KitWidget {
  Q_OBJECT

 public:
  class Rest;
  class Running;

  explicit FocusCard(QWidget* parent);
  ~FocusCard() override;

  bool pillsOpen() const { return pillsOpen_; }
  Rest* rest() const;
  Running* running() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void fill();

  QPointer<Rest> rest_;
  QPointer<Running> running_;
  bool pillsOpen_ = false;
};

}  // namespace vamsu::app
