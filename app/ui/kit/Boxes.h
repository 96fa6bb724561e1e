#pragma once

#include <QBoxLayout>

namespace vamsu::app {

// The kit's box layouts: a row or a column on `owner` without margins, its
// items `spacing` apart.
inline QHBoxLayout* hbox(QWidget* owner, int spacing = 0) {
  auto* layout = new QHBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

inline QVBoxLayout* vbox(QWidget* owner, int spacing = 0) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace vamsu::app
