#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {
class PrimaryButton;
}

namespace vamsu::app::tree {

class CourseTree;
class TafelStore;

// The question of the meal table, "Nog aan tafel?": the meal tree and two
// answers, "Nog even" (the lock core asks again later) and "Klaar" (the meal
// ends, and its end is shown). One answer at a time: after a press both
// buttons wait. It closes itself once the question no longer stands,
// whether answered here or on another device.
//
// This is the sheet's content; the sheet frame around it (title, not
// dismissible) is the shell's `showAppSheet` and `SheetFrame`, which give it
// `close`.
class TafelVraagSheet : public KitWidget {
  Q_OBJECT

 public:
  static QString title();

  // `parent` must be inside a StoreScope unless `useStore` follows.
  explicit TafelVraagSheet(QWidget* parent = nullptr);
  ~TafelVraagSheet() override;

  // Closes the sheet that holds this content: pops it when it is on top,
  // else removes it.
  void setClose(std::function<void()> close) { close_ = std::move(close); }
  void useStore(std::unique_ptr<TafelStore> store);

  bool busy() const { return busy_; }
  bool closing() const { return closing_; }
  PrimaryButton* moreButton() const { return more_; }
  PrimaryButton* doneButton() const { return done_; }
  CourseTree* tree() const { return tree_; }

  // Closes the sheet when the question no longer stands.
  void closeIfAnswered();
  void more();
  void done();

 private:
  void fill();
  void setBusy();
  void closeSelf();

  std::unique_ptr<TafelStore> store_;
  std::function<void()> close_;
  CourseTree* tree_ = nullptr;
  PrimaryButton* more_ = nullptr;
  PrimaryButton* done_ = nullptr;
  bool busy_ = false;
  bool closing_ = false;
  bool closed_ = false;
};

}  // namespace vamsu::app::tree
