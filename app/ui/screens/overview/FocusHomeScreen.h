#pragma once

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class HeaderCircle;
class PageFrame;

namespace tree {
class ForestSection;
}

namespace overview {

class FocusTimeCard;
class HoursSection;

// The shell's first page: the forest of the activities' trees, each
// activity's focus time this week or of all time, and the study-time chart
// with the week's figures; its header button adds an activity. It follows
// the store and shows or hides its blocks in place.
class FocusHomeScreen : public KitWidget {
  Q_OBJECT

 public:
  explicit FocusHomeScreen(QWidget* parent = nullptr);

  PageFrame* frame() const { return frame_; }
  HeaderCircle* addButton() const { return add_; }
  // None until the forest is first shown.
  tree::ForestSection* forest() const { return forest_; }
  QWidget* forestBlock() const { return forestSlot_; }
  HoursSection* hours() const { return hours_; }
  // None until the study holds a session.
  FocusTimeCard* focusTime() const { return focusTime_; }
  QWidget* focusTimeBlock() const { return timeSlot_; }

 protected:
  void themeChanged() override;

 private:
  void fill();
  void add();
  void placeBarRoom();

  PageFrame* frame_;
  HeaderCircle* add_;
  QWidget* forestSlot_;
  tree::ForestSection* forest_ = nullptr;
  HoursSection* hours_;
  QWidget* timeSlot_;
  FocusTimeCard* focusTime_ = nullptr;
  QWidget* barRoom_;
};

}  // namespace overview
}  // namespace vamsu::app
