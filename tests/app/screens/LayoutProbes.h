#pragma once

#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPainter>
#include <QScrollBar>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <gtest/gtest.h>

#include <QScrollArea>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/base/RootNavigator.h"
#include "app/ui/focusparts/Capsule.h"
#include "app/ui/focusparts/FocusCardFrame.h"
#include "app/ui/focusparts/KitWheel.h"
#include "app/ui/kit/ScrollColumn.h"
#include "app/ui/kit/Buttons.h"
#include "app/ui/kit/KitText.h"
#include "app/ui/kit/Rows.h"
#include "app/ui/theme/AppTheme.h"
#include "app/ui/kit/Pressable.h"

// What a user would see as broken on a screen, read from its widgets: a
// label that shows fewer lines than it needs or is squeezed below the height
// of its text, a widget that lies past the edge of its window where nothing
// scrolls to it, a button cut by its box, two texts drawn over each other,
// a word split over two lines, a line cut short beside room it could take.
namespace vamsu::testing {

// A label, its width, the height it has and the height its lines need.
struct Cut {
  std::string text;
  int width, height, needed;
};

inline bool isLabel(const QWidget* w) {
  if (qobject_cast<const app::KitLabel*>(w) || qobject_cast<const app::PrimaryButton*>(w)) return true;
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->wordWrap();
  return false;
}

// The height the label's text needs at its width: all its lines when it
// wraps, its one line otherwise.
inline int neededHeight(const QWidget* w) {
  if (auto* label = qobject_cast<const app::KitLabel*>(w)) return label->minimumSizeHint().height();
  // A button as high as its label's lines.
  if (auto* button = qobject_cast<const app::PrimaryButton*>(w)) return button->heightForWidth(button->width());
  return w->heightForWidth(w->width());
}

inline QString textOf(const QWidget* w) {
  if (auto* label = qobject_cast<const app::KitLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const app::PrimaryButton*>(w)) return button->label();
  return static_cast<const QLabel*>(w)->text();
}

// The viewport of a scroll area that scrolls `w` up and down.
inline bool isViewport(const QWidget* box) {
  const auto* area = box ? qobject_cast<const QAbstractScrollArea*>(box->parentWidget()) : nullptr;
  return area && area->viewport() == box;
}

// Every scroll area of the app scrolls up and down (the wheel turns it,
// and its bar shows over it while there is more).
inline bool scrollsVertically(const QWidget* box) { return isViewport(box); }

// How much of `w`'s own height its boxes show, up to the page that scrolls
// it (there it is shown by scrolling) or `root`.
inline int shownHeight(const QWidget* w, const QWidget* root) {
  int room = w->height();
  for (const QWidget* box = w->parentWidget(); box && box != root; box = box->parentWidget()) {
    if (isViewport(box)) break;
    const QRect r(w->mapTo(box, QPoint()), w->size());
    room = std::min(room, std::min(r.bottom(), box->height() - 1) - std::max(r.top(), 0) + 1);
  }
  return room;
}

// Every shown label below `root` whose text does not fit: fewer lines than
// it needs, or less than its line's height, in its own height or in a box
// around it up to the page that scrolls it.
inline std::vector<Cut> cutLabels(QWidget* root) {
  std::vector<Cut> cut;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!isLabel(w) || !w->isVisibleTo(root) || w->width() <= 0 || textOf(w).isEmpty()) continue;
    const int room = shownHeight(w, root);
    const int need = neededHeight(w);
    if (room < need) cut.push_back({textOf(w).toStdString(), w->width(), room, need});
  }
  return cut;
}

// A shown widget and where it lies past the window.
struct Past {
  std::string what;
  int left, right, top, bottom;
};

inline std::string describe(const QWidget* w) {
  std::string what = w->metaObject()->className();
  if (!w->objectName().isEmpty()) what += " \"" + w->objectName().toStdString() + "\"";
  if (auto* label = qobject_cast<const app::KitLabel*>(w)) what += ": " + label->text().toStdString();
  return what;
}

