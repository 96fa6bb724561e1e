#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/json/JsonFwd.h"

namespace vamsu::app {

class MenuBarMenu;

// What the menu bar item and the floating panel show, as the menu bar feed
// works it out from the focus side and the look.
struct MenuBarShown {
  // The item: whether a session runs here, its title and the start line.
  bool running = false;
  QString title;
  QString start;
  // The panel: its clock, course and the course's colour (ARGB, 0 without
  // a course), its palette, the session's progress and pause, its line,
  // whether it runs on another device, and what can be done here.
  QString clock;
  QString course;
  std::int64_t colour = 0;
  struct Palette {
    std::int64_t surface = 0, text = 0, soft = 0, line = 0, track = 0, button = 0, onButton = 0;
    bool operator==(const Palette&) const = default;
  } palette;
  double progress = 0;
  bool paused = false;
  QString line;
  bool elsewhere = false;
  bool canStart = false;
  bool canStop = false;

  bool operator==(const MenuBarShown&) const = default;
};

// The focus part of the menu bar channel "vamsu/menubalk" on App's end: it
// sends "toon" with what the item and the panel show whenever that changed,
// and holds the channel's one handler of the executable's commands there:
// "start", "stop", "bewerk" with the word of a text edit, and, handed to
// the menu, "tab" and "menu".
class MenuBarChannel {
 public:
  using Send = std::function<void(const std::string& method, const Json& argument)>;
  struct Commands {
    std::function<void()> start;
    std::function<void()> stop;
    std::function<void(const QString&)> edit;
    MenuBarMenu* menu = nullptr;
  };

  // `send` carries a message to the executable (by default over its
  // channel, without waiting for a reply).
  explicit MenuBarChannel(Send send = {});
  ~MenuBarChannel();

  // Sends "toon" unless what it shows equals what was sent last.
  void show(const MenuBarShown& shown);
  // Takes the executable's commands on App's end of the channel (never
  // under the test marker, which has no executable to send them).
  void listen(Commands commands);
  void stopListening();

  // Runs one command; anything it does not know does nothing.
  static void handle(const Commands& commands, const std::string& method, const Json& argument);
  // The "toon" map: "loopt", "titel", "start", then the panel's keys from
  // "klok" on.
  static Json toonOf(const MenuBarShown& shown);

 private:
  Send send_;
  std::optional<MenuBarShown> sent_;
  bool listening_ = false;
};

}  // namespace vamsu::app
