#pragma once

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class SetupStage;

// The one-time step that offers to link the AI assistant. "Koppel Claude"
// opens the link sheet when the store has a mailbox client (this platform
// never gives it one, so there it does nothing); "Later" closes the step.
class AiLinkStep : public KitWidget {
  Q_OBJECT

 public:
  explicit AiLinkStep(QWidget* parent = nullptr);
  SetupStage* stage() const { return stage_; }

 private:
  void link();

  SetupStage* stage_;
};

}  // namespace vamsu::app
