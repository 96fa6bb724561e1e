#include "app/ui/kit/KitText.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QResizeEvent>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "app/ui/theme/AppTheme.h"

namespace vamsu::app {
namespace KitText {
namespace {

double digitCell(const QFontMetricsF& fm) {
  double cell = 0;
  for (char d = '0'; d <= '9'; ++d) cell = std::max(cell, fm.horizontalAdvance(QChar(d)));
  return cell;
}

double lineWidth(const QString& line, const QFontMetricsF& fm, bool tabular) {
  if (!tabular) return fm.horizontalAdvance(line);
  const double cell = digitCell(fm);
  double width = 0;
  QString run;
  for (const QChar ch : line) {
    if (ch.isDigit()) {
      width += fm.horizontalAdvance(run) + cell;
      run.clear();
    } else {
      run += ch;
    }
  }
  return width + fm.horizontalAdvance(run);
}

void drawLine(QPainter& p, double x, double baseline, const QString& line, const QFontMetricsF& fm,
              bool tabular) {
  if (!tabular) {
    p.drawText(QPointF(x, baseline), line);
    return;
  }
  const double cell = digitCell(fm);
  QString run;
  const auto flush = [&] {
    if (run.isEmpty()) return;
    p.drawText(QPointF(x, baseline), run);
    x += fm.horizontalAdvance(run);
    run.clear();
  };
  for (const QChar ch : line) {
    if (!ch.isDigit()) {
      run += ch;
      continue;
    }
    flush();
    const double advance = fm.horizontalAdvance(ch);
    p.drawText(QPointF(x + (cell - advance) / 2, baseline), QString(ch));
    x += cell;
  }
  flush();
}

}  // namespace

int titleLines(double textScale) { return textScale > 1.3 ? 2 : 1; }

QString shownPart(const QString& text, int maxLines) {
  // A line of the narrowest letters across a 4K screen holds fewer than a
  // thousand. A text without a line limit (a task's notes) is shown whole
  // up to some pages' worth, still laid out in a blink.
  const qsizetype most = maxLines > 0 ? qsizetype{1000} * std::min(maxLines, 4) : 20'000;
  if (text.size() <= most) return text;
  qsizetype cut = most;
  if (text.at(cut - 1).isHighSurrogate()) --cut;  // never half a letter
  return text.left(cut) + QChar(0x2026);
}

namespace {

// What a text's width depends on: its letters and its font.
struct Measured {
  QString text;
  QString family;
  int weight;
  double size;
  double letterSpacing;
  bool tabular;
  bool operator==(const Measured&) const = default;
};

size_t qHash(const Measured& m, size_t seed = 0) {
  return qHashMulti(seed, m.text, m.family, m.weight, m.size, m.letterSpacing, m.tabular);
}

}  // namespace

double naturalWidth(const QString& whole, const TextStyle& style) {
  // Layouts ask every label for its size hint again and again (a wrap of
  // chips for each line it tries); the font engine measures the same text
  // each time, so the widths are kept. Fonts do not change while the app
  // runs; the text scale is part of the size.
  static QHash<Measured, double> widths;
  const QString text = shownPart(whole, 1);
  Measured key{text, style.family, style.weight, style.scaledSize(), style.letterSpacing, style.tabular};
  if (const auto it = widths.constFind(key); it != widths.constEnd()) return *it;
  if (widths.size() > 4096) widths.clear();
  const QFontMetricsF fm(style.font());
  const double width = lineWidth(text, fm, style.tabular);
  widths.insert(std::move(key), width);
  return width;
}

namespace {

// How far the letters of a line reach above and below its line box.
struct Ink {
  double above = 0;
  double below = 0;
};

Ink inkBeyond(const QString& line, const TextStyle& style) {
  if (line.isEmpty()) return {};
  // Asked on every layout of the label, so kept like the widths.
  static QHash<Measured, Ink> inks;
  Measured key{line, style.family, style.weight, style.scaledSize(), style.letterSpacing, style.tabular};
  if (const auto it = inks.constFind(key); it != inks.constEnd()) return *it;
  if (inks.size() > 4096) inks.clear();
  const QFontMetricsF fm(style.font());
  const double lineHeight = style.lineHeight();
  const double baseline = (lineHeight - (fm.ascent() + fm.descent())) / 2 + fm.ascent();
  const QRectF letters = fm.tightBoundingRect(line);
  // Whole pixels, so lines stay on the pixel grid.
  const Ink ink{std::ceil(std::max(0.0, -letters.top() - baseline)),
                std::ceil(std::max(0.0, letters.bottom() - (lineHeight - baseline)))};
  inks.insert(std::move(key), ink);
  return ink;
}

// The lines of a text that wraps at a width, between words only; kept for
// the text, font and width, since a layout asks a label for its height at
// the same width again and again.
struct Broken {
  Measured text;
  double width;
  int maxLines;
  bool operator==(const Broken&) const = default;
};

size_t qHash(const Broken& b, size_t seed = 0) { return qHashMulti(seed, b.text, b.width, b.maxLines); }

// Where a line may not break although there is a space: the space French
// sets before "?", "!", ":", ";" and "»" (and after "«") holds its sign to
// the word, so a line never starts with the sign; and a figure holds to the
// word after it ("1 app", "12 min"), so a number never stands on a line
// without its unit. Such spaces become no-break spaces, one for one.
QString held(const QString& text) {
  QString shaped = text;
  qsizetype figureFrom = -1;  // where the run of figure characters before `i` began
  for (qsizetype i = 0; i < shaped.size(); ++i) {
    const QChar c = shaped.at(i);
    if (c != QLatin1Char(' ')) {
      const bool figure = c.isDigit() || (figureFrom >= 0 && (c == u'.' || c == u',' || c == u':'));
      if (!figure) {
        figureFrom = -1;
      } else if (figureFrom < 0 && (i == 0 || shaped.at(i - 1).isSpace())) {
        figureFrom = i;
      }
      continue;
    }
    const bool before = i + 1 < shaped.size() && QStringView(u"?!:;\u00bb").contains(shaped.at(i + 1));
    const bool after = i > 0 && shaped.at(i - 1) == QChar(0x00ab);
    const bool number = figureFrom >= 0 && shaped.at(i - 1).isDigit() && i + 1 < shaped.size() &&
                        shaped.at(i + 1).isLetter();
    if (before || after || number) shaped[i] = QChar(0x00a0);
    figureFrom = -1;
  }
  return shaped;
}

// A text's lines at a width, and whether the last one or a word was cut.
struct Wrapped {
  QStringList lines;
  bool cut = false;
};

Wrapped brokenLines(const QString& text, const TextStyle& style, double available, int maxLines) {
  static QHash<Broken, Wrapped> kept;
  Broken key{{text, style.family, style.weight, style.scaledSize(), style.letterSpacing, style.tabular},
             available,
             maxLines};
  if (const auto it = kept.constFind(key); it != kept.constEnd()) return *it;
  if (kept.size() > 4096) kept.clear();
  Wrapped wrapped;
  QStringList& lines = wrapped.lines;
  const QFont font = style.font();
  const QFontMetricsF fm(font);
  QTextLayout layout(held(text), font);
  QTextOption option;
  // Between words only: a word is never split over two lines.
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(available);
    const bool last = maxLines > 0 && lines.size() + 1 == maxLines;
    const int end = line.textStart() + line.textLength();
    if (last && end < text.size()) {
      lines << fm.elidedText(text.mid(line.textStart()), Qt::ElideRight, available);
      wrapped.cut = true;
      break;
    }
    QString shown = text.mid(line.textStart(), line.textLength()).trimmed();
    // A word wider than the line is cut at its end, never broken.
    if (naturalWidth(shown, style) > available + 0.01) {
      shown = fm.elidedText(shown, Qt::ElideRight, available);
      wrapped.cut = true;
    }
    lines << shown;
  }
  layout.endLayout();
  if (lines.isEmpty()) lines << QString();
  kept.insert(std::move(key), wrapped);
  return wrapped;
}

}  // namespace

Block layout(const QString& whole, const TextStyle& style, double width, int maxLines) {
  const QString text = shownPart(whole, maxLines);
  Block block;
  const double available = std::max(0.0, width);
  if (maxLines == 1) {
    // A line that fits needs no font made: its width is known.
    const double natural = naturalWidth(text, style);
    if (natural > available + 0.01) {
      const QString line = QFontMetricsF(style.font()).elidedText(text, Qt::ElideRight, available);
      block.lines << line;
      block.width = naturalWidth(line, style);
      block.cut = true;
    } else {
      block.lines << text;
      block.width = natural;
    }
    const Ink ink = inkBeyond(block.lines.first(), style);
    block.inkAbove = ink.above;
    block.inkBelow = ink.below;
  } else {
    Wrapped wrapped = brokenLines(text, style, available, maxLines);
    block.lines = std::move(wrapped.lines);
    block.cut = wrapped.cut;
    for (const QString& line : block.lines) block.width = std::max(block.width, naturalWidth(line, style));
    block.inkAbove = inkBeyond(block.lines.first(), style).above;
    block.inkBelow = inkBeyond(block.lines.last(), style).below;
  }
  block.height = block.lines.size() * style.lineHeight() + block.inkAbove + block.inkBelow;
  block.text = whole;
  block.room = available;
  return block;
}

double widestWord(const QString& whole, const TextStyle& style) {
  const QString text = shownPart(whole, 4);
  // Asked at every measure of a label that wraps; kept like the widths.
  static QHash<Measured, double> widests;
  Measured key{text, style.family, style.weight, style.scaledSize(), style.letterSpacing, style.tabular};
  if (const auto it = widests.constFind(key); it != widests.constEnd()) return *it;
  if (widests.size() > 4096) widests.clear();
  double widest = 0;
  // The breaks a line may take, on the text as its lines are broken; the
  // parts are measured in the text itself.
  QTextBoundaryFinder words(QTextBoundaryFinder::Line, held(text));
  qsizetype from = 0;
  while (words.toNextBoundary() >= 0) {
    const qsizetype to = words.position();
    widest = std::max(widest, naturalWidth(text.mid(from, to - from).trimmed(), style));
    from = to;
  }
  widests.insert(std::move(key), widest);
  return widest;
}

namespace {

// `style`, made smaller until `measure` of it fits `width`, down to the
// floor. Letters do not shrink quite in proportion (spacing, hinting): the
// share is tried and made a little smaller until the text fits. The floor
// keeps the text readable; a text still too wide there is cut by the
// layout.
template <typename Measure>
TextStyle shrunk(const TextStyle& style, double width, const Measure& measure) {
  if (width <= 0) return style;
  const double wide = measure(style);
  if (wide <= width + 0.01) return style;
  TextStyle smaller = style;
  double share = std::floor(width / wide * 100) / 100;
  for (int tries = 0; tries < 8 && share > kFitFloor; ++tries, share -= 0.01) {
    smaller.scale = style.scale * share;
    if (measure(smaller) <= width + 0.01) return smaller;
  }
  smaller.scale = style.scale * std::max(kFitFloor, share);
  return smaller;
}

}  // namespace

TextStyle fitWords(const TextStyle& style, const QString& text, double width) {
  return shrunk(style, width, [&text](const TextStyle& s) { return widestWord(text, s); });
}

TextStyle fitLine(const TextStyle& style, const QString& text, double width) {
  return shrunk(style, width, [&text](const TextStyle& s) { return naturalWidth(text, s); });
}

TextStyle fitLines(const TextStyle& style, const QString& text, double width, int maxLines) {
  if (maxLines == 1) return fitLine(style, text, width);
  const TextStyle words = fitWords(style, text, width);
  if (maxLines <= 0 || width <= 0 || !layout(text, words, width, maxLines).cut) return words;
  // A line at a share s of the size holds about 1 / s times the letters: a
  // text whose n lines (the last one partly) must go in m fits at a share
  // between m / n and m / (n - 1). Tried from the top of that down until it
  // fits, or to the floor, where the last line is cut after all.
  const double needs = layout(shownPart(text, maxLines), words, width, 0).lines.size();
  const double from = words.scale / style.scale;
  double share = from * std::min(1.0, maxLines / std::max(needs - 1, 1.0) + 0.01);
  TextStyle smaller = style;
  for (; share > kFitFloor; share -= 0.01) {
    smaller.scale = style.scale * share;
    if (!layout(text, smaller, width, maxLines).cut) return smaller;
  }
  smaller.scale = style.scale * kFitFloor;
  return smaller;
}

namespace {
DrawWatch& drawWatch() {
  static DrawWatch watch;
  return watch;
}
}  // namespace

void setDrawWatch(DrawWatch watch) { drawWatch() = std::move(watch); }

void draw(QPainter& p, QPointF topLeft, double width, const Block& block, const TextStyle& style,
          Qt::Alignment align, const QColor& color) {
  if (drawWatch()) drawWatch()(block, style, p);
  const QFont font = style.font();
  const QFontMetricsF fm(font);
  p.save();
  p.setFont(font);
  p.setPen(color);
  const double lineHeight = style.lineHeight();
  // The line's leading is shared above and below the letters.
  const double lead = (lineHeight - (fm.ascent() + fm.descent())) / 2;
  double top = topLeft.y() + block.inkAbove;
  for (const QString& line : block.lines) {
    const double w = naturalWidth(line, style);
    double x = topLeft.x();
    if (align & Qt::AlignRight) x += width - w;
    else if (align & Qt::AlignHCenter) x += (width - w) / 2;
    drawLine(p, x, top + lead + fm.ascent(), line, fm, style.tabular);
    top += lineHeight;
  }
  p.restore();
}

}  // namespace KitText

