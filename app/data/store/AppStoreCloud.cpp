#include "app/data/device/FileMemory.h"
#include "app/data/lock/Zuvezi.h"
#include "app/data/store/AppStore.h"
#include "app/data/study/LocalBackend.h"

// Keeping the study in the cloud folder, and this device's wish to share.
namespace vamsu::app {
namespace {

// The name other devices read for this one in the study's source record.
constexpr auto kThisDevice = "mac";

}  // namespace

bool AppStore::cloudStudy() const { return backend_.inCloud(); }

Future<std::optional<CloudState>> AppStore::cloudStudyState() { return backend_.cloudState(); }

Future<Done> AppStore::joinCloudStudy(bool keepShared) {
  // A failure goes to the caller, which shows its text.
  return backend_.joinCloud(QString::fromLatin1(kThisDevice), keepShared).then([this, alive = alive_](const Done&) {
    if (*alive) tell(&AppStore::settingsChanged);
    return Done{};
  });
}

Future<Done> AppStore::leaveCloudStudy() {
  return backend_.leaveCloud().then([this, alive = alive_](const Done&) {
    if (*alive) tell(&AppStore::settingsChanged);
    return Done{};
  });
}

Future<Done> AppStore::setCloudSync(bool on) {
  if (on == cloudSync_) return done();
  cloudSync_ = on;
  Future<Done> written;
  memory_.write("icloud", on ? std::optional<Json>(true) : std::nullopt, [written] { written.complete(Done{}); });
  // The login item never fails towards the store.
  return written.then([on](const Done&) { return Zuvezi::openAtLogin(on).settled(); })
      .then([this, alive = alive_, on](const Done&) -> Future<Done> {
        if (on || !*alive) return done();
        // Without sync the other devices show nothing here, and a lock
        // that followed one of them is released.
        return setOtherSessions({}).settled().then([this, alive](const Done&) -> Future<Done> {
          if (!*alive) return done();
          othersFresh_ = true;
          return syncFollow().settled();
        });
      })
      .then([this, alive = alive_](const Done&) {
        if (*alive) tell(&AppStore::settingsChanged);
        return Done{};
      });
}

}  // namespace vamsu::app
