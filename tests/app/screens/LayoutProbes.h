#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/ui/kit/KitText.h"

// What a user would see as broken on a screen, read from its widgets: a
// label that shows fewer lines than it needs, a widget that lies past the
// edge of its window, a word split over two lines.
namespace vamsu::testing {

// A label that wraps, its width, the height it has and the height its lines
// need.
struct Cut {
  std::string text;
  int width, height, needed;
};

inline bool wraps(const QWidget* w) {
  if (auto* label = qobject_cast<const app::KitLabel*>(w)) return label->hasHeightForWidth();
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->wordWrap();
  return false;
}

// The height of all the label's lines at its width.
inline int neededHeight(const QWidget* w) {
  if (auto* label = qobject_cast<const app::KitLabel*>(w)) return label->heightForWidth(label->width());
  return w->heightForWidth(w->width());
}

inline QString textOf(const QWidget* w) {
  if (auto* label = qobject_cast<const app::KitLabel*>(w)) return label->text();
  return static_cast<const QLabel*>(w)->text();
}

// Every label below `root` that wraps and is shown, and whose lines do not
// all fit: in its own height, or in a box around it up to the page that
// scrolls it.
inline std::vector<Cut> cutLabels(QWidget* root) {
  std::vector<Cut> cut;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!wraps(w) || !w->isVisibleTo(root) || w->width() <= 0) continue;
    int room = w->height();
    for (QWidget* box = w->parentWidget(); box && box != root; box = box->parentWidget()) {
      const auto* area = qobject_cast<const QAbstractScrollArea*>(box->parentWidget());
      if (area && area->viewport() == box) break;
      const QRect r(w->mapTo(box, QPoint()), w->size());
      room = std::min(room, std::min(r.bottom(), box->height() - 1) - std::max(r.top(), 0) + 1);
    }
    const int need = neededHeight(w);
    if (room < need) cut.push_back({textOf(w).toStdString(), w->width(), room, need});
  }
  return cut;
}

// A shown widget and how far it lies past the left or right edge of its
// window.
struct Past {
  std::string what;
  int left, right;
};

// Every widget shown below `root` that reaches past the sides of the window
// (a page grows down and scrolls, never sideways). A picture cut by a frame
// of its own inside the window (a tree in the forest's scene) is the
// frame's choice; a scroll area's viewport is no such frame.
inline std::vector<Past> pastTheWindow(QWidget* root) {
  std::vector<Past> past;
  QWidget* window = root->window();
  const int width = window->width();
  const auto outside = [&](const QWidget* w) {
    const int left = w->mapTo(window, QPoint()).x();
    return left < -1 || left + w->width() > width + 1;
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0 || !outside(w)) continue;
    // The nearest box around it that lies inside the window cuts it.
    const QWidget* box = w->parentWidget();
    while (box && box != window && outside(box)) box = box->parentWidget();
    const auto* area = box ? qobject_cast<const QAbstractScrollArea*>(box->parentWidget()) : nullptr;
    if (box && box != window && !(area && area->viewport() == box)) continue;
    const int left = w->mapTo(window, QPoint()).x();
    const int right = left + w->width();
    {
      std::string what = w->metaObject()->className();
      if (!w->objectName().isEmpty()) what += " \"" + w->objectName().toStdString() + "\"";
      if (auto* label = qobject_cast<const app::KitLabel*>(w)) what += ": " + label->text().toStdString();
      past.push_back({what, left, right});
    }
  }
  return past;
}

// A label's line that starts inside a word: the text, and the line.
struct Split {
  std::string text, line;
};

// Every shown kit label below `root` whose lines break inside a word.
inline std::vector<Split> splitWords(QWidget* root) {
  std::vector<Split> split;
  for (auto* label : root->findChildren<app::KitLabel*>()) {
    if (!label->isVisibleTo(root) || label->width() <= 0) continue;
    const QStringList lines = label->shownLines();
    const QString text = app::KitText::shownPart(label->text(), 0);
    qsizetype at = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      const QString line = lines[i].endsWith(QChar(0x2026)) ? lines[i].chopped(1) : lines[i];
      if (line.isEmpty()) continue;
      const qsizetype start = text.indexOf(line, at);
      if (start < 0) break;
      if (i > 0 && start > 0) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
        breaks.setPosition(start);
        if (!breaks.isAtBoundary()) split.push_back({label->text().toStdString(), lines[i].toStdString()});
      }
      at = start + line.size();
    }
  }
  return split;
}

}  // namespace vamsu::testing
