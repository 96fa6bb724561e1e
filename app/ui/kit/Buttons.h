#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/ui/kit/KitText.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {

class KitLabel;
class Pressable;

// The primary button of the app: a pill filled in `button` (or outlined in
// `line`), the label in the button style after an optional play glyph,
// at least 40 (wide) or 48 (narrow) high. Full width when asked, and by
// default on narrow layouts only. Without an action it shows at 0.4,
// reports itself disabled and takes no taps.
class PrimaryButton : public KitWidget {
  Q_OBJECT

 public:
  struct Options {
    bool play = false;
    std::optional<bool> fullWidth{};
    bool outlined = false;
  };

  PrimaryButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
  PrimaryButton(const QString& label, std::function<void()> onTap, Options options, QWidget* parent = nullptr);

  QString label() const { return label_; }
  void setLabel(const QString& label);
  bool fullWidth() const;
  // A new action; none disables the button.
  void setOnTap(std::function<void()> onTap);
  Pressable* pressable() const { return press_; }
  // The label's lines at the button's width.
  QStringList shownLines() const { return labelAt(width()).block.lines; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void themeChanged() override;

 private:
  friend class ButtonFace;
  // The label's style and lines at a width of the button.
  struct Label {
    TextStyle style;
    KitText::Block block;
  };
  Label labelAt(double width) const;
  QString label_;
  bool enabled_;
  Options options_;
  Pressable* press_;
};

// A text link with a chevron, in `textSecondary`, in `text` while the
// pointer is over it.
class TextAction : public KitWidget {
  Q_OBJECT

 public:
  TextAction(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);

  bool hovered() const { return hovered_; }
  KitLabel* label() const { return label_; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void themeChanged() override;

 private:
  KitLabel* label_;
  bool hovered_ = false;
};

// A segmented choice: one rounded segment per option, the selected one on
// `track`. It keeps no selection: a tap reports the option (also the one
// already selected) and the owner sets what is selected.
class Segments : public KitWidget {
  Q_OBJECT

 public:
  using Options = std::vector<std::pair<QString, QString>>;  // value, label

  Segments(Options options, const QString& selected, std::function<void(const QString&)> onChange,
           QWidget* parent = nullptr);

  QString selected() const { return selected_; }
  void setSelected(const QString& value);
  // The segment of an option.
  QWidget* segment(const QString& value) const;

 private:
  friend class SegmentFace;
  Options options_;
  QString selected_;
  std::vector<QWidget*> segments_;
};

}  // namespace vamsu::app
