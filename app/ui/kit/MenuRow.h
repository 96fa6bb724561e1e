#pragma once

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

#include "app/ui/kit/KitWidget.h"

class QAction;
class QMenu;

namespace vamsu::app {

struct TextStyle;

// One item of an in-app choice menu (the face of a QWidgetAction): 48 high,
// an optional dot of 8 and 10 of space, the label in the button style, the
// current one semibold; a hovered item is tinted and a release on it
// triggers the action. Drawn at `zoom`, the page's zoom where the menu
// belongs to a zoomed page.
class MenuRow : public KitWidget {
 public:
  MenuRow(QAction* action, QString label, bool current, std::optional<QColor> dot = std::nullopt, double zoom = 1);
  // A plain item named `key` at the menu's end: chosen, it closes the menu
  // and then runs the action.
  static void addItem(QMenu* menu, const QString& key, const QString& label, std::function<void()> action);
  QSize sizeHint() const override;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TextStyle style() const;
  // Where the label starts, in logical units.
  double labelLeft() const { return dot_ ? 16 + 8 + 10 : 16; }

  QAction* action_;
  QString label_;
  bool current_;
  std::optional<QColor> dot_;
  double zoom_;
};

}  // namespace vamsu::app
