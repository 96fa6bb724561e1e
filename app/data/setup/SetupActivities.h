#pragma once

#include <QString>

#include <vector>

namespace vamsu::app {

// The activities the first-run focus form offers as chips, and the ones
// the user chose, in the order chosen. Own activities join the offer.
// Texts compare exactly: case and accents count.
class SetupActivities {
 public:
  // The offer starts as a copy of `quick`.
  explicit SetupActivities(std::vector<QString> quick);

  const std::vector<QString>& offered() const { return offered_; }
  const std::vector<QString>& chosen() const { return chosen_; }
  bool isChosen(const QString& activity) const;

  // Choosing appends the activity to the chosen ones; unchoosing removes it.
  void setChosen(const QString& activity, bool on);
  // The trimmed text joins the offer and the chosen ones, each only when it
  // is not there yet. False for a blank text, which changes nothing (the
  // field then keeps what was typed).
  bool addOwn(const QString& text);
  // What the start button creates: the chosen ones, then the trimmed own
  // text when it is not empty and not chosen already.
  std::vector<QString> toCreate(const QString& ownText) const;

 private:
  std::vector<QString> offered_;
  std::vector<QString> chosen_;
};

// The three quick activities of the current language.
std::vector<QString> quickActivities();

// How far the form's tree has grown with this many chosen activities.
double focusGrowth(int chosenCount);

// The periods of the study form's year divisions, in the order the form
// offers them ("Kwartalen" first).
std::vector<QString> yearDivisions();
std::vector<QString> periodsOf(const QString& division);

}  // namespace vamsu::app
