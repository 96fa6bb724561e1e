#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/data/store/study/StudyFields.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/nav/Navigation.h"
#include "app/ui/sheets/SheetParts.h"
#include "app/ui/sheets/SheetValues.h"

namespace vamsu::app {

class Pressable;
class WeeklyGoalField;

// The ten course colours as round swatches, five to a row spread over the
// width; the chosen one carries a check mark.
class SwatchGrid : public KitWidget {
  Q_OBJECT

 public:
  SwatchGrid(int selected, std::function<void(int index)> onPick, QWidget* parent = nullptr);

  // A swatch's diameter at an available width: a fifth of what is left
  // after the gaps, 24 to 40.
  static double diameter(double width);

  int selected() const { return selected_; }
  void setSelected(int index);
  Pressable* swatch(int index) const { return swatches_[static_cast<std::size_t>(index)]; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();

  int selected_;
  std::function<void(int)> onPick_;
  std::vector<Pressable*> swatches_;
};

// Creates or edits a focus activity (a course row): its name, weekly goal
// and colour; deletes it after a question, but never the last one. It
// closes with true when it deleted the activity.
class ActivitySheet : public ItemSheetBase {
  Q_OBJECT

 public:
  ActivitySheet(const ActivitySheetArgs& args, QWidget* parent);

  bool editing() const { return course_.has_value(); }
  // What a save would write now, in the study's column names.
  ActivityFields values() const;

  QWidget* nameField() const { return name_; }
  WeeklyGoalField* goalField() const { return goalField_; }
  SwatchGrid* swatches() const { return swatches_; }

  static QString lastActivityText();
  static QString deleteQuestion(const QString& name);

 private:
  Future<Done> save();
  void remove();

  std::optional<Course> course_;
  std::optional<double> goal_;
  int color_ = 0;
  QWidget* name_ = nullptr;
  WeeklyGoalField* goalField_ = nullptr;
  SwatchGrid* swatches_ = nullptr;
  OnlyChanges<ActivityFields> changes_;
};

}  // namespace vamsu::app
