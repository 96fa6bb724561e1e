#pragma once

#include <optional>
#include <string>

#include "lock/screentime/FamilyActivitySelection.h"
#include "lock/time/Date.h"

namespace vamsu::lock {

class PlanningLink;
class ZuveziDefaults;

// The apps, categories and websites to lock: one `FamilyActivitySelection`
// stored as JSON in "zuvezi.selectie", and the older per-touchpoint ones it
// was merged from.
class Selection {
 public:
  Selection(ZuveziDefaults& defaults, PlanningLink& planning);
  Selection(const Selection&) = delete;
  Selection& operator=(const Selection&) = delete;

  // The stored selection, or the older per-touchpoint ones merged, or none.
  FamilyActivitySelection selection();
  static FamilyActivitySelection selection(ZuveziDefaults& defaults);
  // Returns false when the file could not be written.
  bool setSelection(const FamilyActivitySelection& selection);
  bool hasSelection();
  // Something to shield, within the limits of 50 apps and 50 websites.
  bool canShield();
  // Merges the older per-touchpoint selections into one, once.
  std::optional<FamilyActivitySelection> adoptPointSelections();
  static std::optional<FamilyActivitySelection> adoptPointSelections(ZuveziDefaults& defaults);
  // Replaces the selection, or only adds to it while a lock holds. A refusal
  // ("teveelApps", "teveelSites") or "toevoegen" when stored items were kept.
  std::optional<std::string> choose(const FamilyActivitySelection& chosen, Date now);

 private:
  ZuveziDefaults& defaults_;
  // Asked whether a routine locks, and told to raise the shield over what
  // was added.
  PlanningLink& planning_;
};

}  // namespace vamsu::lock
