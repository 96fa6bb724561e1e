#include "app/ui/kit/ThemedLabel.h"

#include <QEvent>

#include "app/ui/base/WideChange.h"
#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {

ThemedLabel::ThemedLabel(const QString& text, Style style, QWidget* parent)
    : QLabel(text, parent), style_(std::move(style)) {
  follow();
}

bool ThemedLabel::event(QEvent* event) {
  // A new text scale reaches it as a new layout width does.
  if (event->type() == KitX::wideChange()) follow();
  switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::ParentChange:
    case QEvent::Polish:
    case QEvent::Show:
      follow();
      break;
    default:
      break;
  }
  return QLabel::event(event);
}

void ThemedLabel::paintEvent(QPaintEvent* event) {
  follow();
  QLabel::paintEvent(event);
}

void ThemedLabel::follow() {
  // Setting the colour is itself a palette change.
  if (following_) return;
  following_ = true;
  const TextStyle s = style_(this);
  const QFont font = s.font();
  if (this->font() != font) setFont(font);
  const QColor color = s.color.value_or(ThemeX::c(this).text);
  if (palette().color(QPalette::WindowText) != color) {
    // Only the text colour is the label's own; every other role stays
    // inherited, so the next look still reaches it as a palette change.
    QPalette own;
    own.setResolveMask(0);
    own.setColor(QPalette::WindowText, color);
    own.setColor(QPalette::Text, color);
    setPalette(own);
  }
  following_ = false;
}

}  // namespace vamsu::app
