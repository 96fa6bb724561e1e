#pragma once

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class SetupStage;

// The one-time step that offers to link the AI assistant. Without a
// mailbox client, which this platform never has, "Koppel Claude" does
// nothing; "Later" closes the step.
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
