#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the lock channel needs of the camera and of the app and site pickers.
// The channel's handler holds them through these interfaces, so it is tested
// with scripted ones and answers with its failure values until the real ones
// are installed.
namespace vamsu::host {

// A touch made by holding the touchpoint before the camera. `run` answers
// exactly once, on the UI thread: "ok", "weg" (cancelled, or replaced by a
// newer run) or "kanNiet" (no camera, no access, no device input).
class TouchCamera {
 public:
  virtual ~TouchCamera() = default;
  virtual void run(std::function<void(const QString& result)> done) = 0;
  // Whether a printed touchpoint has been paired with this camera: the lock
  // core's test for a camera touchpoint. Asked from any thread: the lock's
  // notification planning asks it from its own.
  virtual bool paired() const = 0;
};

// One installed app as "macApps" lists it: its desktop id without ".desktop",
// its shown name, and its icon as a 64×64 PNG (empty when none could be made).
struct InstalledApp {
  std::string id;
  std::string name;
  QByteArray icon;
};

// The apps and sites the user can choose, the names of chosen apps, and the
// browsers where chosen sites are not kept out.
class SlotPickers {
 public:
  virtual ~SlotPickers() = default;
  // Sorted by name; safe to call off the UI thread.
  virtual std::vector<InstalledApp> installedApps() const = 0;
  virtual void rememberNames(const std::map<std::string, std::string>& names) = 0;
  // The stored name of each id (the id itself when none), sorted.
  virtual std::vector<std::string> names(const std::vector<std::string>& ids) const = 0;
  // Each replies once, later, on the UI thread; none when the user cancelled.
  using Reply = std::function<void(std::optional<std::vector<std::string>>)>;
  virtual void chooseApps(Reply reply) = 0;
  virtual void chooseSites(const std::vector<std::string>& current, Reply reply) = 0;
  // The names of the browsers that could run TIRLU's extension but never
  // did: in them locked websites stay open.
  virtual std::vector<std::string> browsersWithoutExtension() const { return {}; }
};

}  // namespace vamsu::host
