#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "app/data/device/MenuBarChannel.h"
#include "app/data/device/ThemeSetting.h"
#include "app/data/store/focus/FocusControl.h"
#include "platform/json/JsonFwd.h"
#include "platform/time/TimerSource.h"

namespace vamsu::app {

class FocusChoice;
class FocusLengths;
class FocusTicker;
class MenuBarMenu;

// What the menu bar item and the floating panel show ("toon" on
// "vamsu/menubalk"): the clock and course of this device's session or of
// the one shown from another device, a stopped session's minutes for 4 s,
// and the panel's colours. The channel's side (`MenuBarChannel`) sends it
// only when it changed, and runs the executable's commands: start, stop, a
// text edit, and the menu's tab and command.
class MenuBarFeed : public QObject {
  Q_OBJECT

 public:
  using Send = MenuBarChannel::Send;
  // `edit` runs an edit word ("herstel", "knip", …) on the focused text
  // field; `platform` tells the system's brightness; `send` carries a
  // message to the executable (by default over its channel).
  MenuBarFeed(FocusControl& focus, const FocusChoice& choice, const FocusLengths& lengths, FocusTicker& ticker,
              ThemeSetting& look, MenuBarMenu* menu,
              std::function<void(const QString&)> edit, std::function<Brightness()> platform, Send send = {},
              QObject* parent = nullptr);
  ~MenuBarFeed() override;

  void attach();
  void detach();
  // Works out what is shown and sends it when it changed.
  void push();
  // A command of the executable; anything it does not know does nothing.
  void handle(const std::string& method, const Json& argument);

  // What the item and the panel show now.
  MenuBarShown shown() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::optional<FocusSession> session() const;
  std::optional<QString> courseLabel(const std::optional<FocusSession>& session) const;

  FocusControl& focus_;
  const FocusChoice& choice_;
  const FocusLengths& lengths_;
  FocusTicker& ticker_;
  ThemeSetting& look_;
  MenuBarMenu* menu_;
  std::function<void(const QString&)> edit_;
  std::function<Brightness()> platform_;
  MenuBarChannel channel_;
  MenuBarChannel::Commands commands_;
  std::optional<FocusControl::StoppedNote> stoppedSeen_;
  TimerId notice_ = 0;
  bool attached_ = false;
  QList<QMetaObject::Connection> connections_;
};

// "Op je iPhone", "On your computer": where another device's session runs.
QString otherDeviceLabel(const QString& device);

}  // namespace vamsu::app
