#pragma once

#include "app/ui/sheets/SheetParts.h"

namespace vamsu::app {

class KitLabel;

// How do-not-disturb is linked to focus, with a test: "Klaar" switches the
// desktop's do-not-disturb off once and, when the desktop took it, turns
// the lock's option on and closes; else it says it did not work yet.
class DndLinkSheet : public ItemSheetBase {
  Q_OBJECT

 public:
  explicit DndLinkSheet(QWidget* parent);

  QWidget* steps() const { return steps_; }
  KitLabel* failureLine() const { return failure_; }
  QWidget* doneButton() const { return done_; }
  bool testing() const { return testing_; }

  static QString failureText();

 private:
  void test();

  QWidget* steps_ = nullptr;
  KitLabel* failure_ = nullptr;
  QWidget* done_ = nullptr;
  bool testing_ = false;
};

Future<Done> openDndLinkSheet(QWidget* context);

// Shows the link sheet over the page it is made on whenever the
// do-not-disturb sync asks for it, and once 700 ms after the start of a
// demonstration run whose start sheet is "niet-storen".
class DndHost : public QObject {
  Q_OBJECT

 public:
  explicit DndHost(QWidget* page);

 private:
  void showIfAsked();

  QWidget* page_;
  bool showing_ = false;
};

}  // namespace vamsu::app
