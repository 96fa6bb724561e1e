#pragma once

#include <QDateTime>
#include <QPointer>

#include <optional>

#include "app/data/focusmodel/FocusSession.h"
#include "app/data/study/StudyRows.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app::tree {
class CourseTree;
}

namespace vamsu::app {

class FocusChoice;
class FocusControl;
class StudyFigures;
class FocusRing;
using tree::CourseTree;

// The picture in a focus card's visual area: the course's tree standing on
// a ground line, the meal tree of a table session, a progress ring when
// trees are off, the ground alone without a course, or the closed lock ring
// of a routine lock. Fed afresh on every build; the tree and the rings
// repaint only when what they show changes.
class FocusSlot : public KitWidget {
  Q_OBJECT

 public:
  struct Input {
    const FocusControl* store = nullptr;
    bool trees = true;  // the device's trees switch (`StoreSettings::trees`)
    std::optional<Course> course;  // the course shown (the default one when absent)
    std::optional<FocusSession> session;
    Moment now{};
    bool dim = false;
    double reveal = 1;
    // A routine lock holds: the closed lock ring instead of a picture.
    bool lockRing = false;
  };

  explicit FocusSlot(QWidget* parent = nullptr);
  ~FocusSlot() override;
  void set(const Input& input);

  // The course shown for a course: it, else the store's default course.
  static std::optional<Course> shown(const FocusChoice& choice, const std::optional<Course>& course);
  // The y of the tree's top in a visual area of that logical size; none
  // when trees are off or no course is shown.
  static std::optional<double> treeTop(const FocusChoice& choice, const StudyFigures& figures, bool trees,
                                       const std::optional<Course>& course, Moment now, QSizeF size);

  CourseTree* tree() const;
  FocusRing* ring() const;
  // The lock ring of a routine lock.
  FocusRing* lockRing() const;
  // The meal table's tree on its ground, during a table session.
  QWidget* table() const { return table_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void themeChanged() override;
  void changeEvent(QEvent* event) override;

 private:
  void place();

  void setTable(const Input& in);

  enum class Kind { ground, tree, ring, table, lock };
  Kind kind_ = Kind::ground;
  QPointer<CourseTree> tree_;
  QPointer<QWidget> table_;
  std::optional<Input> tableInput_;
  QPointer<FocusRing> ring_;
  QPointer<FocusRing> lockRing_;
};

}  // namespace vamsu::app
