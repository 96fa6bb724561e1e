#pragma once

#include <QObject>

#include <functional>
#include <optional>
#include <string>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

struct MenuShell;

// The menu part of the menu bar feed: tells the executable the shell's tabs,
// the selected one, whether the shell is in front and whether a text field
// has the keyboard focus ("menu"), each time that changes; and runs the
// executable's "tab" and "menu" commands through the shell's model (the
// menu bar feed holds the channel's one handler and hands them here).
class MenuBarMenu : public QObject {
  Q_OBJECT

 public:
  // `textFocus` answers whether a text field has the keyboard focus; `send`
  // carries a "menu" map to the executable (by default over its channel).
  explicit MenuBarMenu(std::function<bool()> textFocus, std::function<void(const Json&)> send = {},
                       QObject* parent = nullptr);
  ~MenuBarMenu() override;

  // Follows the shell's model; pushes the first map.
  void attach();
  void detach();
  // Builds the map and sends it when its text differs from the last one
  // sent; also on every change of the keyboard focus.
  void push();
  // A command of the executable; anything but "tab" with an integer and
  // "menu" with a text does nothing.
  void handle(const std::string& method, const Json& arguments);

  static Json mapOf(const MenuShell* model, bool textFocus);

 private:
  std::function<bool()> textFocus_;
  std::function<void(const Json&)> send_;
  std::optional<std::string> sent_;
  QMetaObject::Connection followed_;
};

}  // namespace vamsu::app
