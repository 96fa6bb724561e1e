#pragma once

#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;

// A touch with the touchpoint at the camera, started from the app. When
// nothing came of it and no touchpoint is known, `offer` shows the
// touchpoints sheet; switching touching without one on there touches in
// at once.
Future<Done> tikInApp(QWidget* context, bool offer = true);

// Touchpoints: the shop, and the switch to touch without one. It closes
// itself with false when that switch turns on while it is open.
class TikpuntenSheet : public KitWidget {
  Q_OBJECT

 public:
  explicit TikpuntenSheet(QWidget* parent = nullptr);

 private:
  void fill();

  std::optional<bool> openedOn_;
  bool closing_ = false;
  QWidget* row_ = nullptr;
};

// The settings row "Zonder tikpunt".
class AppTapRow : public KitWidget {
  Q_OBJECT

 public:
  explicit AppTapRow(QWidget* parent = nullptr);

 private:
  void fill();

  QWidget* holder_;
  QWidget* row_ = nullptr;
};

// The touching mode, one tick per mode.
class AppTapSheet : public KitWidget {
  Q_OBJECT

 public:
  explicit AppTapSheet(QWidget* parent = nullptr);

 private:
  void fill();

  QWidget* frame_;
  QWidget* rows_[3] = {};
};

}  // namespace vamsu::app
