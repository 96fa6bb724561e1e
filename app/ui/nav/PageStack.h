#pragma once

#include <QStackedWidget>

#include <functional>

namespace vamsu::app {

// Whole pages inside a frame, one over the other: the first page stays,
// pages pushed over it (a course page) fill the stack until they are
// popped. The shell keeps its tabs' pages in one; `openCourse` pushes onto
// the newest stack alive. Tab and Shift+Tab stop at the first and the last
// field of the page on top: keyboard focus never walks out of it.
class PageStack : public QStackedWidget {
  Q_OBJECT

 public:
  explicit PageStack(QWidget* first, QWidget* parent = nullptr);
  ~PageStack() override;

  // Builds the page inside the stack (so it finds the theme and the store)
  // and shows it over the others.
  QWidget* push(const std::function<QWidget*(QWidget* parent)>& build);
  bool canPop() const { return count() > 1; }
  // Removes the top page; the first page is never popped.
  void pop();
  // Pops back to the first page; whether anything was popped.
  bool popToFirst();

  // The newest stack alive, none without one.
  static PageStack* onScreen();
  // The stack whose page holds `context`, none outside every stack.
  static PageStack* of(const QWidget* context);

 signals:
  // A page was pushed or popped.
  void changed();

 protected:
  bool focusNextPrevChild(bool next) override;
};

}  // namespace vamsu::app