// Every widget shown below `root` that reaches past the window: past its
// sides (a page grows down and scrolls, never sideways), or past its top or
// bottom where no page scrolls it into view. A picture cut by a frame of
// its own inside the window (a tree in the forest's scene) is the frame's
// choice; a scroll area's viewport is no such frame.
inline std::vector<Past> pastTheWindow(QWidget* root) {
  std::vector<Past> past;
  QWidget* window = root->window();
  const QRect inside = window->rect().adjusted(-1, -1, 1, 1);
  const auto sideways = [&](const QWidget* w) {
    const int left = w->mapTo(window, QPoint()).x();
    return left < inside.left() || left + w->width() > inside.right() + 1;
  };
  const auto upOrDown = [&](const QWidget* w) {
    const int top = w->mapTo(window, QPoint()).y();
    return top < inside.top() || top + w->height() > inside.bottom() + 1;
  };
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root) || w->width() <= 0 || w->height() <= 0) continue;
    const auto nearestInside = [&](const auto& outside) {
      const QWidget* box = w->parentWidget();
      while (box && box != window && outside(box)) box = box->parentWidget();
      return box;
    };
    bool fault = false;
    if (sideways(w)) {
      // The nearest box around it that lies inside the window cuts it.
      const QWidget* box = nearestInside(sideways);
      fault = !(box && box != window && !isViewport(box));
    }
    if (!fault && upOrDown(w)) {
      // Up and down, a page that scrolls brings it into view.
      const QWidget* box = nearestInside(upOrDown);
      fault = !(box && box != window && !isViewport(box)) && !scrollsVertically(box);
    }
    if (!fault) continue;
    const QPoint at = w->mapTo(window, QPoint());
    past.push_back({describe(w), at.x(), at.x() + w->width(), at.y(), at.y() + w->height()});
  }
  return past;
}

// A button only partly shown by the boxes around it, where nothing scrolls
// to the rest.
inline std::vector<Cut> cutButtons(QWidget* root) {
  std::vector<Cut> cut;
  for (auto* press : root->findChildren<app::Pressable*>()) {
    if (!press->isVisibleTo(root) || press->width() <= 0 || press->height() <= 0) continue;
    const int room = shownHeight(press, root);
    if (room < press->height() - 1) cut.push_back({describe(press), press->width(), room, press->height()});
  }
  return cut;
}

// Where a label's text is seen in the window: its lines, cut by the boxes
// around it.
inline QRectF seenText(const app::KitLabel* label, const QWidget* window) {
  QRectF seen = label->textRect().translated(label->mapTo(window, QPoint()));
  for (const QWidget* box = label->parentWidget(); box && box != window; box = box->parentWidget()) {
    seen &= QRectF(QRect(box->mapTo(window, QPoint()), box->size()));
  }
  return seen;
}

// Two texts drawn over each other, and by how much.
struct Overlap {
  std::string first, second;
  int width, height;
};

