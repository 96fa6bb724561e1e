/*
 * Builds a lock state from the map the lock core sends and derives from it what the app asks for.
 * fromMap reads the fields one by one and leaves the nested plan to readPlan and the freed
 * sessions to freedFrom. It also records in shared flags whether the map came from a Mac or an
 * iPad. session reads those flags through onMac and onPad, so its device follows the latest map
 * read, not the object it is called on, until resetPlatform clears them.
 */
#include "app/data/lockmodel/ZuveziState.h"

#include <algorithm>

#include "app/data/focusmodel/LockFlags.h"
#include "app/data/focusmodel/Millis.h"
#include "app/data/lockmodel/ChannelValues.h"
#include "app/data/lockmodel/ZuveziTypeError.h"

namespace vamsu::app {

using namespace channel_values;

namespace {

// The plan's end, read so that a plan that releases the apps after some
// minutes counts as one that ends after them, in one block of 15..780.
void readPlan(const Json& state, ZuveziState& s) {
  // `plan` is a reference, so the map it falls back on is static and stays alive.
  static const Json kEmpty = Json::object();
  const Json* planValue = at(state, "plan");
  const Json& plan = planValue && planValue->is_object() ? *planValue : kEmpty;
  const Json* endValue = at(plan, "einde");
  const bool endIsMap = endValue && endValue->is_object();
  const std::optional<QString> kind = endIsMap ? text(*endValue, "soort") : std::nullopt;
  const int minutes = endIsMap ? whole(*endValue, "minuten").value_or(0) : 0;
  // "vrij" after 45 minutes reads as "af" with a block of 45; 10 minutes gives a block of 15 and
  // 900 gives 780. With 0 minutes the kind stays "vrij" and the block comes from "blok".
  if (kind == QStringLiteral("vrij") && minutes > 0) {
    s.planBlock = std::clamp(minutes, 15, 780);
    s.endKind = QStringLiteral("af");
  } else {
    s.planBlock = whole(plan, "blok");
    s.endKind = kind;
  }
  // Keeps the minutes as they were sent: 10 stays 10 even when the block was raised to 15.
  s.endMinutes = minutes;
  s.planFixed = isTrue(plan, "vast");
}

// Entries that do not fit are skipped one by one, so one bad entry does not cost the others. The
// test for above 0 is written as a negation, which also drops a NaN.
std::vector<FreedSession> freedFrom(const Json* value) {
  std::vector<FreedSession> freed;
  if (!value || !value->is_array()) return freed;
  for (const Json& entry : *value) {
    if (!entry.is_object()) continue;
    const auto session = text(entry, "sessie");
    const Json* op = at(entry, "op");
    // The kind is checked before the number is read below, because get<double> throws on a value
    // that is not a number.
    if (!session || !op || !op->is_number()) continue;
    // Above 0, judged on the number as it came; a number no moment can hold
    // is skipped like any other entry that does not fit.
    if (!(op->get<double>() > 0)) continue;
    const auto when = time(*op);
    if (!when) continue;
    freed.push_back({*when, *session});
  }
  return freed;
}

}  // namespace

ZuveziState ZuveziState::fromMap(const Json& map) {
  const bool mac = isTrue(map, "mac");
  // The flags are set before the shape check, so a value that the check rejects has already
  // changed them.
  setLockStateSaysMac(mac);
  // A camera alone does not make an iPad: a map with both "mac" and "camera" true counts as a Mac.
  setLockStateSaysPad(!mac && isTrue(map, "camera"));
  if (!map.is_object()) throw ZuveziTypeError("a lock state is not a map");

  ZuveziState s;
  s.active = isTrue(map, "actief");
  s.nfc = isTrue(map, "nfc");
  s.camera = isTrue(map, "camera");
  s.stepsSeen = isTrue(map, "stappen");
  // One of the strict fields, with "geweigerd" and "volg": a value of the wrong kind throws and no
  // state is returned.
  s.permission = stringOrThrow(map, "toestemming").value_or(QStringLiteral("open"));
  s.apps = whole(map, "apps").value_or(0);
  s.categories = whole(map, "categorieen").value_or(0);
  s.sites = whole(map, "sites").value_or(0);
  s.block = whole(map, "blok").value_or(50);
  s.pause = whole(map, "pauze").value_or(10);
  readPlan(map, s);
  // Not the "vast" of the plan, which readPlan takes from the nested map and reads with isTrue.
  s.fixed = notFalse(map, "vast");
  s.refused = stringOrThrow(map, "geweigerd");
  s.canLock = isTrue(map, "slotKan");
  s.canLockWithout = isTrue(map, "slotKanZonder");
  s.hasPoint = notFalse(map, "apparaat");
  s.points = whole(map, "tikpunten");
  s.chooseAgain = isTrue(map, "opnieuw");
  s.islandTimer = notFalse(map, "eiland");
  s.withoutPoint = isTrue(map, "zonderTikpunt");
  // Needing a touchpoint to get out counts only together with withoutPoint; without it the flag in
  // the map is ignored.
  s.outNeedsPoint = s.withoutPoint && isTrue(map, "uittikkenMetTikpunt");
  s.removalBlock = isTrue(map, "verwijderBlok");
  s.dnd = isTrue(map, "nietStoren");
  if (const Json* access = at(map, "nietStorenToegang"); access && access->is_boolean()) {
    s.dndAccess = access->get<bool>();
  }
  s.dndAvailable = notFalse(map, "nietStorenKan");
  s.start = time(map, "start");
  s.stopAskedAt = time(map, "stopverzoek");
  s.courseId = text(map, "vakId");
  s.course = text(map, "vak");
  s.taskId = text(map, "taakId");
  s.task = text(map, "taak");
  s.sessionId = text(map, "sessieId");
  s.source = text(map, "bron");
  s.partStart = time(map, "deelStart");
  const Json* slot = at(map, "slot");
  // Without a boolean "slot" an active session counts as locked and an inactive one as not locked.
  s.locked = slot && slot->is_boolean() ? slot->get<bool>() : s.active;
  s.lockedSince = time(map, "slotSinds");
  s.lastTap = time(map, "laatsteTik");
  s.lastTapKind = text(map, "laatsteTikSoort");
  s.appStart = time(map, "startVamsu");
  s.soft = isTrue(map, "zacht");
  s.strict = isTrue(map, "streng");
  s.releaseAt = time(map, "vrijOp");
  s.stopAt = time(map, "stopOp");
  // During a break the locked counts mean nothing, even when still sent.
  if (const Json* counts = at(map, "opSlot");
      counts && counts->is_object() && text(map, "fase") != QStringLiteral("pauze")) {
    // A count that is missing reads as 0, so an empty "opSlot" map gives three zeros, which is not
    // the same as no counts at all.
    s.onLock = LockCounts{whole(*counts, "apps").value_or(0), whole(*counts, "categorieen").value_or(0),
                          whole(*counts, "sites").value_or(0)};
  }
  if (const Json* breaks = at(map, "pauzes")) s.breaks = FocusBreak::listFrom(*breaks);
  s.canBreak = isTrue(map, "pauzeKan");
  s.breakAfterTap = isTrue(map, "pauzeNaTik");
  const auto follow = stringOrThrow(map, "volg");
  // An empty device name is treated as following nobody.
  if (follow && !follow->isEmpty()) s.followDevice = follow;
  s.followFreed = freedFrom(at(map, "vrijgemaakt"));
  s.table = isTrue(map, "tafel");
  s.tableCode = text(map, "tafelCode");
  s.tableAskAt = time(map, "tafelVraag");
  if (const Json* meal = at(map, "tafelKlaar"); meal && meal->is_object()) {
    s.tableResult = TableResult{text(*meal, "code"), time(*meal, "eind"), whole(*meal, "minuten").value_or(0),
                                time(*meal, "start")};
  }
  if (const Json* routines = at(map, "routines")) s.routines = Routine::listFrom(*routines);
  if (const Json* lock = at(map, "routineSlot"); lock && lock->is_object()) {
    // A routine lock needs its start; without a readable "sinds" there is none, even when "tot" is
    // sent.
    if (const auto since = time(*lock, "sinds")) s.routineLock = RoutineLock{*since, time(*lock, "tot")};
  }
  s.routineError = text(map, "routineFout");
  if (const Json* browsers = at(map, "browsersZonderExtensie"); browsers && browsers->is_array()) {
    for (const Json& name : *browsers) {
      if (name.is_string()) s.browsersWithoutExtension.push_back(QString::fromStdString(name.get<std::string>()));
    }
  }
  return s;
}

bool ZuveziState::onMac() { return lockStateSaysMac(); }
bool ZuveziState::onPad() { return lockStateSaysPad(); }

// Clears what the last fromMap left behind; until the next map is read, session names the device
// "iphone".
void ZuveziState::resetPlatform() {
  setLockStateSaysMac(false);
  setLockStateSaysPad(false);
}

// A routine lock rules this out whatever the other flags say. If getting out needs a touchpoint,
// there must also be one: outNeedsPoint without hasPoint gives false.
bool ZuveziState::appTapOn() const {
  if (!nfc || !withoutPoint || !canLockWithout || routineLock) return false;
  return !outNeedsPoint || hasPoint;
}

// A session that was freed more than once appears once in the set.
std::set<QString> ZuveziState::followFreedIds() const {
  std::set<QString> ids;
  for (const FreedSession& f : followFreed) ids.insert(f.session);
  return ids;
}

// An active state without a start gives none, because the start is needed for the session and for
// its fallback id.
std::optional<FocusSession> ZuveziState::session(bool mine) const {
  if (!active || !start) return std::nullopt;
  FocusSession s;
  // The fallback id comes from the start alone, so reading the same session again gives the same
  // id: a start at 1000 ms gives "tik-1000".
  s.id = sessionId.value_or(QStringLiteral("tik-") + QString::number(floorMillis(*start)));
  s.start = *start;
  // A block of 0 or less becomes 0 and takes the pause with it: block 0 with pause 10 gives 0 and
  // 0, while 50 and 10 stay as they are.
  s.block = block > 0 ? block : 0;
  s.pause = block > 0 ? pause : 0;
  s.device = onMac() ? QStringLiteral("mac") : onPad() ? QStringLiteral("ipad") : QStringLiteral("iphone");
  s.mine = mine;
  s.source = source.value_or(QStringLiteral("tik"));
  s.courseId = courseId;
  s.courseName = course;
  s.taskId = taskId;
  s.taskName = task;
  s.partStart = partStart;
  s.slot = locked;
  s.lockedSince = lockedSince;
  s.lastTap = lastTap;
  s.lastTapKind = lastTapKind;
  s.appStart = appStart;
  s.soft = soft;
  s.strict = strict;
  s.stopAskedAt = stopAskedAt;
  s.freeAt = releaseAt;
  s.stopAt = stopAt;
  s.fixed = fixed;
  s.breaks = breaks;
  s.table = table;
  return s;
}

}  // namespace vamsu::app
