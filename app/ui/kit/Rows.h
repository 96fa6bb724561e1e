#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;
class Pressable;

// The widget that paints the hover highlights of the rows inside it, under
// them: a card's surface or a page's content. A highlight reaches `bleed`
// beyond its row's sides, into the card's padding or the page's margin,
// which a row could not paint itself.
class HoverHost {
 public:
  // Marks `host` as the place where the rows inside it are highlighted.
  static void install(QWidget* host);
  // Shows or hides a row's highlight on the nearest host above it.
  static void show(QWidget* row, bool on, double bleed, KitColor color);
  // Paints the highlights of `host` (from its paintEvent, before anything
  // else it draws over them).
  static void paint(QWidget* host, QPainter& painter);
};

// A full-width 1-high line in the theme's `line`.
class Hairline : public KitWidget {
  Q_OBJECT

 public:
  explicit Hairline(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A rounded card (radius 20) in `surface` around a child, padded 24 (wide)
// or 20 (narrow) unless a padding is given; highlighted: an accent outline
// at 0.35. With a tap action the whole card is pressable.
class Surface : public KitWidget {
  Q_OBJECT

 public:
  Surface(QWidget* child, QWidget* parent = nullptr, std::function<void()> onTap = {}, bool highlighted = false,
          std::optional<double> padding = std::nullopt);

  QWidget* box() const { return box_; }
  bool highlighted() const { return highlighted_; }
  Pressable* pressable() const { return press_; }

 private:
  friend class SurfaceBox;
  bool highlighted_;
  std::optional<double> padding_;
  QWidget* box_;
  Pressable* press_ = nullptr;
};

// Rows stacked full width, each after the first with a hairline over its
// top edge from `dividerInset` to the end; the lines take no pointer. (The
// kit's row list; `Rows` is the study's list of table rows.)
class KitRows : public KitWidget {
  Q_OBJECT

 public:
  using Inset = std::function<double(const QWidget* context)>;

  KitRows(const std::vector<QWidget*>& rows, double dividerInset, QWidget* parent = nullptr);
  // Dividers whose inset depends on the layout (`KitRows::taskIndent`).
  KitRows(const std::vector<QWidget*>& rows, Inset dividerInset, QWidget* parent = nullptr);

  // Lines up dividers with the text of task rows: the check ring's size
  // (20 wide, 24 narrow) plus 12.
  static double taskIndent(const QWidget* context);

  const std::vector<QWidget*>& rows() const { return rows_; }
  const std::vector<Hairline*>& dividers() const { return dividers_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void placeDividers();

  std::vector<QWidget*> rows_;
  std::vector<Hairline*> dividers_;
  Inset inset_;
};

// A row that highlights while the pointer is over it (when enabled): a
// rectangle with radius 12 in its colour (`surface` unless given) behind it,
// reaching `bleed` beyond its sides.
class RowHover : public KitWidget {
  Q_OBJECT

 public:
  RowHover(QWidget* child, bool enabled, double bleed, QWidget* parent = nullptr, KitColor color = {});

  bool hovered() const { return hovered_; }
  QWidget* child() const { return child_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void setHovered(bool hovered);

  QWidget* child_;
  bool enabled_;
  double bleed_;
  KitColor color_;
  bool hovered_ = false;
};

// A row's content made tappable, highlighted on hover (bleed 12) only when
// it has a tap action.
RowHover* rowTap(QWidget* content, std::function<void()> onTap, QWidget* parent = nullptr, KitColor hover = {});

// A settings row: the title, and a value on the right (at most 2 lines),
// with a chevron when it opens something. The title takes its room before
// the value does, and two lines above a text scale of 1.3.
class SettingRow : public KitWidget {
  Q_OBJECT

 public:
  SettingRow(const QString& title, const QString& value, QWidget* parent = nullptr, KitColor valueColor = {},
             std::function<void()> onTap = {});

  KitLabel* title() const { return titleLabel_; }

 protected:
  void themeChanged() override;

 private:
  KitLabel* titleLabel_;
  bool hasValue_;
};

// The fill-in line: the plus-in-circle icon and a label, in `accent`, or
// in `bad` as a warning; pressable when it has an action.
class FillIn : public KitWidget {
  Q_OBJECT

 public:
  FillIn(const QString& label, bool warning, QWidget* parent = nullptr, std::function<void()> onTap = {});
};

// Days to go, right-aligned: "vandaag", "morgen", or the number over
// "dagen".
class Countdown : public KitWidget {
  Q_OBJECT

 public:
  explicit Countdown(int days, QWidget* parent = nullptr);

  QString dayText() const;
  bool showsDagen() const { return days_ > 1; }

 private:
  int days_;
};

}  // namespace vamsu::app