// Every two shown kit labels below `root` whose lines are drawn over each
// other by more than a pixel each way.
inline std::vector<Overlap> overlappingTexts(QWidget* root) {
  std::vector<Overlap> found;
  const QWidget* window = root->window();
  struct Seen {
    const app::KitLabel* label;
    QRectF at;
  };
  std::vector<Seen> seen;
  for (auto* label : root->findChildren<app::KitLabel*>()) {
    if (!label->isVisibleTo(root) || label->width() <= 0 || label->text().trimmed().isEmpty()) continue;
    const QRectF at = seenText(label, window);
    if (at.width() > 1 && at.height() > 1) seen.push_back({label, at});
  }
  for (std::size_t i = 0; i < seen.size(); ++i) {
    for (std::size_t j = i + 1; j < seen.size(); ++j) {
      const QRectF both = seen[i].at & seen[j].at;
      if (both.width() > 1.5 && both.height() > 1.5) {
        found.push_back({seen[i].label->text().toStdString(), seen[j].label->text().toStdString(),
                         int(both.width()), int(both.height())});
      }
    }
  }
  return found;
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

// Every shown wheel whose rows are lower than the line of the text they
// hold, so that neighbouring rows are drawn over each other.
inline std::vector<Cut> tightWheels(QWidget* root) {
  std::vector<Cut> tight;
  for (auto* wheel : root->findChildren<app::KitWheel*>()) {
    if (!wheel->isVisibleTo(root)) continue;
    const double line = wheel->rowStyle().lineHeight() * app::ThemeX::zoom(wheel);
    if (wheel->rowHeight() + 0.5 < line) {
      tight.push_back({describe(wheel), wheel->width(), int(wheel->rowHeight()), int(std::ceil(line))});
    }
  }
  return tight;
}

// A line cut with an ellipsis, its width, and the room it could have had.
struct Elided {
  std::string text;
  int width, room, needed;
};

// Every shown one-line kit label below `root` set smaller or cut with an
// ellipsis where its whole line fits in the room its row leaves beside it
// (up to the next thing drawn there): the row gave it less than it had.
inline std::vector<Elided> elidedWithRoom(QWidget* root) {
  std::vector<Elided> found;
  for (auto* label : root->findChildren<app::KitLabel*>()) {
    if (!label->isVisibleTo(root) || label->width() <= 0 || label->maxLines() != 1) continue;
    const app::TextStyle style = label->style();
    const QStringList lines = label->shownLines();
    const bool cut = lines.size() == 1 && lines[0].endsWith(QChar(0x2026)) && !label->text().endsWith(QChar(0x2026));
    if (!cut && label->styleAt(label->width()).scale >= style.scale - 1e-6) continue;
    const Qt::Alignment align = label->alignment();
    if (align & Qt::AlignHCenter) continue;
    const QWidget* row = label->parentWidget();
    if (!row) continue;
    const QRect own = label->geometry();
    // The room from the label's start to the next thing drawn on its side.
    const bool right = align & Qt::AlignRight;
    int edge = right ? 0 : row->width();
    for (const QWidget* other : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (other == label || !other->isVisibleTo(root) || other->width() <= 0) continue;
      QRect at = other->geometry();
      if (auto* text = qobject_cast<const app::KitLabel*>(other)) {
        at = text->textRect().toAlignedRect().translated(at.topLeft());
        if (text->text().isEmpty()) continue;
      }
      if (at.bottom() < own.top() || at.top() > own.bottom()) continue;
      if (!right && at.left() >= own.left()) edge = std::min(edge, at.left());
      if (right && at.right() <= own.right()) edge = std::max(edge, at.right() + 1);
    }
    // The gap a row keeps between its title and its value.
    const int room = right ? own.right() + 1 - edge - 16 : edge - own.left() - 16;
    const double needed = app::KitText::naturalWidth(label->text(), style);
    if (needed <= room) found.push_back({label->text().toStdString(), label->width(), room, int(std::ceil(needed))});
  }
  return found;
}

// Every shown page title below `root` (the page title's style) cut with an
// ellipsis although its lines would hold it at the smallest size a text is
// set at to fit: a page's title scales down to fit before it is cut.
inline std::vector<Elided> cutTitles(QWidget* root) {
  std::vector<Elided> found;
  for (auto* label : root->findChildren<app::KitLabel*>()) {
    if (!label->isVisibleTo(root) || label->width() <= 0) continue;
    const app::TextStyle style = label->style();
    const app::TextStyle title = app::ThemeX::ty(label).pageTitle();
    if (style.size != title.size || style.weight != title.weight) continue;
    const QStringList lines = label->shownLines();
    if (lines.isEmpty() || !lines.last().endsWith(QChar(0x2026)) || label->text().endsWith(QChar(0x2026))) continue;
    app::TextStyle floor = style;
    floor.scale = style.scale * app::KitText::kFitFloor;
    const app::KitText::Block smallest = app::KitText::layout(label->text(), floor, label->width(), label->maxLines());
    if (!smallest.lines.join(QString()).contains(QChar(0x2026))) {
      found.push_back({label->text().toStdString(), label->width(), label->width(), int(std::ceil(smallest.width))});
    }
  }
  return found;
}

// A settings row's title drawn smaller than its own style although its
// widest word fits the row: the row would stand at a smaller text size than
// its neighbours. The text, the share of its size it is drawn at.
struct Shrunk {
  std::string text;
  double share;
};

inline std::vector<Shrunk> shrunkRowTitles(QWidget* root) {
  std::vector<Shrunk> found;
  for (auto* row : root->findChildren<app::SettingRow*>()) {
    app::KitLabel* title = row->title();
    if (!row->isVisibleTo(root) || !title || title->width() <= 0) continue;
    const app::TextStyle own = title->style();
    const double drawn = title->styleAt(title->width()).scale;
    if (drawn >= own.scale - 1e-6) continue;
    // The row's line: the title may have all of it.
    const int line = title->parentWidget() ? title->parentWidget()->width() : title->width();
    if (app::KitText::widestWord(title->text(), own) <= line) {
      found.push_back({title->text().toStdString() + " (" + std::to_string(title->width()) + " of " +
                           std::to_string(line) + " for a word of " +
                           std::to_string(int(std::ceil(app::KitText::widestWord(title->text(), own)))) + ")",
                       drawn / own.scale});
    }
  }
  return found;
}

// A text the kit drew: what it says, where, at what size, whether it was cut.
struct Drawn {
  std::string text, where;
  const QWidget* widget;
  app::TextStyle style;
  bool cut;
  double room;
};

// Every text the kit draws on `layer` as it is painted whole: the layer as
// it shows, and the whole of every scroll area's content in it, so a text
// scrolled out of view is painted too.
inline std::vector<Drawn> drawnTexts(QWidget* layer) {
  std::vector<Drawn> drawn;
  app::KitText::setDrawWatch([&drawn](const app::KitText::Block& block, const app::TextStyle& style, QPainter& p) {
    const auto* widget = dynamic_cast<const QWidget*>(p.device());
    if (block.text.isEmpty() && block.lines.join(QString()).isEmpty()) return;
    drawn.push_back({(block.text.isEmpty() ? block.lines.join(QLatin1Char(' ')) : block.text).toStdString(),
                     widget ? describe(widget) : std::string("?"), widget, style, block.cut, block.room});
  });
  (void)layer->grab();
  for (auto* area : layer->findChildren<QScrollArea*>()) {
    if (area->isVisibleTo(layer) && area->widget()) (void)area->widget()->grab();
  }
  app::KitText::setDrawWatch({});
  return drawn;
}

// The least window the app opens is this wide.
inline constexpr int kLeastWindowWidth = 390;

// Every text cut with an ellipsis on `layer` that was not written so (a
// text that ends in one). Only in a window narrower than the app ever opens
// may a text be cut that its lines cannot hold even at the smallest size a
// text is set at (a long German compound at twice the text size).
inline std::vector<Drawn> cutTexts(const std::vector<Drawn>& drawn, int windowWidth) {
  std::vector<Drawn> cut;
  for (const Drawn& d : drawn) {
    if (!d.cut || QString::fromStdString(d.text).endsWith(QChar(0x2026))) continue;
    if (windowWidth < kLeastWindowWidth) {
      // The floor is a share of the size the text is set at before it fits.
      const auto* label = qobject_cast<const app::KitLabel*>(d.widget);
      app::TextStyle floor = label ? label->style() : d.style;
      floor.scale *= app::KitText::kFitFloor;
      const int lines = label ? label->maxLines() : 1;
      if (app::KitText::layout(QString::fromStdString(d.text), floor, d.room, lines).cut) continue;
    }
    const bool again = std::any_of(cut.begin(), cut.end(), [&](const Drawn& c) { return c.text == d.text && c.where == d.where; });
    if (!again) cut.push_back(d);
  }
  return cut;
}

// Every shown empty field below `root` whose hint Qt would cut: wider than
// the room for text the field has.
inline std::vector<Elided> cutHints(QWidget* root) {
  std::vector<Elided> found;
  for (auto* field : root->findChildren<QLineEdit*>()) {
    if (!field->isVisibleTo(root) || !field->text().isEmpty() || field->placeholderText().isEmpty()) continue;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth = field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect room = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field)
                           .marginsRemoved(field->textMargins())
                           .adjusted(2, 0, -2, 0);
    const double needed = QFontMetricsF(field->font()).horizontalAdvance(field->placeholderText());
    if (needed > room.width() + 0.5) {
      found.push_back({field->placeholderText().toStdString(), field->width(), room.width(), int(std::ceil(needed))});
    }
  }
  return found;
}

