#pragma once

#include <QPointer>
#include <QWidget>

#include <any>
#include <functional>
#include <optional>
#include <vector>

#include "app/core/Future.h"

namespace vamsu::app {

class RootNavigator;

// One page pushed over the app inside its window: a sheet (a centred dialog
// on windows at least 720 wide, else a bottom sheet), a dialog of a given
// width, or a whole page. Sheets and dialogs dim what is below with the
// palette's `scrim`; a click there or Escape closes a dismissible one. The
// route ends with the value it is popped with, or with none.
class Route : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Sheet, Dialog, Page };
  // The window width from which a sheet is a dialog, and a sheet dialog's
  // widest content; a dialog keeps this far from the window's edges.
  static constexpr int kDialogFrom = 720;
  static constexpr int kSheetWidest = 520;
  static constexpr int kEdge = 24;
  static constexpr double kRadius = 20;

  Route(RootNavigator* navigator, Kind kind, bool dismissible, int widest);
  ~Route() override;

  Kind kind() const { return kind_; }
  bool dismissible() const { return dismissible_; }
  // Shown as a centred dialog now (a sheet on a wide window, or a dialog).
  bool asDialog() const;
  // The content the route was built with.
  QWidget* content() const { return content_; }
  // The box around the content (rounded, filled with `surface`).
  QWidget* box() const { return box_; }
  // The route is the top of its navigator.
  bool current() const;
  // The most height its box may take (a page: the window's); content that
  // asks for more scrolls there.
  int room() const;
  Future<std::any> result() const { return result_; }

  // Ends the route with a value (none: dismissed).
  void pop(std::any value = {});

  // The route a widget is in; none outside every route.
  static Route* of(const QWidget* widget);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class RootNavigator;
  void setContent(QWidget* content);
  void place();

  RootNavigator* navigator_;
  Kind kind_;
  bool dismissible_;
  int widest_;
  QWidget* box_;
  QWidget* scroll_ = nullptr;  // scrolls the content when it needs more than the box
  QWidget* content_ = nullptr;
  Future<std::any> result_;
  QPointer<QWidget> focusBefore_;
  // A drag that started on the sheet's own background.
  std::optional<int> dragFrom_;
  int dragBy_ = 0;
};

// The stack of routes over the app's page, inside the window's screenshot
// boundary (a screenshot shows them). While a route is open, input meant
// for what is below it is dropped and focus stays in the top route.
class RootNavigator : public QWidget {
  Q_OBJECT

 public:
  // The navigator of the page `context` is on, made when first asked for.
  static RootNavigator* of(QWidget* context);
  // The navigator of the page, if one was made.
  static RootNavigator* find(const QWidget* context);
  ~RootNavigator() override;

  // Builds the content inside the new route (so it finds the theme and the
  // store) and shows it.
  Route* push(Route::Kind kind, const std::function<QWidget*(QWidget* parent)>& build, bool dismissible = true,
              int widest = Route::kSheetWidest);

  const std::vector<Route*>& routes() const { return routes_; }
  Route* top() const { return routes_.empty() ? nullptr : routes_.back(); }

 signals:
  // A route was pushed or popped.
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class Route;
  explicit RootNavigator(QWidget* page);
  void remove(Route* route);
  // A sheet over another sheet takes its place: the one beneath, box and
  // scrim, is hidden while the other lies over it, so no edge of it shows
  // beside the one on top and the page is dimmed once. A dialog leaves the
  // sheet under it in view.
  void coverSheets();

  std::vector<Route*> routes_;
};

// Shows a sheet built by `build` as a dialog or bottom sheet over the app
// and gives what it pops with; none when it was dismissed. A sheet that is
// not `dismissible` closes only through its own controls.
Future<std::any> showSheet(QWidget* context, const std::function<QWidget*(QWidget* parent)>& build,
                           bool dismissible = true);

template <typename T>
Future<std::optional<T>> showAppSheet(QWidget* context, const std::function<QWidget*(QWidget* parent)>& build,
                                      bool dismissible = true) {
  return showSheet(context, build, dismissible).then([](const std::any& value) -> std::optional<T> {
    if (const T* typed = std::any_cast<T>(&value)) return *typed;
    return std::nullopt;
  });
}

}  // namespace vamsu::app
