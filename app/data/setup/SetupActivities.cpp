/*
 * Keeps the offered and the chosen texts of the focus form, and supplies the fixed choices of the
 * study form. Each append is guarded by a search of the list, so setChosen and addOwn add no
 * duplicates. Unchoosing leaves the offer alone, so an own activity stays available as a chip.
 */
#include "app/data/setup/SetupActivities.h"

#include <algorithm>

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {
namespace {

bool contains(const std::vector<QString>& list, const QString& text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

}  // namespace

SetupActivities::SetupActivities(std::vector<QString> quick) : offered_(std::move(quick)) {}

bool SetupActivities::isChosen(const QString& activity) const { return contains(chosen_, activity); }

void SetupActivities::setChosen(const QString& activity, bool on) {
  if (on) {
    if (!isChosen(activity)) chosen_.push_back(activity);
  } else {
    chosen_.erase(std::remove(chosen_.begin(), chosen_.end(), activity), chosen_.end());
  }
}

bool SetupActivities::addOwn(const QString& text) {
  const QString own = text.trimmed();
  if (own.isEmpty()) return false;
  // The lists are checked separately: a typed text that is already offered but not chosen is only
  // chosen.
  if (!contains(offered_, own)) offered_.push_back(own);
  if (!isChosen(own)) chosen_.push_back(own);
  return true;
}

std::vector<QString> SetupActivities::toCreate(const QString& ownText) const {
  // Works on a copy, so asking for the names does not choose the typed text.
  std::vector<QString> names = chosen_;
  const QString own = ownText.trimmed();
  if (!own.isEmpty() && !contains(names, own)) names.push_back(own);
  return names;
}

std::vector<QString> quickActivities() {
  return {tr4("Werk", "Work", "Travail", "Arbeit"), tr4("Studie", "Study", "Études", "Studium"),
          tr4("Lezen", "Reading", "Lecture", "Lesen")};
}

// None chosen gives 0.1, three give 0.42 + 0.1 = 0.52, and five reach the cap of 0.8.
double focusGrowth(int chosenCount) { return std::clamp(chosenCount * 0.14 + 0.1, 0.1, 0.8); }

std::vector<QString> yearDivisions() {
  return {QStringLiteral("Kwartalen"), QStringLiteral("Semesters"), QStringLiteral("Blokken"),
          QStringLiteral("Trimesters")};
}

// Compares with the exact texts from yearDivisions, so a division renamed there must be renamed
// here too. "Kwartalen" has no branch of its own and, like an unknown text, gets the last list.
std::vector<QString> periodsOf(const QString& division) {
  if (division == QStringLiteral("Semesters")) return {QStringLiteral("Semester 1"), QStringLiteral("Semester 2")};
  if (division == QStringLiteral("Blokken")) {
    return {QStringLiteral("Blok 1"), QStringLiteral("Blok 2"), QStringLiteral("Blok 3"), QStringLiteral("Blok 4")};
  }
  if (division == QStringLiteral("Trimesters")) {
    return {QStringLiteral("Trimester 1"), QStringLiteral("Trimester 2"), QStringLiteral("Trimester 3")};
  }
  return {QStringLiteral("Q1"), QStringLiteral("Q2"), QStringLiteral("Q3"), QStringLiteral("Q4")};
}

}  // namespace vamsu::app
