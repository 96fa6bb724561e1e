#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/theme/SystemType.h"

class QPainter;

namespace vamsu::app {

// Draws text as the kit's styles say: the style's size times the page's
// text scale, its letter spacing and line height, a line limit with an
// ellipsis on the last line, and tabular figures (Qt 6.4 cannot switch the
// font feature, so digits are laid out in equal cells).
namespace KitText {

struct Block {
  QStringList lines;
  double width = 0;   // of the widest line
  double height = 0;  // lines × the style's line height, and the ink room
  // Room for letters that reach beyond their line box (the dots of a
  // display face's "Ü" above a tight title line): above the first line and
  // below the last, so no letter is cut at the label's edge.
  double inkAbove = 0;
  double inkBelow = 0;
  // The layout cut the text: a line ends in an ellipsis it added.
  bool cut = false;
  // The text laid out, whole.
  QString text = QString();
  // The width it was laid out in.
  double room = 0;
};

// The part of a text that `maxLines` lines (0: no limit) could ever show in
// the widest window, ending in an ellipsis when it was cut. Laying out a
// text costs time and memory in proportion to all of it, however little of
// it shows (a course name of 10 MB held the window for 23 s), so every
// text is cut to this before it is shaped or measured.
QString shownPart(const QString& text, int maxLines);
// Breaks `text` into at most `maxLines` lines (0: no limit) of at most
// `width`, between words only; text beyond the last line ends it in an
// ellipsis, and so does a line whose one word is wider than `width`.
Block layout(const QString& text, const TextStyle& style, double width, int maxLines);
// The width of the widest part of `text` that a line cannot break (a word
// with what sticks to it).
double widestWord(const QString& text, const TextStyle& style);
// `style`, made smaller where a word of `text` would not fit `width`, down
// to half its size: a text that wraps scales a long word down before it
// would have to cut it.
TextStyle fitWords(const TextStyle& style, const QString& text, double width);
// `style`, made smaller where `text` on one line would not fit `width`,
// down to the same floor: a one-line text that is scaled down to fit is set
// smaller before it is cut.
TextStyle fitLine(const TextStyle& style, const QString& text, double width);
// `style`, made smaller where `text` would need more than `maxLines` lines
// of `width` (or a word would not fit a line), down to the same floor: a
// text with a line limit is set smaller within its lines before its last
// line is cut.
TextStyle fitLines(const TextStyle& style, const QString& text, double width, int maxLines);
// The smallest share of its size a text is set at to fit.
inline constexpr double kFitFloor = 0.5;
// The lines a row title may take at a text scale: 2 above 1.3, else 1.
int titleLines(double textScale);
// The width of the text on one line.
double naturalWidth(const QString& text, const TextStyle& style);
// Told of every block drawn, in the style it is drawn in (the painter
// names the widget it paints); none by default. What a user could not read
// whole (a block the layout cut) is found this way on any screen, whichever
// widget laid the text out.
using DrawWatch = std::function<void(const Block& block, const TextStyle& style, QPainter& painter)>;
void setDrawWatch(DrawWatch watch);
// Draws a block with its top left at `topLeft`, each line aligned within
// `width`.
void draw(QPainter& painter, QPointF topLeft, double width, const Block& block, const TextStyle& style,
          Qt::Alignment align, const QColor& color);

}  // namespace KitText

// A text in one of the theme's styles, painted by `KitText`. The style is
// read when the label lays out and paints; a style without a colour draws
// in the theme's `text`. A text that needs more room than its lines give
// (a large text scale, a narrow window) is set smaller, down to half its
// size, before its last line is cut; a one-line label keeps the height of
// its whole size, so its row does not move.
class KitLabel : public KitWidget {
  Q_OBJECT

 public:
  using Style = std::function<TextStyle(const QWidget* context)>;

  KitLabel(const QString& text, Style style, int maxLines = 1, QWidget* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  void setStyle(Style style);
  void setMaxLines(int maxLines);
  // The line limit read when the label lays out (a row title's limit
  // follows the page's text scale).
  void setMaxLines(std::function<int(const QWidget*)> maxLines);
  // The line limit of a row's title: more than one line where the page's
  // text scale is large (`KitText::titleLines`).
  void setRowLines();
  int maxLines() const;
  void setAlignment(Qt::Alignment align);
  Qt::Alignment alignment() const { return align_; }
  // The label keeps its size when the page's text is scaled.
  void setUnscaled(bool unscaled);
  TextStyle style() const;
  // The style it draws in at a width: a label that wraps makes its letters
  // smaller when one of its words would not fit the width.
  TextStyle styleAt(double width) const;
  // The lines shown at the current width.
  QStringList shownLines() const;
  // The width of its whole text on one line, as its hint says.
  int textWidth() const;
  // The same questions for a caller that already holds the label's style
  // and line limit (a row that measures its pieces), as reading them walks
  // up the label's parents each time.
  int textWidth(const TextStyle& style) const;
  int heightForWidth(int width, const TextStyle& style, int lines) const { return heightAt(style, lines, width); }
  // Where its lines are drawn, in its own coordinates.
  QRectF textRect() const;

  // A label that wraps reports, in its hints too, the height of all its
  // lines at the width it was given, and asks its container for that height
  // again whenever a new width needs another one. So every container holds
  // its lines whole, also one that places its children by their hints;
  // before it has a width it counts as one line.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return maxLines_ != 1 || bool(maxLinesFn_); }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TextStyle fitted(const TextStyle& style, int lines, double width) const;
  int lineHeight(const TextStyle& style, int lines) const;
  int heightAt(const TextStyle& style, int lines, int width) const;
  // The height the hints report: all lines at the label's width.
  int hintedHeight(const TextStyle& style, int lines) const;

  QString text_;
  Style style_;
  int maxLines_;
  std::function<int(const QWidget*)> maxLinesFn_;
  Qt::Alignment align_ = Qt::AlignLeft;
  bool unscaled_ = false;
};

// One line of text in one style made of parts in different palette
// colours ("Bezig" · "Q2"), set smaller and cut with an ellipsis as a
// whole.
class SpanLabel : public KitWidget {
  Q_OBJECT

 public:
  struct Span {
    QString text;
    KitColor color;  // none: the style's colour
  };

  SpanLabel(std::vector<Span> spans, KitLabel::Style style, QWidget* parent = nullptr);

  QString text() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Span> spans_;
  KitLabel::Style style_;
};

}  // namespace vamsu::app
