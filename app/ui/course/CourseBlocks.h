#pragma once

#include <QLayout>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// Two equal columns, each child into the shorter one (ties left), children
// laid out at the column's width with their height for that width.
class Masonry : public QLayout {
  Q_OBJECT

 public:
  using Placement = std::function<void(const std::vector<int>& columns)>;

  Masonry(double gap, Placement placement, QWidget* parent = nullptr);
  ~Masonry() override;

  void setGap(double gap);
  double gap() const { return gap_; }
  void setPlacement(Placement placement) { placement_ = std::move(placement); }

  void addItem(QLayoutItem* item) override;
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the children for a width; the rectangles and the columns.
  double arrange(int width, std::vector<QRect>* boxes, std::vector<int>* columns) const;

  double gap_;
  Placement placement_;
  std::vector<QLayoutItem*> items_;
};

// The course page's blocks, in two columns from 760 wide (a masonry, or
// the arrangement the user stored), else in one column in the stored
// narrow order. With `editing`, arrows on each block move it and a link
// restores the standard layout; every move is stored through the store's
// course layout, shared by all courses.
class CourseBlocks : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kTwoColumns = 760;

  class Block;

  CourseBlocks(std::vector<std::pair<QString, QWidget*>> blocks, std::vector<QString> order, bool editing,
               QWidget* parent = nullptr);

  // The block ids in one column, as `_fit` orders them.
  static std::vector<QString> fit(const std::vector<QString>& saved, const std::vector<QString>& ids);

  bool twoColumns() const { return twoColumns_; }
  // Left and right column (or the one column in `left`) as now shown.
  std::pair<std::vector<QString>, std::vector<QString>> shown() const { return {left_, right_}; }
  const std::vector<int>& placement() const { return placement_; }
  Block* block(const QString& id) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  bool has(const QString& id) const;
  std::vector<QString> defaults() const;
  double gap() const;
  void arrange();
  void saveColumns();
  void reset(bool columns);

  std::vector<std::pair<QString, QWidget*>> blocks_;
  std::vector<QString> order_;
  bool editing_;
  bool twoColumns_ = false;
  bool automatic_ = false;
  std::vector<QString> left_, right_;
  std::vector<int> placement_;
  std::vector<Block*> frames_;
  QWidget* resetLink_ = nullptr;
  bool arranging_ = false;
};

// The frame of one block: the view alone under "blok-" + id; in editing the
// view at half opacity, taking no pointer, under a pill of arrows.
class CourseBlocks::Block : public KitWidget {
  Q_OBJECT

 public:
  struct Moves {
    std::function<void()> up, down, left, right;
  };

  Block(const QString& id, QWidget* view, QWidget* parent = nullptr);

  const QString& id() const { return id_; }
  QWidget* view() const { return view_; }
  void setEditing(bool editing, bool sideways, Moves moves);
  // An arrow by its label ("Omhoog"); none outside editing.
  QWidget* arrow(const QString& label) const;

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place();
  QString id_;
  QWidget* view_;
  QWidget* pill_ = nullptr;
};

}  // namespace vamsu::app
