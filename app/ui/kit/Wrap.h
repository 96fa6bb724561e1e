#pragma once

#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// Items in a row that wraps onto further lines: `spacing` between items
// and between lines, each line aligned left or centred.
class Wrap : public KitWidget {
  Q_OBJECT

 public:
  Wrap(const std::vector<QWidget*>& items, int spacing, int runSpacing, bool centred = false,
       QWidget* parent = nullptr);

  const std::vector<QWidget*>& items() const { return items_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  // Lays the items out for a width; places them when `place` is set.
  int arrange(int width, bool place) const;

  std::vector<QWidget*> items_;
  int spacing_;
  int runSpacing_;
  bool centred_;
};

// Empty space between a page's blocks: 36 high on wide layouts, 32 on
// narrow ones.
class Gap : public KitWidget {
  Q_OBJECT

 public:
  explicit Gap(double wide = 36, double narrow = 32, QWidget* parent = nullptr);

 protected:
  void themeChanged() override;

 private:
  double wide_;
  double narrow_;
};

}  // namespace vamsu::app
