#pragma once

#include <QObject>
#include <QPointer>

class QFont;
class QMenuBar;
class QWidget;

namespace vamsu::platform {
class TextScale;
}

namespace vamsu::host {

// The window's menu bar and its menus at a text scale (the pages' own):
// each at the font Qt gives it, the application's, times the scale, set
// again when the scale or the application's font changes. The menus are
// looked up each time, and an item takes its menu's font, so items added
// later take the size too.
class MenuFonts : public QObject {
 public:
  // Belongs to the bar. `scale` none: 1.
  MenuFonts(QMenuBar* bar, platform::TextScale* scale);

  // The font `widget` takes at `scale`: at 1, what Qt gives it; in points or
  // in pixels, as that font is.
  static QFont scaled(const QWidget* widget, double scale);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply();

  QMenuBar* bar_;
  QPointer<platform::TextScale> scale_;
};

}  // namespace vamsu::host
