#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/KitGlyphs.h"

namespace vamsu::app {

class KitLabel;
class PageFrame;
struct GradeItem;

// The first kit generation: the elements the older pages (the course page,
// the document screens, some sheets) are built from. Its texts are Dutch.

// A glyph of this generation painted in a palette colour; it takes no
// pointer.
class GlyphView : public KitWidget {
  Q_OBJECT

 public:
  GlyphView(KitGlyph glyph, double size, KitColor color, QWidget* parent = nullptr);

  KitGlyph glyph() const { return glyph_; }
  void setGlyph(KitGlyph glyph);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  KitGlyph glyph_;
  double size_;
  KitColor color_;
};

// A full-width card in `surface`, radius 20, around a child.
class AppCard : public KitWidget {
  Q_OBJECT

 public:
  AppCard(QWidget* child, QMargins padding, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A titled card: a header row 32 high (title or title view, note, count,
// and a trailing view), then its children.
class Section : public KitWidget {
  Q_OBJECT

 public:
  struct Header {
    QString title{};
    QWidget* titleView = nullptr;
    QWidget* trailing = nullptr;
    std::optional<int> count{};
    QString note{};
  };

  Section(Header header, const std::vector<QWidget*>& children, QWidget* parent = nullptr);

 protected:
  void themeChanged() override;

 private:
  void pad();
  AppCard* card_;
  QWidget* inner_;
};

// A small rounded label with an optional glyph.
class Pill : public KitWidget {
  Q_OBJECT

 public:
  Pill(const QString& text, QWidget* parent = nullptr, KitColor fill = {}, KitColor foreground = {},
       std::optional<KitGlyph> glyph = std::nullopt);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  KitColor fill_;
  KitColor foreground_;
  std::optional<KitGlyph> glyph_;
};

// A round icon button of 36 (wide) or 44 (narrow), filled in `button` or on
// `surface`, with a tooltip.
class IconBtn : public KitWidget {
  Q_OBJECT

 public:
  IconBtn(KitGlyph glyph, std::function<void()> onTap, const QString& tooltip, bool filled,
          QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void themeChanged() override;
};

// A link in `button`: an optional glyph and the label.
class LinkBtn : public KitWidget {
  Q_OBJECT

 public:
  LinkBtn(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr,
          std::optional<KitGlyph> glyph = std::nullopt);
};

// A thin progress bar with round ends.
class MiniBar : public KitWidget {
  Q_OBJECT

 public:
  MiniBar(double value, KitColor fill, double height, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double value_;
  KitColor fill_;
  double height_;
};

// The line a list shows when it has nothing.
class EmptyLine : public KitWidget {
  Q_OBJECT

 public:
  explicit EmptyLine(const QString& text, QWidget* parent = nullptr);
};

// Numbered steps under an optional title.
class StepList : public KitWidget {
  Q_OBJECT

 public:
  StepList(const QStringList& steps, const QString& title = {}, QWidget* parent = nullptr);
};

// The divider between rows of the first generation.
class RowLine : public KitWidget {
  Q_OBJECT

 public:
  explicit RowLine(QWidget* parent = nullptr);
};

// The views with a `RowLine` between each two.
std::vector<QWidget*> separated(const std::vector<QWidget*>& views);

// An older page: a `PageFrame` whose header is the eyebrow, the title with
// its actions, and an extra header view.
class Screen : public KitWidget {
  Q_OBJECT

 public:
  struct Header {
    QString title{};
    QString eyebrow{};
    std::vector<QWidget*> actions{};
    std::function<void()> back{};
    QWidget* extra = nullptr;
  };

  Screen(Header header, const std::vector<QWidget*>& children, QWidget* parent = nullptr);

  PageFrame* frame() const { return frame_; }

 private:
  PageFrame* frame_;
};

// A text to copy: selectable, with a "Kopieer" button that says
// "Gekopieerd" until 2 s after the last copy.
class CopyField : public KitWidget {
  Q_OBJECT

 public:
  static constexpr int kCopiedMs = 2000;

  explicit CopyField(const QString& text, QWidget* parent = nullptr);
  ~CopyField() override;

  bool copied() const { return copied_; }
  QString buttonText() const;
  QWidget* button() const { return button_; }

 private:
  void copy();
  void setCopied(bool copied);

  QString text_;
  bool copied_ = false;
  TimerSource* timers_ = nullptr;
  TimerId reset_ = 0;
  QWidget* button_;
  KitLabel* buttonLabel_;
};

// What a grade item without a result asks: "Gehaald?" for an item without
// weight that is no exam, else "Cijfer invullen".
QString resultAsk(const GradeItem& item);
// The item's day (or days) and times: "Datum onbekend" without a date.
QString whenText(const GradeItem& item);

}  // namespace vamsu::app
