#pragma once

#include <QMargins>

#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

// A dialog's buttons: side by side at the end of the row when they all fit
// at their own size, else one above the other, each whole at the end of its
// own line. No button is ever squeezed (its label set smaller or cut beside
// the others), so the buttons of a dialog keep one text size.
class DialogButtons : public KitWidget {
  Q_OBJECT

 public:
  DialogButtons(QMargins margins, int spacing, QWidget* parent = nullptr);

  void add(QWidget* button);

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(width, false); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  // The buttons side by side at their own widths.
  int rowWidth() const;
  int arrange(int width, bool place) const;

  QMargins margins_;
  int spacing_;
  std::vector<QWidget*> buttons_;
};

}  // namespace vamsu::app
