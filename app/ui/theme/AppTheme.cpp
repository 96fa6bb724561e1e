#include "app/ui/theme/AppTheme.h"

#include <QEvent>
#include <QHash>
#include <QWidget>

#include <cmath>
#include <optional>

namespace vamsu::app {
namespace {

// The property that marks a control styled by `styleControl`.
constexpr const char* kStyledProperty = "vamsuStyled";
// The look and text scale the control was last styled for.
constexpr const char* kStyledAsProperty = "vamsuStyledAs";

QString lookKey(const QWidget* control) {
  return QStringLiteral("%1 %2")
      .arg(ThemeX::brightness(control) == Brightness::Dark ? 1 : 0)
      .arg(ThemeX::textScale(control));
}

// A control is often styled while it is made, before it stands in the tree
// whose look it takes: it is styled again when it is shown or moved into
// another tree with another look.
class Restyler : public QObject {
 public:
  static Restyler& instance() {
    static auto* one = new Restyler;
    return *one;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) {
      auto* control = static_cast<QWidget*>(watched);
      if (control->property(kStyledAsProperty).toString() != lookKey(control)) AppTheme::styleControl(control);
    }
    return false;
  }
};

// What a tree's root fixes for everything inside it: its look, text scale
// and zoom. Every painted widget asks for these several times a frame, up
// through its parents; a lookup here is far cheaper than a dynamic
// property, which Qt looks for among the class's declared ones first.
struct RootMarks {
  std::optional<bool> dark;
  std::optional<double> textScale;
  std::optional<double> zoom;
};

QHash<const QWidget*, RootMarks>& allMarks() {
  static QHash<const QWidget*, RootMarks> marks;
  return marks;
}

RootMarks& marksOf(QWidget* root) {
  auto& marks = allMarks();
  auto it = marks.find(root);
  if (it == marks.end()) {
    it = marks.insert(root, RootMarks{});
    QObject::connect(root, &QObject::destroyed, [root] { allMarks().remove(root); });
  }
  return *it;
}

const RootMarks* marksAt(const QWidget* w) {
  const auto& marks = allMarks();
  const auto it = marks.constFind(w);
  return it == marks.constEnd() ? nullptr : &*it;
}

QString css(const QColor& c) {
  return c.alpha() == 255 ? c.name(QColor::HexRgb)
                          : QStringLiteral("rgba(%1,%2,%3,%4)")
                                .arg(c.red())
                                .arg(c.green())
                                .arg(c.blue())
                                .arg(c.alpha());
}

QPalette paletteOf(const AppColors& c) {
  QPalette p;
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(group, QPalette::Window, c.background);
    p.setColor(group, QPalette::WindowText, c.text);
    p.setColor(group, QPalette::Base, c.track);
    p.setColor(group, QPalette::AlternateBase, c.surface);
    p.setColor(group, QPalette::Text, c.text);
    p.setColor(group, QPalette::PlaceholderText, c.textSoft);
    p.setColor(group, QPalette::Button, c.button);
    p.setColor(group, QPalette::ButtonText, c.onButton);
    p.setColor(group, QPalette::BrightText, c.onButton);
    p.setColor(group, QPalette::Highlight, c.button);
    p.setColor(group, QPalette::HighlightedText, c.onButton);
    p.setColor(group, QPalette::ToolTipBase, c.text);
    p.setColor(group, QPalette::ToolTipText, c.background);
    p.setColor(group, QPalette::Link, c.accent);
    p.setColor(group, QPalette::LinkVisited, c.accent);
    p.setColor(group, QPalette::Light, c.surface);
    p.setColor(group, QPalette::Midlight, c.line);
    p.setColor(group, QPalette::Mid, c.line);
    p.setColor(group, QPalette::Dark, c.line);
    p.setColor(group, QPalette::Shadow, c.shadow);
  }
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    p.setColor(QPalette::Disabled, role, c.textSoft);
  }
  return p;
}

QString styleSheetOf(const AppColors& c, double scale) {
  // Fields: filled, no border until focused; filled buttons: pill-shaped at
  // least 64 by 48; flat buttons are the text buttons; menus and dialogs on
  // the surface colour.
  return QStringLiteral(
             "QLineEdit, QTextEdit, QPlainTextEdit {"
             " background: %1; color: %2; border: 1.5px solid transparent;"
             " border-radius: 12px; padding: 12px; font-size: %6px; }"
             "QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus { border-color: %3; }"
             "QPushButton { background: %3; color: %4; border: none; border-radius: 24px;"
             " min-width: 64px; min-height: 48px; padding: 0 20px;"
             " font-size: %6px; font-weight: 600; }"
             "QPushButton:flat { background: transparent; color: %3; }"
             "QMenu { background: %5; color: %2; border-radius: 12px; font-size: %6px; }"
             "QDialog { background: %5; }"
             // A thin bar without arrows over the page's own background;
             // the toolkit's draws in the button colour, black here.
             "QScrollBar:vertical { background: transparent; width: 8px; margin: 0; }"
             "QScrollBar::handle:vertical { background: %7; border-radius: 3px; min-height: 32px;"
             " margin: 2px 2px 2px 0; }"
             "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; border: none; }"
             "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
      .arg(css(c.track), css(c.text), css(c.button), css(c.onButton), css(c.surface),
           QString::number(std::lround(15 * scale)), css(c.textSoft));
}

}  // namespace

