#pragma once

#include <QObject>

#include <optional>
#include <string>

namespace vamsu::app {

class ThemeSetting;

// Tells the executable the look in effect ("licht", "donker" or "auto") over
// the menu bar channel, once at attach and then whenever it changes; a value
// equal to the last one sent is not sent again. Without a handler on the
// other side the call falls back quietly.
class MenuBarLook : public QObject {
  Q_OBJECT

 public:
  explicit MenuBarLook(ThemeSetting& setting, QObject* parent = nullptr);

  void attach();
  void detach();

  static std::string valueOf(const ThemeSetting& setting);

 private:
  void push();

  ThemeSetting& setting_;
  std::optional<std::string> sent_;
  QMetaObject::Connection connection_;
};

}  // namespace vamsu::app
