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
constexpr const char* kStyledFor = "vamsuStyledFor";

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

namespace {

// The look and text scale a control was last styled for.
QString styledFor(const QWidget* control) {
  return QString::number(int(ThemeX::brightness(control))) + QLatin1Char('/') +
         QString::number(ThemeX::textScale(control));
}

void restyle(QWidget* control) {
  const QString key = styledFor(control);
  if (control->property(kStyledFor).toString() == key) return;
  control->setProperty(kStyledFor, key);
  control->setStyleSheet(AppTheme::build(ThemeX::brightness(control), ThemeX::textScale(control)).styleSheet);
}

// A control is often styled before it has its place in the page (made,
// styled, then laid into a form): it takes the look and the text scale of
// the tree it comes into then.
class Placed : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ParentChange && watched->isWidgetType()) restyle(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void AppTheme::styleControl(QWidget* control) {
  static Placed placed;
  if (!control->property(kStyledProperty).toBool()) {
    control->setProperty(kStyledProperty, true);
    control->installEventFilter(&placed);
  }
  control->setProperty(kStyledFor, QVariant());
  restyle(control);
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

TextTheme t(const QWidget* context) { return TextTheme::of(c(context), textScale(context)); }

AppType ty(const QWidget* context) {
  return AppType(c(context), wide(context), textScale(context));
}

bool wide(const QWidget* context) {
  double zoom = 1;
  if (const QWidget* root = zoomedRoot(context, &zoom)) return root->width() / zoom >= kWideFrom;
  return context && context->window()->width() >= kWideFrom;
}

AppMetrics m(const QWidget* context) { return AppMetrics(wide(context)); }

}  // namespace ThemeX
}  // namespace vamsu::app
