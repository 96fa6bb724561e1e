#pragma once

#include <vector>

#include "app/ui/sheets/SheetParts.h"

namespace vamsu::app {

class PrimaryButton;
class Switch;

// The list of weekly routines as the lock core holds them: a row per
// routine (its times and days, and a switch), the trouble the lock
// reports, and an add button while fewer than five exist. While the lock
// settings are held the rows cannot be opened or switched.
class RoutinesSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  explicit RoutinesSheet(QWidget* parent);

  // The row of a routine ("routine 0", …) and its switch.
  QWidget* row(int index) const;
  Switch* rowSwitch(int index) const;
  PrimaryButton* addButton() const { return add_; }
  QWidget* heldPill() const { return held_; }
  QWidget* troubleLine() const { return trouble_; }

 private:
  void fill();
  void switched(int index, bool on);

  QWidget* column_ = nullptr;
  std::vector<QWidget*> rows_;
  std::vector<Switch*> switches_;
  PrimaryButton* add_ = nullptr;
  QWidget* held_ = nullptr;
  QWidget* trouble_ = nullptr;
};

Future<Done> openRoutinesSheet(QWidget* context);

}  // namespace vamsu::app
