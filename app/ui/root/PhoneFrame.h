#pragma once

#include <QWidget>

#include <optional>

namespace vamsu::app {

// The frame that test and screenshot runs put around every page: a fixed
// text scale when one is asked for, and in a narrow screenshot the phone's
// top and bottom insets, so pictures of narrow layouts look like a phone.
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

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void applyInsets();

  QWidget* page_;
  std::optional<double> textScale_;
};

}  // namespace vamsu::app
