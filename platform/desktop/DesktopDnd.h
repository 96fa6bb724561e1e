#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "platform/time/MomentTimers.h"

namespace vamsu {

// The desktop's own do-not-disturb, driven by the text commands "uit",
// "aan" and "aan|<ISO stamp>". Where the notification server has the
// `Inhibited` property (KDE Plasma) the app holds an inhibition; else GNOME's
// "show-banners" setting is turned off. An end stamp arms a wall-clock timer
// that turns it off again. A command is taken when the desktop accepted it.
class DesktopDnd : public QObject {
  Q_OBJECT

 public:
  enum class Way { None, Inhibit, GnomeBanners };

  DesktopDnd(QDBusConnection bus, MomentTimers& timers, QObject* parent = nullptr);
  ~DesktopDnd() override;

  // The way this desktop offers, asked each time.
  Way way() const;
  // Carries out a command; `done` says whether the desktop took it.
  void run(const QString& command, std::function<void(bool taken)> done);
  // Opens the desktop's notification settings.
  bool openSettings() const;

  bool holdsInhibition() const { return cookie_.has_value(); }

 private:
  bool inhibit(bool on);
  void banners(bool show, std::function<void(bool)> done);
  void armEnd(std::optional<std::int64_t> micros);

  QDBusConnection bus_;
  MomentTimers& timers_;
  std::optional<uint> cookie_;
  TimerId endTimer_ = 0;
};

}  // namespace vamsu
