#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lock/time/Date.h"
#include "platform/prefs/PrefValue.h"

namespace vamsu::lock {

// A key of the lock preferences with the one kind of value it holds. Reads
// and writes go through the key, so a value can never be stored under a key
// as another kind than its readers expect (which would read back as absent).
template <typename T>
struct Key {
  std::string_view name;
};

// A boolean key with what it reads as when absent or not a boolean.
struct FlagKey {
  std::string_view name;
  bool whenAbsent = false;
};

// A key that no operation writes: it is only tested or removed.
struct AnyKey {
  std::string_view name;
};

// Every key of the lock state, each defined here once. Nothing else in the
// lock core spells a "zuvezi." key.
namespace keys {

// The running session.
inline constexpr FlagKey active{"zuvezi.actief"};
inline constexpr Key<Date> start{"zuvezi.start"};
inline constexpr Key<std::string> sessionId{"zuvezi.sessie.id"};
inline constexpr Key<std::int64_t> sessionBlock{"zuvezi.sessie.blok"};
inline constexpr Key<std::int64_t> sessionPause{"zuvezi.sessie.pauze"};
inline constexpr Key<std::string> sessionEndKind{"zuvezi.sessie.einde.soort"};
inline constexpr Key<std::int64_t> sessionEndMinutes{"zuvezi.sessie.einde.minuten"};
inline constexpr FlagKey sessionFixed{"zuvezi.sessie.vast", true};
inline constexpr FlagKey sessionTable{"zuvezi.sessie.tafel"};
inline constexpr Key<std::string> sessionPublicCode{"zuvezi.sessie.openbaar"};
inline constexpr Key<std::string> sessionTouchpoint{"zuvezi.sessie.tikpunt"};
inline constexpr FlagKey sessionSoft{"zuvezi.sessie.zacht"};
inline constexpr FlagKey sessionStrict{"zuvezi.sessie.streng"};
inline constexpr Key<PrefList> sessionBreaks{"zuvezi.sessie.pauzes"};  // [[from, until] s since 1970]
inline constexpr Key<std::string> source{"zuvezi.bron"};               // "tik" or "app"
inline constexpr FlagKey locked{"zuvezi.slot"};
inline constexpr Key<Date> lockedSince{"zuvezi.slot.sinds"};
inline constexpr Key<Date> lastTapAt{"zuvezi.laatsteTik.op"};
inline constexpr Key<std::string> lastTapKind{"zuvezi.laatsteTik.soort"};  // "start" or "slot"
inline constexpr Key<Date> stopRequest{"zuvezi.stopverzoek"};
inline constexpr Key<Date> choiceAt{"zuvezi.keuze.op"};
inline constexpr Key<std::string> choiceSession{"zuvezi.keuze.sessie"};
inline constexpr Key<Date> partStart{"zuvezi.deel.start"};
inline constexpr Key<Date> appStart{"zuvezi.start.vamsu"};
inline constexpr Key<std::string> courseId{"zuvezi.vak.id"};
inline constexpr Key<std::string> courseName{"zuvezi.vak.naam"};
inline constexpr Key<std::string> taskId{"zuvezi.taak.id"};
inline constexpr Key<std::string> taskName{"zuvezi.taak.naam"};
inline constexpr AnyKey sessionQuietTapOut{"zuvezi.sessie.stilUittikken"};
inline constexpr AnyKey sessionWithinMinute{"zuvezi.sessie.binnenMinuut"};

// Results waiting for the app side.
inline constexpr Key<PrefList> sessions{"zuvezi.sessies"};
inline constexpr Key<PrefMap> tableResult{"zuvezi.tafel.klaar"};

// Defaults for the next session and its plan.
inline constexpr Key<std::int64_t> planBlock{"zuvezi.blok"};
inline constexpr Key<std::int64_t> planPause{"zuvezi.pauze"};
inline constexpr Key<std::string> planEndKind{"zuvezi.einde.soort"};  // "af" or "vrij"
inline constexpr Key<std::int64_t> planEndMinutes{"zuvezi.einde.minuten"};
inline constexpr FlagKey planFixed{"zuvezi.vast"};
inline constexpr Key<std::string> suggestionId{"zuvezi.voorstel.id"};
inline constexpr Key<std::string> suggestionName{"zuvezi.voorstel.naam"};
inline constexpr Key<Date> suggestionUntil{"zuvezi.voorstel.tot"};
inline constexpr Key<std::string> fallbackId{"zuvezi.standaard.id"};
inline constexpr Key<std::string> fallbackName{"zuvezi.standaard.naam"};
inline constexpr Key<std::string> planTaskId{"zuvezi.plan.taak.id"};
inline constexpr Key<std::string> planTaskName{"zuvezi.plan.taak.naam"};
inline constexpr Key<Date> planTaskUntil{"zuvezi.plan.taak.tot"};

// Touchpoints, app taps and the selection.
inline constexpr Key<PrefList> known{"zuvezi.bekend"};
inline constexpr Key<PrefList> touchpoints{"zuvezi.tikpunten"};
inline constexpr Key<std::string> lastTapTouchpoint{"zuvezi.laatsteTik.tikpunt"};
inline constexpr Key<PrefList> deactivated{"zuvezi.gedeactiveerd"};
inline constexpr Key<PrefMap> emergencyStops{"zuvezi.nood"};  // touchpoint code -> count
inline constexpr FlagKey parentMode{"zuvezi.oudermodus"};
inline constexpr FlagKey withoutTouchpoint{"zuvezi.zonderTikpunt"};
inline constexpr FlagKey tapOutWithTouchpoint{"zuvezi.uittikkenMetTikpunt"};
inline constexpr Key<QByteArray> selection{"zuvezi.selectie"};
inline constexpr Key<PrefMap> pointSelections{"zuvezi.selectie.tikpunt"};
inline constexpr FlagKey pointSelectionsMerged{"zuvezi.selectie.zelfde"};
inline constexpr Key<QByteArray> ownApp{"zuvezi.zelf"};
inline constexpr Key<QByteArray> ownCategory{"zuvezi.zelf.categorie"};
inline constexpr FlagKey blockRemoval{"zuvezi.verwijderBlok"};
inline constexpr FlagKey doNotDisturb{"zuvezi.nietStoren"};
inline constexpr FlagKey islandTimer{"zuvezi.eiland", true};

// Clock and planning.
inline constexpr Key<PrefMap> clockAnchor{"zuvezi.klok.anker"};
inline constexpr Key<double> clockSkew{"zuvezi.klok.scheef"};
inline constexpr Key<double> clockPlanned{"zuvezi.klok.gepland"};
inline constexpr Key<std::int64_t> clockZone{"zuvezi.klok.zone"};
inline constexpr FlagKey planFailed{"zuvezi.planFout"};

// Following another device.
inline constexpr Key<QByteArray> followSession{"zuvezi.volg.sessie"};
inline constexpr Key<std::string> follow{"zuvezi.volg"};
inline constexpr Key<PrefList> followFreed{"zuvezi.volg.vrijgemaakt"};
inline constexpr Key<Date> followNext{"zuvezi.volg.volgende"};
inline constexpr AnyKey followFree{"zuvezi.volg.vrij"};
inline constexpr AnyKey followFreeAt{"zuvezi.volg.vrij.op"};

// Weekly routines.
inline constexpr Key<PrefList> routines{"zuvezi.routines"};
inline constexpr Key<Date> routinesSaved{"zuvezi.routines.bewaard"};
inline constexpr Key<Date> routinesPause{"zuvezi.routines.pauze"};
inline constexpr Key<PrefList> routinesPausedFrom{"zuvezi.routines.pauzeVan"};
inline constexpr FlagKey routinesScheduleFailed{"zuvezi.routines.roosterFout"};

// Left by older versions; only ever removed.
inline constexpr AnyKey quietTapOut{"zuvezi.stilUittikken"};
inline constexpr AnyKey tapOff{"zuvezi.aftikken"};
inline constexpr AnyKey deep{"zuvezi.diep"};
inline constexpr AnyKey withinMinute{"zuvezi.binnenMinuut"};

inline constexpr std::array all{
    active.name, start.name, sessionId.name, sessionBlock.name, sessionPause.name,
    sessionEndKind.name, sessionEndMinutes.name, sessionFixed.name, sessionTable.name,
    sessionPublicCode.name, sessionTouchpoint.name, sessionSoft.name, sessionStrict.name,
    sessionBreaks.name, source.name, locked.name, lockedSince.name, lastTapAt.name,
    lastTapKind.name, stopRequest.name, choiceAt.name, choiceSession.name, partStart.name,
    appStart.name, courseId.name, courseName.name, taskId.name, taskName.name,
    sessionQuietTapOut.name, sessionWithinMinute.name,
    sessions.name, tableResult.name,
    planBlock.name, planPause.name, planEndKind.name, planEndMinutes.name, planFixed.name,
    suggestionId.name, suggestionName.name, suggestionUntil.name, fallbackId.name,
    fallbackName.name, planTaskId.name, planTaskName.name, planTaskUntil.name,
    known.name, touchpoints.name, lastTapTouchpoint.name, deactivated.name,
    emergencyStops.name, parentMode.name, withoutTouchpoint.name, tapOutWithTouchpoint.name,
    selection.name, pointSelections.name, pointSelectionsMerged.name, ownApp.name,
    ownCategory.name, blockRemoval.name, doNotDisturb.name, islandTimer.name,
    clockAnchor.name, clockSkew.name, clockPlanned.name, clockZone.name, planFailed.name,
    followSession.name, follow.name, followFreed.name, followNext.name, followFree.name,
    followFreeAt.name,
    routines.name, routinesSaved.name, routinesPause.name, routinesPausedFrom.name,
    routinesScheduleFailed.name,
    quietTapOut.name, tapOff.name, deep.name, withinMinute.name,
};

// The keys a finished session leaves behind, in the order they are removed;
// "zuvezi.actief" is then stored as false. The course stays.
inline constexpr std::array finishRemoves{
    active.name, start.name, stopRequest.name, partStart.name, locked.name, lockedSince.name,
    lastTapAt.name, lastTapKind.name, appStart.name, sessionSoft.name, sessionStrict.name,
    sessionId.name, sessionTouchpoint.name, sessionBlock.name, sessionPause.name,
    sessionQuietTapOut.name, sessionEndKind.name, sessionEndMinutes.name, sessionFixed.name,
    sessionWithinMinute.name, source.name, taskId.name, taskName.name, sessionBreaks.name,
    choiceAt.name, choiceSession.name, sessionTable.name, sessionPublicCode.name,
};
static_assert(finishRemoves.size() == 28);

namespace detail {
constexpr bool allPrefixedAndDistinct() {
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (!all[i].starts_with("zuvezi.")) return false;
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      if (all[i] == all[j]) return false;
    }
  }
  return true;
}
}  // namespace detail

// A typo that makes two keys one, or leaves the lock's prefix, fails the build.
static_assert(detail::allPrefixedAndDistinct());

}  // namespace keys
}  // namespace vamsu::lock
