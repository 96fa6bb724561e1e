#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/ui/focusparts/FocusGlyphs.h"
#include "app/ui/kit/KitWidget.h"

class QMenu;

namespace vamsu::app {

class Pressable;
class Wrap;

// What a capsule of the focus faces shows: a dot or a glyph in front, the
// label, a glyph behind, in a fill with a border. Drawn at the page's zoom.
struct FocusPillLook {
  enum class Lead { none, dot, generalDot, glyph };
  Lead lead = Lead::none;
  KitColor dot;
  std::optional<FocusIcon> leadIcon;
  QString label;
  std::optional<FocusIcon> trail;
  double padding = 14;
  // The padding at the end, none: as at the start.
  std::optional<double> paddingEnd;
  double minHeight = 36;
  double minWidth = 0;
  KitColor fill;   // none: no fill
  KitColor border; // none: no border
  KitColor labelColor;
};

// One capsule, tappable when it has an action.
class FocusPill : public KitWidget {
  Q_OBJECT

 public:
  FocusPill(FocusPillLook look, std::function<void()> onTap, QWidget* parent = nullptr);
  const FocusPillLook& look() const { return look_; }
  void setLook(FocusPillLook look);
  void setOnTap(std::function<void()> onTap);
  Pressable* pressable() const { return press_; }
  // The logical width the capsule needs.
  double naturalWidth() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void themeChanged() override;

 private:
  class Face;
  FocusPillLook look_;
  Face* face_;
  Pressable* press_;
};

// The choice of the activity: one dropdown pill that opens a menu of the
// courses, or a wrap of one pill per course. Empty without courses.
class FocusCoursePills : public KitWidget {
  Q_OBJECT

 public:
  using Pick = std::function<void(const std::optional<QString>& courseId)>;
  FocusCoursePills(bool dropdown, std::optional<QString> selectedId, Pick onPick, QWidget* parent = nullptr,
                   std::optional<QString> fallbackLabel = std::nullopt);

  void setSelected(const std::optional<QString>& id, const std::optional<QString>& fallbackLabel = std::nullopt);
  void setOnPick(Pick onPick) { onPick_ = std::move(onPick); }
  // The dropdown pill, none in the wrap form or without courses.
  FocusPill* dropdownPill() const { return dropdownPill_; }
  const std::vector<FocusPill*>& coursePills() const { return pills_; }
  // The menu of the dropdown while it is open.
  QMenu* menu() const { return menu_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  bool event(QEvent* event) override;
  void themeChanged() override;

 private:
  void fill();
  void openMenu();

  bool dropdown_;
  std::optional<QString> selectedId_;
  std::optional<QString> fallback_;
  Pick onPick_;
  bool bound_ = false;
  FocusPill* dropdownPill_ = nullptr;
  std::vector<FocusPill*> pills_;
  Wrap* wrap_ = nullptr;
  QMenu* menu_ = nullptr;
};

// The pill that shows and switches the timer mode: counting down, or
// running until the user touches out. Soft and not a button without action.
class FocusModeToggle : public KitWidget {
  Q_OBJECT

 public:
  FocusModeToggle(const QString& label, std::function<void()> onTap, double minWidth = 0, QWidget* parent = nullptr);
  void set(const QString& label, std::function<void()> onTap, double minWidth = 0);
  bool tappable() const { return bool(onTap_); }
  FocusPill* pill() const { return pill_; }
  QSize sizeHint() const override;

 private:
  void announce();
  FocusPillLook lookOf() const;

  QString label_;
  std::function<void()> onTap_;
  double minWidth_;
  FocusPill* pill_;
};

}  // namespace vamsu::app