// Whether a widget lies inside something pressed.
inline bool pressed(const QWidget* w) {
  for (; w; w = w->parentWidget()) {
    if (qobject_cast<const app::Pressable*>(w)) return true;
  }
  return false;
}

// The buttons of one dialog whose labels stand at another text size than
// the first one's: their texts and sizes. A button's label is a
// text in the button style on something that is pressed.
inline std::vector<std::string> mixedButtonSizes(const std::vector<Drawn>& drawn) {
  std::vector<std::string> found;
  struct First {
    const app::Route* route;
    std::string text;
    double size;
  };
  std::vector<First> firsts;
  for (const Drawn& d : drawn) {
    if (!d.widget || !pressed(d.widget)) continue;
    const app::Route* route = app::Route::of(d.widget);
    if (!route || route->kind() != app::Route::Kind::Dialog) continue;
    const app::TextStyle button = app::ThemeX::ty(d.widget).button();
    if (d.style.size != button.size || d.style.weight != button.weight) continue;
    auto first = std::find_if(firsts.begin(), firsts.end(), [&](const First& f) { return f.route == route; });
    if (first == firsts.end()) {
      firsts.push_back({route, d.text, d.style.scaledSize()});
    } else if (std::abs(first->size - d.style.scaledSize()) > 0.01) {
      found.push_back("\"" + d.text + "\" at " + std::to_string(d.style.scaledSize()) + " beside \"" + first->text +
                      "\" at " + std::to_string(first->size));
    }
  }
  return found;
}

