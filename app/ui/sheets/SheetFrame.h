#pragma once

#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

class QVBoxLayout;

namespace vamsu::app {

class KitLabel;
class PrimaryButton;
class Pressable;

// The one frame around every edit sheet: a title row with a close button,
// the form's controls in a scrolling column, a delete link, and at the
// bottom the error line and the save button. Its save cycle runs one
// action at a time and only while the sheet is the top route; a store
// failure during the action lands in its error line.
class SheetFrame : public KitWidget {
  Q_OBJECT

 public:
  using Action = std::function<Future<Done>()>;

  struct Settings {
    QString title;
    std::vector<QWidget*> children{};
    Action onSave{};
    std::optional<QString> saveLabel{};
    std::function<void()> onDelete{};
    QWidget* footer = nullptr;
    bool saveDisabled = false;
    bool closable = true;
  };

  // The children (and the footer) may have been built under another parent
  // inside the sheet; the frame takes them.
  SheetFrame(Settings settings, QWidget* parent = nullptr);
  ~SheetFrame() override;

  bool busy() const { return busy_; }
  const std::optional<QString>& error() const { return error_; }

  // Runs the save action through `run`, unless there is none or saving is
  // disabled.
  Future<Done> save();
  // Runs an action of the sheet under the frame's busy state and error
  // line; does nothing while busy or while the sheet is not the top route.
  // A failure of the action is passed on after the frame has settled.
  Future<Done> run(const Action& action);
  // The save of a control nobody waits for (the save button, Enter in a
  // field): a failure ends here, in the error line.
  void saveFromControl();

  // A sheet whose save button changes while it works (an upload counting
  // its files) sets its label and whether it may be pressed.
  void setSaveLabel(const QString& label);
  void setSaveDisabled(bool disabled);

  // The sheet's route is the current one, or it has none.
  bool onTop() const;

  // Shows a text in the error line of the newest frame the user looks at:
  // true when one took it.
  static bool showError(const QString& text);
  static void clearError();

  // The parts tests and sheets look at.
  KitLabel* errorLine() const { return errorLine_; }
  PrimaryButton* saveButton() const { return saveButton_; }
  Pressable* deleteButton() const { return deleteButton_; }
  Pressable* closeButton() const { return closeButton_; }
  QWidget* body() const { return body_; }

  // The frame measures itself at its own width: it is as tall as its
  // content, but its body shrinks and scrolls when a route has less room,
  // which a height-for-width item of a layout could not.
  bool hasHeightForWidth() const override { return false; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void themeChanged() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void showText(std::optional<QString> text);
  void setBusy(bool busy);
  void deleteTapped();
  static std::vector<QPointer<SheetFrame>>& open();
  static SheetFrame* looked();

  Settings settings_;
  bool busy_ = false;
  std::optional<QString> error_;
  KitLabel* errorLine_ = nullptr;
  QWidget* errorGap_ = nullptr;
  PrimaryButton* saveButton_ = nullptr;
  Pressable* deleteButton_ = nullptr;
  Pressable* closeButton_ = nullptr;
  QWidget* header_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* bottomPart_ = nullptr;
  QVBoxLayout* bottom_ = nullptr;
};

}  // namespace vamsu::app