AppTheme AppTheme::build(Brightness brightness, double textScale) {
  const AppColors& colors =
      brightness == Brightness::Dark ? AppColors::dark() : AppColors::light();
  return AppTheme{brightness, &colors, TextTheme::of(colors, textScale), paletteOf(colors),
                  styleSheetOf(colors, textScale)};
}

void AppTheme::apply(QWidget* root, Brightness brightness) {
  const AppTheme theme = build(brightness);
  marksOf(root).dark = brightness == Brightness::Dark;
  root->setPalette(theme.palette);
  for (QWidget* control : root->findChildren<QWidget*>()) {
    if (control->property(kStyledProperty).toBool()) styleControl(control);
  }
}

void AppTheme::styleControl(QWidget* control) {
  if (!control->property(kStyledProperty).toBool()) {
    control->setProperty(kStyledProperty, true);
    control->installEventFilter(&Restyler::instance());
  }
  control->setProperty(kStyledAsProperty, lookKey(control));
  control->setStyleSheet(build(ThemeX::brightness(control), ThemeX::textScale(control)).styleSheet);
}

void AppTheme::setTextScale(QWidget* root, std::optional<double> scale) {
  marksOf(root).textScale = scale;
}

void AppTheme::setZoom(QWidget* root, std::optional<double> zoom) {
  marksOf(root).zoom = zoom;
}

namespace ThemeX {

namespace {

// The nearest zoomed tree around the widget, with its zoom.
const QWidget* zoomedRoot(const QWidget* context, double* zoom = nullptr) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    const RootMarks* marks = marksAt(w);
    if (marks && marks->zoom) {
      if (zoom) *zoom = *marks->zoom;
      return w;
    }
  }
  return nullptr;
}

// What the trees around a widget fix for its text styles, found in one walk
// up its parents: a label asks for its style at every measure and paint.
struct Around {
  bool dark = false;
  double textScale = 1;
  const QWidget* zoomed = nullptr;
  double zoom = 1;
  const QWidget* window = nullptr;  // reached only when nothing is zoomed
};

Around around(const QWidget* context) {
  Around found;
  bool dark = false, scale = false;
  for (const QWidget* w = context; w && !(dark && scale && found.zoomed); w = w->parentWidget()) {
    if (!found.window && w->isWindow()) found.window = w;
    const RootMarks* marks = marksAt(w);
    if (!marks) continue;
    if (!dark && marks->dark) {
      dark = true;
      found.dark = *marks->dark;
    }
    if (!scale && marks->textScale) {
      scale = true;
      found.textScale = *marks->textScale;
    }
    if (!found.zoomed && marks->zoom) {
      found.zoomed = w;
      found.zoom = *marks->zoom;
    }
  }
  return found;
}

bool wideIn(const QWidget* context, const Around& found) {
  if (found.zoomed) return found.zoomed->width() / found.zoom >= kWideFrom;
  const QWidget* window = found.window ? found.window : context ? context->window() : nullptr;
  return window && window->width() >= kWideFrom;
}

const AppColors& colorsOf(const Around& found) { return found.dark ? AppColors::dark() : AppColors::light(); }

}  // namespace

double zoom(const QWidget* context) {
  double value = 1;
  zoomedRoot(context, &value);
  return value;
}

Brightness brightness(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    const RootMarks* marks = marksAt(w);
    if (marks && marks->dark) return *marks->dark ? Brightness::Dark : Brightness::Light;
  }
  return Brightness::Light;
}

const AppColors& c(const QWidget* context) {
  return brightness(context) == Brightness::Dark ? AppColors::dark() : AppColors::light();
}

double textScale(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget()) {
    const RootMarks* marks = marksAt(w);
    if (marks && marks->textScale) return *marks->textScale;
  }
  return 1;
}

TextTheme t(const QWidget* context) {
  const Around found = around(context);
  return TextTheme::of(colorsOf(found), found.textScale);
}

AppType ty(const QWidget* context) {
  const Around found = around(context);
  return AppType(colorsOf(found), wideIn(context, found), found.textScale);
}

bool wide(const QWidget* context) {
  double zoom = 1;
  if (const QWidget* root = zoomedRoot(context, &zoom)) return root->width() / zoom >= kWideFrom;
  return context && context->window()->width() >= kWideFrom;
}

AppMetrics m(const QWidget* context) { return AppMetrics(wide(context)); }

}  // namespace ThemeX
}  // namespace vamsu::app