// The main button of a focus card that the floating tab bar covers: where
// it and the bar meet, by how much.
inline std::vector<std::string> buttonsUnderTheTabBar(QWidget* layer) {
  std::vector<std::string> found;
  const QWidget* window = layer->window();
  QWidget* bar = nullptr;
  for (auto* tabs : window->findChildren<QWidget*>(QStringLiteral("tabBalk"))) {
    if (tabs->isVisible()) bar = tabs->findChild<app::Capsule*>();
  }
  if (!bar || !bar->isVisible()) return found;
  const QRect barAt(bar->mapTo(window, QPoint()), bar->size());
  for (auto* frame : layer->findChildren<app::FocusCardFrame*>()) {
    QWidget* button = frame->button();
    if (!frame->isVisibleTo(layer) || !button || !button->isVisibleTo(layer)) continue;
    // The disc, not the room it leaves its glow.
    const QRect disc = button->rect().marginsRemoved(button->contentsMargins());
    const QRect at(button->mapTo(window, disc.topLeft()), disc.size());
    const QRect both = at & barAt;
    if (!both.isEmpty()) {
      found.push_back(describe(button) + " from " + std::to_string(at.top()) + " to " + std::to_string(at.bottom()) +
                      " meets the tab bar from " + std::to_string(barAt.top()) + " (" +
                      std::to_string(both.height()) + " high)");
    }
  }
  return found;
}

// A sheet or dialog that is not as tall as what it holds asks while it has
// the room: it scrolls or cuts what it could show, or stands taller than
// its content. Its height, the height its content asks at its width, the
// most it may take, and the scroll area that scrolls below that.
struct Unfit {
  int height, wanted, room;
  std::string scrolls;
};

inline std::optional<Unfit> unfitRoute(const app::Route* route) {
  if (!route || route->kind() == app::Route::Kind::Page || !route->content()) return std::nullopt;
  QWidget* content = route->content();
  const int width = route->box()->width();
  const int wanted = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
  const int height = route->box()->height();
  const int room = route->room();
  if (std::abs(height - std::min(wanted, room)) > 1) return Unfit{height, wanted, room, {}};
  if (height >= room - 1) return std::nullopt;
  // Below its room nothing of the sheet scrolls: its body, or the route's
  // own scroll area around the whole content.
  std::vector<const QAbstractScrollArea*> areas;
  for (auto* column : route->findChildren<app::ScrollColumn*>()) areas.push_back(column);
  if (auto* whole = route->findChild<QAbstractScrollArea*>(QStringLiteral("routeScroll"))) areas.push_back(whole);
  for (const QAbstractScrollArea* area : areas) {
    if (area->isVisibleTo(route) && area->verticalScrollBar()->maximum() > 0) {
      return Unfit{height, wanted, room, describe(area) + " scrolls " + std::to_string(area->verticalScrollBar()->maximum())};
    }
  }
  return std::nullopt;
}

