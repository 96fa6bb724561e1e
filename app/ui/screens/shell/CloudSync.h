#pragma once

#include <QString>

#include <functional>
#include <optional>

#include "app/core/Future.h"
#include "app/ui/kit/KitWidget.h"

namespace vamsu::app {
class StoreSettings;
class Switch;
struct CloudState;
}

namespace vamsu::app::shell {

// The cloud sync sheet's title, after the kind of device the lock state
// last reported.
QString cloudSyncTitle();
// The shown name of a device word: "mac", "ipad", anything else a phone.
QString deviceName(const QString& word);

// The sheet that explains and switches sharing the study through the
// cloud folder.
class CloudSyncSheet : public KitWidget {
  Q_OBJECT

 public:
  explicit CloudSyncSheet(QWidget* parent = nullptr);
  Switch* control() const { return switch_; }
  // A switch flip under way.
  bool busy() const { return busy_; }

 private:
  void fill();
  void toggle(bool on);
  void finish();

  Switch* switch_ = nullptr;
  QWidget* followLine_ = nullptr;
  bool busy_ = false;
};

void openCloudSheet(QWidget* context);
// How the switch asks the store for the cloud folder's state; tests put in
// a question that fails as the real store never does. Empty: the store's.
void setCloudStateAsk(std::function<Future<std::optional<CloudState>>(StoreSettings&)> ask);
// Which study to keep: true the shared copy, false this device's; none
// when cancelled.
Future<std::optional<bool>> showCloudChoice(QWidget* context, const std::optional<QString>& sharedDevice,
                                            const QString& thisDevice = QStringLiteral("mac"));

}  // namespace vamsu::app::shell
