#pragma once

#include <QString>

#include <optional>

#include "app/core/AppDevice.h"
#include "app/ui/kit/KitWidget.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FocusControl;
class FocusLengths;
class KitLabel;
class LockBridge;

// "TIRLU 1.2 (34) · <os>".
QString supportLine(const DeviceFacts& facts);
// The lines customer support asks for: the support line with the language,
// then, while the lock core is in use, the lock's state.
QString supportSummary(const DeviceFacts& facts, const FocusControl& store, const LockBridge& lock,
                       const FocusLengths& lengths);

// The small line under the settings naming the version, build and system;
// a press held for the platform's press-and-hold time copies the support
// summary. It takes no room until the executable has told the facts.
class SupportLine : public KitWidget {
  Q_OBJECT

 public:
  explicit SupportLine(QWidget* parent = nullptr);
  ~SupportLine() override;

  const std::optional<DeviceFacts>& facts() const { return facts_; }
  KitLabel* label() const { return label_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void showFacts();
  void copy();
  void cancelHold();

  std::optional<DeviceFacts> facts_;
  KitLabel* label_;
  TimerSource* timers_ = nullptr;
  TimerId hold_ = 0;
};

}  // namespace vamsu::app