// Where an opened part of a sheet is hidden: by the view of a scroll area
// around it (under the sheet's fixed buttons, or scrolled away), by the
// sheet's box or by the window. Empty when it is wholly in view.
inline std::vector<std::string> hiddenPart(const QWidget* part) {
  std::vector<std::string> hidden;
  const QWidget* window = part->window();
  const QRect at(part->mapTo(window, QPoint()), part->size());
  for (const QWidget* box = part->parentWidget(); box && box != window; box = box->parentWidget()) {
    const bool view = isViewport(box);
    const bool routeBox = box->objectName() == QStringLiteral("routeBox");
    if (!view && !routeBox) continue;
    const QRect seen(box->mapTo(window, QPoint()), box->size());
    if (!seen.contains(at)) {
      hidden.push_back((view ? describe(box->parentWidget()) + "'s view " : std::string("the sheet's box ")) + "shows " +
                       std::to_string((seen & at).height()) + " of its " + std::to_string(at.height()));
    }
  }
  if (!window->rect().contains(at)) hidden.push_back("the window cuts it");
  return hidden;
}

// Fails the running test for everything on `layer` (a window, or the top
// route with its sheet) that a user would see as broken, naming `what`.
inline void expectShownWhole(QWidget* layer, const std::string& what) {
  if (const auto unfit = unfitRoute(qobject_cast<app::Route*>(layer))) {
    ADD_FAILURE() << what << ": the sheet is " << unfit->height << " high for content that asks " << unfit->wanted
                  << " with room for " << unfit->room << (unfit->scrolls.empty() ? "" : ", and " + unfit->scrolls);
  }
  for (const testing::Past& p : testing::pastTheWindow(layer)) {
    ADD_FAILURE() << what << ": " << p.what << " lies from (" << p.left << ", " << p.top << ") to (" << p.right
                  << ", " << p.bottom << ") in a window " << layer->window()->width() << "x" << layer->window()->height();
  }
  for (const testing::Cut& c : testing::cutLabels(layer)) {
    ADD_FAILURE() << what << ": \"" << c.text << "\" at " << c.width << " wide has " << c.height << " of the "
                  << c.needed << " its text needs";
  }
  for (const testing::Cut& c : testing::cutButtons(layer)) {
    ADD_FAILURE() << what << ": the button " << c.text << " shows " << c.height << " of its " << c.needed;
  }
  for (const testing::Cut& c : testing::tightWheels(layer)) {
    ADD_FAILURE() << what << ": the rows of " << c.text << " are " << c.height << " high for lines of " << c.needed;
  }
  for (const testing::Overlap& o : testing::overlappingTexts(layer)) {
    ADD_FAILURE() << what << ": \"" << o.first << "\" and \"" << o.second << "\" are drawn over each other ("
                  << o.width << "x" << o.height << ")";
  }
  for (const testing::Split& s : testing::splitWords(layer)) {
    ADD_FAILURE() << what << ": \"" << s.text << "\" breaks inside a word before \"" << s.line << "\"";
  }
  for (const testing::Shrunk& s : testing::shrunkRowTitles(layer)) {
    ADD_FAILURE() << what << ": the row \"" << s.text << "\" is drawn at " << s.share << " of its text size";
  }
  for (const testing::Elided& e : testing::cutTitles(layer)) {
    ADD_FAILURE() << what << ": the title \"" << e.text << "\" is cut at " << e.width << " wide (it fits in "
                  << e.needed << " at its smallest)";
  }
  for (const testing::Elided& e : testing::elidedWithRoom(layer)) {
    ADD_FAILURE() << what << ": \"" << e.text << "\" is set smaller or cut at " << e.width << " wide with room for " << e.room
                  << " (it needs " << e.needed << ")";
  }
  const std::vector<Drawn> drawn = drawnTexts(layer);
  for (const Drawn& d : cutTexts(drawn, layer->window()->width())) {
    ADD_FAILURE() << what << ": \"" << d.text << "\" is drawn cut by " << d.where;
  }
  for (const std::string& m : mixedButtonSizes(drawn)) ADD_FAILURE() << what << ": the button " << m;
  for (const testing::Elided& e : cutHints(layer)) {
    ADD_FAILURE() << what << ": the hint \"" << e.text << "\" is cut in " << e.room << " (it needs " << e.needed << ")";
  }
  for (const std::string& b : buttonsUnderTheTabBar(layer)) ADD_FAILURE() << what << ": " << b;
}

}  // namespace vamsu::testing
