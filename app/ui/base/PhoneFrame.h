#pragma once

#include <QMargins>
#include <QWidget>

#include <optional>

namespace vamsu::app {

// The frame that test and screenshot runs put around every page: a fixed
// text scale when one is asked for, and in a narrow screenshot the phone's
// top and bottom insets, so pictures of narrow layouts look like a phone.
// The insets are safe-area insets that pages read (`PageFrame`), not
// margins: a page still fills the frame and draws its background under
// them. When the window crosses the wide layout's edge the frame tells the
// page's widgets (`KitX::wideChange`).
class PhoneFrame : public QWidget {
  Q_OBJECT

 public:
  explicit PhoneFrame(QWidget* page, QWidget* parent = nullptr);

  QWidget* page() const { return page_; }
  // Puts another page in the frame; the old one is deleted.
  void setPage(QWidget* page);

  // The text scale every page uses: VAMSU_LETTER when set, else none (the
  // system's own). Every text style read inside the frame takes it
  // (`ThemeX::textScale`).
  std::optional<double> textScale() const { return textScale_; }

  // The safe-area insets of the run: the phone's top and bottom in a narrow
  // screenshot, else none.
  QMargins insets() const { return insets_; }
  // The insets of the frame around a widget; none outside every frame.
  static QMargins safeInsets(const QWidget* context);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyInsets();

  QWidget* page_;
  std::optional<double> textScale_;
  QMargins insets_;
  std::optional<bool> wide_;
};

}  // namespace vamsu::app
