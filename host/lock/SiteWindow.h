#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace vamsu::host {

// The small window in which the user types the websites to lock, one per
// line, with the current ones filled in; Save is the default button.
class SiteWindow final : public QDialog {
  Q_OBJECT

 public:
  explicit SiteWindow(const std::vector<std::string>& current, QWidget* parent = nullptr);

  static QString title();
  static QString explanation();
  QPlainTextEdit* editor() const { return editor_; }

 private:
  QPlainTextEdit* editor_;
};

}  // namespace vamsu::host
