#pragma once

#include <QLabel>

#include <functional>

#include "app/ui/theme/SystemType.h"

namespace vamsu::app {

// A label whose font and colour come from a text style of the theme it is
// in. The style is read again whenever the look reaches the label (a palette
// change, a new parent, its showing) and before it paints, so the text
// follows a switch between light and dark and never keeps the colour of the
// look it was made in.
class ThemedLabel : public QLabel {
  Q_OBJECT

 public:
  // The style for the label in the tree it is in now, such as
  // `[](const QWidget* w) { return ThemeX::t(w).bodyLarge; }`. A style
  // without a colour is drawn in the theme's `text`.
  using Style = std::function<TextStyle(const QWidget* context)>;

  ThemedLabel(const QString& text, Style style, QWidget* parent = nullptr);

  // The style as it applies here and now.
  TextStyle style() const { return style_(this); }

 protected:
  bool event(QEvent* event) override;
  // Also reads the style before it paints, so a style that depends on the
  // window's width follows a resize across the wide layout's edge.
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  Style style_;
  bool following_ = false;
};

}  // namespace vamsu::app
