/*
 * Holds this device's switches in fields backed by the device settings, and passes questions about
 * the study's place and account on to the backend. recall() fills the fields from the stored
 * values; the setters for trees, layout and cloud sync change the field, write the setting and
 * then call tell(), which is silent after dispose(). A default is written as nullopt, and recall()
 * reads a missing value as that default. The trees choice has two homes: the active programme's
 * own value wins, and the device's value serves while there is none.
 */
#include "app/data/store/settings/StoreSettings.h"

#include "app/core/WaitList.h"
#include "app/data/device/FileMemory.h"
#include "app/data/lockmodel/Zuvezi.h"
#include "app/data/store/StudyTables.h"
#include "app/data/store/figures/StudyFigures.h"
#include "app/data/study/LocalBackend.h"
#include "platform/json/Json.h"

// The switches kept in the device settings, and keeping the study in the
// cloud folder with this device's wish to share.
namespace vamsu::app {
namespace {

// The name other devices read for this one in the study's source record.
constexpr auto kThisDevice = "mac";

// Strict on purpose of reading: a missing value or one that is not a boolean counts as off.
bool isTrue(const std::optional<Json>& value) { return value && value->is_boolean() && value->get<bool>(); }

std::vector<QString> textsOf(const Json& object, const char* key) {
  std::vector<QString> out;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return out;
  for (const Json& entry : *it) {
    if (entry.is_string()) out.push_back(QString::fromStdString(entry.get<std::string>()));
  }
  return out;
}

Json listOf(const std::vector<QString>& texts) {
  Json list = Json::array();
  for (const QString& t : texts) list.push_back(t.toStdString());
  return list;
}

}  // namespace

StoreSettings::StoreSettings(StudyTables& study, const StudyFigures& figures, LocalBackend& backend,
                             FileMemory& memory)
    : study_(study), figures_(figures), backend_(backend), memory_(memory) {}

void StoreSettings::tell() {
  if (!disposed_) emit settingsChanged();
}

// ---- what every load brings back ---------------------------------------------

void StoreSettings::recall() {
  // Each step runs in its own guard, so one setting that throws keeps its present value and the
  // others are still read.
  const auto recall = [](auto step) {
    try {
      step();
    } catch (...) {
    }
  };
  recall([&] {
    const std::optional<Json> layout = memory_.read("vakpagina");
    if (!layout || !layout->is_object()) return;
    courseLayout_ = CourseLayout{textsOf(*layout, "links"), textsOf(*layout, "rechts"), textsOf(*layout, "smal")};
  });
  recall([&] {
    const std::optional<Json> trees = memory_.read("bomen");
    // Only a stored `false` turns the trees off; a missing or malformed value means on.
    treesSetting_ = !(trees && trees->is_boolean() && !trees->get<bool>());
  });
  recall([&] { cloudSync_ = isTrue(memory_.read("icloud")); });
  recall([&] {
    // Sets the flag but never clears it, so a step seen in this session stays seen when a later
    // load reads the settings before the write is there.
    if (isTrue(memory_.read("aikoppelen"))) aiStepSeen_ = true;
  });
}

void StoreSettings::shareTrees() {
  // A programme made on another device has no trees of its own yet: it
  // takes this device's choice, which then lives in the study.
  const std::optional<Program> active = figures_.program();
  // On is the default, so only an "off" has to be handed over, and only to a programme that holds
  // no choice of its own.
  if (!active || active->trees || treesSetting_) return;
  memory_.write("bomen", std::nullopt);
  study_.edit("programs", active->id.toStdString(), Json{{"trees", false}});
}

// ---- switches ------------------------------------------------------------------

bool StoreSettings::trees() const {
  const std::optional<Program> active = figures_.program();
  if (active && active->trees) return *active->trees;
  return treesSetting_;
}

void StoreSettings::setTrees(bool on) {
  // Compared with the choice in force, not with `treesSetting_`: the device may say on while the
  // active programme says off, and switching on must then still reach the programme.
  if (on == trees()) return;
  treesSetting_ = on;
  if (const std::optional<Program> active = figures_.program()) {
    memory_.write("bomen", std::nullopt);
    study_.edit("programs", active->id.toStdString(), Json{{"trees", on}});
  } else {
    memory_.write("bomen", on ? std::nullopt : std::optional<Json>(false));
  }
  tell();
}

void StoreSettings::setCourseLayout(CourseLayout layout) {
  courseLayout_ = std::move(layout);
  const bool empty = courseLayout_.left.empty() && courseLayout_.right.empty() && courseLayout_.narrow.empty();
  memory_.write("vakpagina", empty ? std::nullopt
                                   : std::optional<Json>(Json{{"links", listOf(courseLayout_.left)},
                                                              {"rechts", listOf(courseLayout_.right)},
                                                              {"smal", listOf(courseLayout_.narrow)}}));
  tell();
}

void StoreSettings::showAiStepTrial() {
  aiStepTrial_ = true;
  tell();
}

void StoreSettings::sawAiStep() {
  // A trial showing does not count as seen, so the real offer can still come later.
  if (aiStepSeen_ || aiStepTrial_) return;
  aiStepSeen_ = true;
  memory_.write("aikoppelen", Json(true));
}

void StoreSettings::closeAiStep() {
  if (!aiStepOffer_ && !aiStepTrial_) return;
  aiStepOffer_ = aiStepTrial_ = false;
  tell();
}

// ---- the cloud folder ------------------------------------------------------------

bool StoreSettings::cloudStudy() const { return backend_.inCloud(); }

bool StoreSettings::remindLink() const { return backend_.remindLink(); }

Future<Done> StoreSettings::settleStudyPlace() {
  if (backend_.needsLink()) backend_.keepLocal();
  // The awaitable form of the backend's check for a changed study file.
  return backend_.refresh();
}

bool StoreSettings::studyClaimed() const { return backend_.signupState().claimed; }

bool StoreSettings::signupOpen() const { return backend_.signupState().open; }

Future<Done> StoreSettings::signIn(const QString& email, const QString& password) {
  return backend_.signIn(email, password);
}

Future<Done> StoreSettings::signUp(const QString& email, const QString& password) {
  return backend_.signUp(email, password);
}

Future<std::optional<CloudState>> StoreSettings::cloudStudyState() { return backend_.cloudState(); }

Future<Done> StoreSettings::joinCloudStudy(bool keepShared) {
  // A failure goes to the caller, which shows its text.
  return backend_.joinCloud(QString::fromLatin1(kThisDevice), keepShared).then(this, [this](const Done&) {
    tell();
    return Done{};
  });
}

Future<Done> StoreSettings::leaveCloudStudy() {
  return backend_.leaveCloud().then(this, [this](const Done&) {
    tell();
    return Done{};
  });
}

Future<Done> StoreSettings::setCloudSync(bool on) {
  if (on == cloudSync_) return done();
  cloudSync_ = on;
  // `written` is completed by the write's callback, so the login item is changed only after the
  // setting has been written. `cloudSync_` has changed before that, which makes a second call with
  // the same value return at once.
  Future<Done> written;
  memory_.write("icloud", on ? std::optional<Json>(true) : std::nullopt, [written] { written.complete(Done{}); });
  // The login item never fails towards the store.
  return written.then([on](const Done&) { return Zuvezi::openAtLogin(on).settled(); })
      .then(this, [this, on](const Done&) -> Future<Done> {
        if (on) return done();
        // The list lives on this stack frame: receivers must add their work during the emit itself
        // and may not keep the pointer. Only when that work has settled does tell() run.
        WaitList waits;
        emit syncSwitchedOff(&waits);
        return waits.settled();
      })
      .then(this, [this](const Done&) {
        tell();
        return Done{};
      });
}

}  // namespace vamsu::app
