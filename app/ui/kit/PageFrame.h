#pragma once

#include <QMargins>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/paint/AppIcons.h"

class QScrollArea;
class QVBoxLayout;

namespace vamsu::app {

class KitLabel;
class Pressable;
class Segments;

// The round header button: the icon at 18 on a `surface` circle of 36
// (wide) or 44 (narrow); a button named by its label, which is also its
// tooltip.
class HeaderCircle : public KitWidget {
  Q_OBJECT

 public:
  HeaderCircle(AppIcons icon, const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

  static double sizeOf(const QWidget* context) ;
  Pressable* pressable() const { return press_; }
  QSize sizeHint() const override;

 protected:
  void themeChanged() override;

 private:
  Pressable* press_;
};

// A page's title (two lines at most, a heading) with its header button on
// the first title line, and the subtitle under it.
class PageHeader : public KitWidget {
  Q_OBJECT

 public:
  PageHeader(const QString& title, const QString& subtitle, HeaderCircle* action, QWidget* parent = nullptr);

  // How far the header button sticks out above the title's first line;
  // the header is that much taller at its top.
  double lift() const;
  KitLabel* title() const { return title_; }
  KitLabel* subtitle() const { return subtitle_; }
  HeaderCircle* action() const { return action_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  double lineHeight() const;
  double rowHeight(int width) const;
  void place();

  KitLabel* title_;
  KitLabel* subtitle_ = nullptr;
  HeaderCircle* action_;
};

// A section's title (with " · " and a note in `textSoft`), one line, a
// heading; its control (segments) right after it; 12 below.
class SectionHeader : public KitWidget {
  Q_OBJECT

 public:
  SectionHeader(const QString& title, const QString& note = {}, QWidget* trailing = nullptr,
                QWidget* parent = nullptr);
};

// The frame of a page: one scrolling column, centred and at most
// `widest` wide, inside the side margins (44 wide, 20 narrow) and the
// safe-area insets of the run; the back button, the header and a gap above
// the children.
class PageFrame : public KitWidget {
  Q_OBJECT

 public:
  struct Header {
    QString title{};
    QString subtitle{};
    HeaderCircle* action = nullptr;
    QWidget* view = nullptr;  // replaces the whole default header
    std::function<void()> back{};
    std::optional<double> gap{};
  };

  PageFrame(Header header, QWidget* parent = nullptr);

  // The page's top inset: the safe top (at least 28) plus 24 wide or 8
  // narrow.
  static double top(const QWidget* context);
  // The widest content column: 860 in a tablet screenshot of a large
  // screen and whenever the lock core is in use (every run but tests),
  // else 1600.
  static double widest(const QWidget* context);

  void addChild(QWidget* child);
  // A child laid across the page's side margins, to the window's edges (a
  // landscape whose sky reaches them); it keeps what it shows in the
  // column itself (`columnIn`).
  void addWideChild(QWidget* child);
  // The page's column inside a child laid across its side margins: the
  // child's width less the side insets of the page around it.
  static std::pair<int, int> columnIn(const QWidget* wideChild);
  // The page's margins now: side, safe-area and centring insets.
  QMargins insets() const;
  QScrollArea* scroll() const { return scroll_; }
  QWidget* content() const { return content_; }
  PageHeader* header() const { return header_; }
  HeaderCircle* backButton() const { return back_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  void place();

  Header spec_;
  QScrollArea* scroll_;
  QWidget* content_;
  QVBoxLayout* column_;
  PageHeader* header_ = nullptr;
  HeaderCircle* back_ = nullptr;
  QWidget* gap_;
};

// Sets a child at most `maxWidth` wide, aligned left, in a row of the full
// width.
QWidget* capped(QWidget* child, int maxWidth, QWidget* parent = nullptr);

}  // namespace vamsu::app
