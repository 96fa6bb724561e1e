#pragma once

#include <QDate>
#include <QString>

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "app/ui/kit/KitWidget.h"
#include "app/ui/sheets/SheetFrame.h"
#include "app/ui/theme/AppColors.h"

namespace vamsu::app {

// An edit sheet: its form in one column (a hidden control takes no room,
// nor the gap above it) inside the app's sheet frame.
class ItemSheetBase : public KitWidget {
  Q_OBJECT

 public:
  SheetFrame* frame() const { return frame_; }

 protected:
  explicit ItemSheetBase(QWidget* parent);
  // Builds the frame around the controls; the settings' children are
  // replaced by the one column.
  void setForm(std::vector<QWidget*> controls, SheetFrame::Settings&& settings);
  // Ends the sheet's route with a value (none: closed without one).
  void close(std::any value = {});
  // The sheet's route is still the top one (or it has none).
  bool current() const;

 private:
  SheetFrame* frame_ = nullptr;
};

}  // namespace vamsu::app

namespace vamsu::app {

// A text button without padding: the label in the button style and a
// palette colour.
QWidget* textButton(const QString& label, QColor AppColors::*color, std::function<void()> onTap,
                    QWidget* parent = nullptr);

}  // namespace vamsu::app

namespace vamsu::app {

class Pressable;

// A filled button on `track` with its label in `text`, after an optional
// play glyph; as wide as its place, as high as the primary button.
class TrackButton : public KitWidget {
  Q_OBJECT

 public:
  TrackButton(const QString& label, std::function<void()> onTap, bool play = false, QWidget* parent = nullptr);

  QString label() const { return label_; }
  Pressable* pressable() const { return press_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QString label_;
  Pressable* press_;
};

}  // namespace vamsu::app
