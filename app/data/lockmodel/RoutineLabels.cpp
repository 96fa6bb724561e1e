/*
 * Puts the routines in the lock state, and the codes and problems that come with them, into words
 * for the settings. Codes are compared exactly, capitals included, and an unknown or empty one
 * falls through to a general text, so a code added elsewhere still shows something until it gets
 * its own branch here.
 */
#include "app/data/lockmodel/RoutineLabels.h"

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {

// `nfc` is required in both cases. Beyond that, existing routines keep the row in view when
// `canLock` is false, so they do not drop out of the settings when locking stops being possible.
bool routinesRowShown(const ZuveziState& state) { return state.nfc && (state.canLock || !state.routines.empty()); }

// Trouble is tested first and replaces the summary, so the row never shows both.
QString routinesRowLabel(const ZuveziState& state) {
  if (state.routineError) return tr4("Werkt niet", "Not working", "Ne fonctionne pas", "Funktioniert nicht");
  return Routine::summary(state.routines);
}

// Each known code adds its cause after the bare "Not working"; any other code gets that text
// without a cause.
QString routineTroubleLabel(const QString& code) {
  if (code == QStringLiteral("tikpunt")) {
    return tr4("Werkt niet · geen tikpunt", "Not working · no touchpoint", "Ne fonctionne pas · pas de point de contact",
               "Funktioniert nicht · kein Tipp-Punkt");
  }
  if (code == QStringLiteral("schermtijd")) {
    return tr4("Werkt niet · geen Schermtijd", "Not working · no Screen Time", "Ne fonctionne pas · pas de Temps d’écran",
               "Funktioniert nicht · keine Bildschirmzeit");
  }
  if (code == QStringLiteral("apps")) {
    return tr4("Werkt niet · geen apps", "Not working · no apps", "Ne fonctionne pas · aucune app",
               "Funktioniert nicht · keine Apps");
  }
  if (code == QStringLiteral("batterij")) {
    return tr4("Werkt niet · batterij op Beperkt", "Not working · battery set to Restricted",
               "Ne fonctionne pas · batterie en mode Limité", "Funktioniert nicht · Batterie auf Eingeschränkt");
  }
  return tr4("Werkt niet", "Not working", "Ne fonctionne pas", "Funktioniert nicht");
}

// A refusal without a reason known here reads the same as a call that got no state back, since
// both use `routineNotSavedLabel`.
QString routineRefusedLabel(const QString& code) {
  if (code == QStringLiteral("opSlot")) {
    return tr4("Wijzigen na uittikken", "Touch out to make changes", "Modifiable après la sortie",
               "Änderbar nach dem Austippen");
  }
  if (code == QStringLiteral("vol")) {
    return tr4("Hooguit 5 routines", "At most 5 routines", "5 routines au maximum", "Höchstens 5 Routinen");
  }
  return routineNotSavedLabel();
}

QString routineNotSavedLabel() { return tr4("Niet bewaard", "Not saved", "Non enregistré", "Nicht gespeichert"); }

// `noDays` leaves the switch for the last return, which also covers a value outside the
// enumerators.
QString routineProblemLabel(RoutineProblem problem) {
  switch (problem) {
    case RoutineProblem::sameTimes:
      return tr4("Begin en einde zijn gelijk", "Start and end are the same", "Le début et la fin sont identiques",
                 "Beginn und Ende sind gleich");
    case RoutineProblem::tooShort:
      return tr4("Minstens 15 minuten", "At least 15 minutes", "Au moins 15 minutes", "Mindestens 15 Minuten");
    case RoutineProblem::noDays:
      break;
  }
  return tr4("Kies een dag", "Choose a day", "Choisis un jour", "Wähle einen Tag");
}

}  // namespace vamsu::app