KitLabel::KitLabel(const QString& text, Style style, int maxLines, QWidget* parent)
    : KitWidget(parent), text_(text), style_(std::move(style)), maxLines_(maxLines) {
  setAccessibleName(KitText::shownPart(text_, 0));
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(maxLines_ != 1);
  setSizePolicy(policy);
}

void KitLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(KitText::shownPart(text_, 0));
  updateGeometry();
  update();
}

void KitLabel::setStyle(Style style) {
  style_ = std::move(style);
  updateGeometry();
  update();
}

void KitLabel::setMaxLines(int maxLines) {
  if (maxLines == maxLines_) return;
  maxLines_ = maxLines;
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(maxLines_ != 1);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

void KitLabel::setMaxLines(std::function<int(const QWidget*)> maxLines) {
  maxLinesFn_ = std::move(maxLines);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

void KitLabel::setRowLines() {
  setMaxLines([](const QWidget* w) { return KitText::titleLines(ThemeX::textScale(w)); });
}

int KitLabel::maxLines() const { return maxLinesFn_ ? maxLinesFn_(this) : maxLines_; }

void KitLabel::setAlignment(Qt::Alignment align) {
  if (align == align_) return;
  align_ = align;
  update();
}

void KitLabel::setUnscaled(bool unscaled) {
  unscaled_ = unscaled;
  updateGeometry();
  update();
}

TextStyle KitLabel::style() const {
  TextStyle s = style_(this);
  if (unscaled_) s.scale = 1;
  return s;
}

TextStyle KitLabel::styleAt(double width) const { return fitted(style(), maxLines(), width); }

// Each public call reads the style and the line limit once (both walk up
// the label's parents) and hands them down.
TextStyle KitLabel::fitted(const TextStyle& s, int lines, double width) const {
  if (!hasHeightForWidth() || lines == 1) return KitText::fitLine(s, text_, width);
  // Within a line limit the letters are set smaller before the last line
  // is cut; without one only a word too wide for the line is.
  return KitText::fitLines(s, text_, width, lines);
}

QRectF KitLabel::textRect() const {
  const int lines = maxLines();
  const TextStyle s = fitted(style(), lines, width());
  const KitText::Block block = KitText::layout(text_, s, width(), lines);
  const double top = lines == 1 && !hasHeightForWidth() ? (height() - block.height) / 2 : 0;
  double x = 0;
  if (align_ & Qt::AlignRight) x = width() - block.width;
  else if (align_ & Qt::AlignHCenter) x = (width() - block.width) / 2;
  return {x, top, block.width, block.height};
}

QStringList KitLabel::shownLines() const {
  const int lines = maxLines();
  return KitText::layout(text_, fitted(style(), lines, width()), width(), lines).lines;
}

int KitLabel::lineHeight(const TextStyle& base, int lines) const {
  // A one-line label set smaller to fit keeps the height of its whole
  // size, so its row does not move when the window narrows.
  const bool oneLine = !hasHeightForWidth() || lines == 1;
  const TextStyle s = testAttribute(Qt::WA_Resized) && !oneLine ? fitted(base, lines, width()) : base;
  return static_cast<int>(std::ceil(KitText::layout(text_, s, KitText::naturalWidth(text_, s) + 1, 1).height));
}

int KitLabel::heightAt(const TextStyle& base, int lines, int width) const {
  if (lines == 1) return lineHeight(base, lines);
  // A layout asks at the width it has, also for a label kept narrower.
  width = std::min(width, maximumWidth());
  return static_cast<int>(std::ceil(KitText::layout(text_, fitted(base, lines, width), width, lines).height));
}

int KitLabel::hintedHeight(const TextStyle& base, int lines) const {
  if (!hasHeightForWidth() || !testAttribute(Qt::WA_Resized)) return lineHeight(base, lines);
  return std::max(lineHeight(base, lines), heightAt(base, lines, width()));
}

int KitLabel::textWidth() const { return textWidth(style()); }

int KitLabel::textWidth(const TextStyle& s) const { return static_cast<int>(std::ceil(KitText::naturalWidth(text_, s))); }

QSize KitLabel::sizeHint() const {
  const TextStyle s = style();
  return QSize(static_cast<int>(std::ceil(KitText::naturalWidth(text_, s))), hintedHeight(s, maxLines()));
}

QSize KitLabel::minimumSizeHint() const { return QSize(0, hintedHeight(style(), maxLines())); }

int KitLabel::heightForWidth(int width) const { return heightAt(style(), maxLines(), width); }

void KitLabel::resizeEvent(QResizeEvent* event) {
  KitWidget::resizeEvent(event);
  if (!hasHeightForWidth()) return;
  // Another width may need another number of lines; a container that cut
  // the label short is asked again.
  const TextStyle s = style();
  const int lines = maxLines();
  const int needed = heightAt(s, lines, event->size().width());
  const bool moreLines = event->oldSize().width() < 0 || needed != heightAt(s, lines, event->oldSize().width());
  if (moreLines || event->size().height() < needed) updateGeometry();
}

void KitLabel::paintEvent(QPaintEvent*) {
  const int lines = maxLines();
  const TextStyle s = fitted(style(), lines, width());
  const KitText::Block block = KitText::layout(text_, s, width(), lines);
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  const double top = lines == 1 && !hasHeightForWidth() ? (height() - block.height) / 2 : 0;
  KitText::draw(p, QPointF(0, top), width(), block, s, align_, s.color.value_or(ThemeX::c(this).text));
}

SpanLabel::SpanLabel(std::vector<Span> spans, KitLabel::Style style, QWidget* parent)
    : KitWidget(parent), spans_(std::move(spans)), style_(std::move(style)) {
  setAccessibleName(KitText::shownPart(text(), 1));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QString SpanLabel::text() const {
  QString whole;
  for (const Span& span : spans_) whole += span.text;
  return whole;
}

QSize SpanLabel::sizeHint() const {
  const TextStyle s = style_(this);
  return {static_cast<int>(std::ceil(KitText::naturalWidth(text(), s))) + 1,
          static_cast<int>(std::ceil(s.lineHeight()))};
}

QSize SpanLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void SpanLabel::paintEvent(QPaintEvent*) {
  // Set smaller as a whole before it is cut, as a label's line is.
  const TextStyle s = KitText::fitLine(style_(this), text(), width());
  const AppColors& c = ThemeX::c(this);
  const KitText::Block laid = KitText::layout(text(), s, width(), 1);
  const QString shown = laid.lines.value(0);
  const double top = (height() - s.lineHeight()) / 2;
  QPainter p(this);
  double x = 0;
  int at = 0;
  for (const Span& span : spans_) {
    if (at >= shown.size()) break;
    // The part of this span that is shown; the ellipsis goes with the span
    // it cuts.
    const bool last = at + span.text.size() >= shown.size();
    const QString part = last ? shown.mid(at) : shown.mid(at, span.text.size());
    at += part.size();
    const QColor color = span.color ? span.color(c) : s.color.value_or(c.text);
    KitText::Block block{{part}, 0, s.lineHeight()};
    // The part the line is cut in carries the cut, for the whole text.
    block.cut = last && laid.cut;
    block.text = laid.text;
    KitText::draw(p, QPointF(x, top), width() - x, block, s, Qt::AlignLeft, color);
    x += KitText::naturalWidth(part, s);
  }
}

}  // namespace vamsu::app
