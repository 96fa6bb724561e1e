#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace vamsu {

// One line of the status item's menu.
struct StatusMenuEntry {
  QString title;
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  bool separator = false;
  std::function<void()> action;  // none: shown disabled
};

// What the status item shows: its title (the running clock and the course,
// empty while idle) and its menu, top to bottom.
struct StatusItemState {
  QString title;
  std::vector<StatusMenuEntry> items;
};

// The desktop's status area. A status item there shows no text beside its
// symbol, so the implementation carries the title in its tooltip and its
// picture. Where the desktop has no status area nothing shows; the state is
// taken all the same and shown once one appears.
class StatusTray {
 public:
  virtual ~StatusTray() = default;
  virtual void show(const StatusItemState& state) = 0;
};

}  // namespace vamsu
