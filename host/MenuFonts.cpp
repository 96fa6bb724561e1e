#include "host/MenuFonts.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QMenu>
#include <QMenuBar>

#include <cmath>

#include "platform/textscale/TextScale.h"

namespace vamsu::host {

MenuFonts::MenuFonts(QMenuBar* bar, platform::TextScale* scale) : QObject(bar), bar_(bar), scale_(scale) {
  if (scale) connect(scale, &platform::TextScale::changed, this, &MenuFonts::apply);
  // The app sets its own face once the window is made: the menus' size is
  // taken from that font, not the one they had when they were made. Qt
  // tells the application object of it before the widgets (its signal for
  // it is deprecated).
  qApp->installEventFilter(this);
  apply();
}

QFont MenuFonts::scaled(const QWidget* widget, double scale) {
  QFont font = QApplication::font(widget);
  if (font.pointSizeF() > 0) {
    font.setPointSizeF(font.pointSizeF() * scale);
  } else if (font.pixelSize() > 0) {
    font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * scale)));
  }
  return font;
}

bool MenuFonts::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::ApplicationFontChange) apply();
  return QObject::eventFilter(watched, event);
}

void MenuFonts::apply() {
  const double scale = scale_ && scale_->factor() ? *scale_->factor() : 1.0;
  QList<QWidget*> widgets{bar_};
  // Each menu is a window of its own, which takes its font from the bar
  // only where Qt's font for menus is the application's (a desktop theme
  // may give menus one of their own): set on each.
  for (QMenu* menu : bar_->findChildren<QMenu*>()) widgets.append(menu);
  for (QWidget* widget : widgets) {
    // At 1 the font is Qt's own again, which follows the application's
    // from then on by itself.
    widget->setFont(scale == 1.0 ? QFont() : scaled(widget, scale));
  }
}

}  // namespace vamsu::host
