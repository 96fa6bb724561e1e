#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/ui/focusparts/FocusGeometry.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class FocusPill;

// The time picker laid over a card: a wheel of five rows sized by the room
// above the button row, and the cancel and done pills where the main button
// would be. The card frame hands it its layout.
class FocusCardPicker : public KitWidget {
  Q_OBJECT

 public:
  // Makes the wheel for a row height.
  using Wheel = std::function<QWidget*(double rowHeight)>;
  FocusCardPicker(std::function<void()> onCancel, std::function<void()> onDone, Wheel wheel,
                  std::optional<QString> doneLabel = std::nullopt, const QString& keyPrefix = QStringLiteral("tijd"),
                  QWidget* parent = nullptr);

  void setCardLayout(const FocusCardLayout& layout);
  const FocusPickerGeometry& geometry() const { return geometry_; }
  QWidget* wheel() const { return wheel_; }
  FocusPill* cancelPill() const { return cancel_; }
  FocusPill* donePill() const { return done_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void themeChanged() override;

 private:
  void place();

  Wheel makeWheel_;
  QWidget* wheel_ = nullptr;
  double wheelRow_ = 0;
  FocusPill* cancel_;
  FocusPill* done_;
  FocusCardLayout layout_;
  FocusPickerGeometry geometry_;
};

}  // namespace vamsu::app
