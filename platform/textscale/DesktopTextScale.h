#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>

#include <optional>

#include "platform/textscale/TextScale.h"

class QDBusPendingCallWatcher;
class QProcess;

namespace vamsu::platform {

// The desktop's text scale as GNOME keeps it (`text-scaling-factor` of
// org.gnome.desktop.interface), read through the Settings portal on the
// session bus and followed through its `SettingChanged` signal, and from
// the GNOME settings themselves (`gsettings`, which reads dconf), followed
// by `gsettings monitor`. Both are asked at once: a portal that is slow to
// answer leaves the first frame to GNOME's value, and once the portal
// answers it is the one followed. Nothing here waits: every question goes
// out as it is made and its answer comes through the event loop, so the UI
// thread never stands still on the bus (a call answered from the same
// thread would hold it for the bus's whole timeout). No portal and no
// setting: no factor.
class DesktopTextScale : public TextScale {
  Q_OBJECT

 public:
  // Starts reading at once. `gsettings` is the program asked beside the
  // portal; empty: none is asked.
  explicit DesktopTextScale(QDBusConnection bus, const QString& gsettings = standardGsettings(),
                            QObject* parent = nullptr);
  ~DesktopTextScale() override;

  std::optional<double> factor() const override { return factor_; }

  // The `gsettings` on the path, or empty.
  static QString standardGsettings();
  // The factor a portal answer or signal carries: a number inside any
  // number of variants (the portal's older `Read` wraps it twice).
  static std::optional<double> valueOf(const QVariant& value);
  // The factor `gsettings get` prints ("1.25") or `gsettings monitor`
  // reports ("text-scaling-factor: 1.25").
  static std::optional<double> fromGsettings(const QString& line);

 private slots:
  void settingChanged(const QDBusMessage& message);

 private:
  void askPortal(const QString& method);
  void portalAnswered(QDBusPendingCallWatcher* call, const QString& method);
  void askGnome();
  // GNOME's value, taken while the portal has given none.
  void takeGnome(std::optional<double> raw);
  void take(std::optional<double> raw);

  QDBusConnection bus_;
  QString gsettings_;
  // The bus name of the portal that answered last: its signals are taken as
  // they come; one from any other sender only makes the portal be asked.
  QString portal_;
  QProcess* monitor_ = nullptr;
  QString monitorLine_;
  std::optional<double> factor_;
};

}  // namespace vamsu::platform
