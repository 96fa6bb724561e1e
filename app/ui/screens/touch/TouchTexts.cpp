/*
 * Builds the wording of the touch moment in four languages. The tr4 calls take Dutch, English,
 * French and German in that order, and fill then swaps named placeholders in the chosen wording
 * for values. A placeholder must therefore be spelled alike in all four wordings and in the key
 * given to fill. Device words come from deviceWord and joined touchpoint names from tikpuntNames.
 * No text is stored here, so a caller that keeps one must ask again after a language change.
 */
#include "app/ui/screens/touch/TouchTexts.h"

#include "app/data/lockmodel/ZuveziState.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app::touch {

namespace {
// Replaces every occurrence of the key in braces and works on its own copy of the text. A key that
// does not occur leaves the text unchanged, so a misspelled placeholder stays visible on screen
// instead of failing.
QString fill(QString text, const QString& key, const QString& value) {
  return text.replace(QStringLiteral("{") + key + QStringLiteral("}"), value);
}
}  // namespace

// Maps a device key to the word shown in a sentence. The match is exact and case-sensitive, and an
// empty optional equals neither key, so no value and an unknown value both end at "iPhone".
QString deviceWord(const std::optional<QString>& device) {
  if (device == QStringLiteral("mac")) return tr4("computer", "computer", "ordinateur", "Computer");
  if (device == QStringLiteral("ipad")) return QStringLiteral("iPad");
  return QStringLiteral("iPhone");
}

// The Mac flag is tested first and wins if both are set. With neither set, the empty optional
// takes the "iPhone" fallback of deviceWord.
QString thisDeviceWord() {
  if (ZuveziState::onMac()) return deviceWord(QStringLiteral("mac"));
  if (ZuveziState::onPad()) return deviceWord(QStringLiteral("ipad"));
  return deviceWord(std::nullopt);
}

// Takes the raw device key, not the display word, because it calls deviceWord itself: "ipad" gives
// "You're touched in on your iPad", and no value names the iPhone.
QString eldersText(const std::optional<QString>& device) {
  return fill(tr4("Je bent ingetikt op je {device}. Uittikken kan daar, of hier in TIRLU met je tikpunt.",
                  "You’re touched in on your {device}. Touch out there, or here in TIRLU with your touchpoint.",
                  "Vous êtes badgé sur votre {device}. Badgez pour sortir là-bas, ou ici dans TIRLU avec votre balise.",
                  "Du bist auf deinem {device} angetippt. Tippe dort wieder an, oder hier in TIRLU mit deinem "
                  "Tipp-Punkt."),
              QStringLiteral("device"), deviceWord(device));
}

QString refusedText() {
  return tr4("Dit tikpunt is gedeactiveerd.", "This touchpoint has been deactivated.", "Cette balise a été désactivée.",
             "Dieser Tipp-Punkt ist deaktiviert.");
}
// The French text has a no-break space before the question mark, so a line wrap can't leave the
// mark alone on the next line.
QString sureText() {
  return tr4("Weet je het zeker?", "Are you sure?", "Voulez-vous vraiment arrêter\u00a0?", "Bist du sicher?");
}
QString keepGoingText() { return tr4("Ik ga door", "Keep going", "Je continue", "Ich mache weiter"); }
QString stopAnywayText() { return tr4("Stoppen", "Stop", "Arrêter", "Beenden"); }
QString closeTip() { return tr4("Sluit", "Close", "Fermer", "Schließen"); }
// Differs from closeTip only in Dutch, "Sluiten" against "Sluit", so the two can't be merged
// without changing that wording.
QString closeLabel() { return tr4("Sluiten", "Close", "Fermer", "Schließen"); }
QString focusOnText() { return tr4("Focus aan", "Focus on", "Focus activé", "Fokus an"); }
QString breakOverText() { return tr4("Pauze voorbij", "Break over", "Pause terminée", "Pause vorbei"); }
QString breakStartedText() { return tr4("Even pauze", "Short break", "Petite pause", "Kurze Pause"); }
// The wordings carry no unit after the placeholder, so the text from fmtMinutes has to bring its
// own. The same holds for stillLockedText and breakLabel.
QString breakAgainText(int minutes) {
  return fill(tr4("Over {minutes} weer op slot", "Locked again in {minutes}", "Verrouillé à nouveau dans {minutes}",
                  "In {minutes} wieder gesperrt"),
              QStringLiteral("minutes"), fmtMinutes(minutes));
}
QString stillLockedText(int minutes) {
  return fill(tr4("Nog {minutes}", "{minutes} left", "Encore {minutes}", "Noch {minutes}"), QStringLiteral("minutes"),
              fmtMinutes(minutes));
}
QString focusOffText() { return tr4("Focus uit", "Focus off", "Focus désactivé", "Fokus aus"); }
QString releasedText() { return tr4("Slot eraf", "Unlocked", "Déverrouillé", "Entsperrt"); }
QString mealDoneText() {
  return tr4("Smakelijk gegeten", "Hope you enjoyed your meal", "Vous vous êtes régalé ?", "Hat es geschmeckt?");
}
QString tapOutAnywayText() {
  return tr4("Toch uittikken", "Touch out anyway", "Badger quand même", "Trotzdem antippen");
}
QString choiceTitle() {
  return tr4("Liever even pauze?", "Fancy a quick break?", "Plutôt une petite pause ?", "Lieber kurz Pause?");
}
QString breakLabel(int minutes) {
  return fill(tr4("Pauze van {minutes}", "Break of {minutes}", "Pause de {minutes}", "Pause von {minutes}"),
              QStringLiteral("minutes"), fmtMinutes(minutes));
}
QString ownLengthText() { return tr4("Eigen tijd", "Choose time", "Autre durée", "Eigene Zeit"); }
QString minUnit() { return tr4("min", "min", "min", "Min."); }
QString breakText() { return tr4("Pauze", "Break", "Pause", "Pause"); }

QString emergencyTitle() { return tr4("Noodstop", "Emergency stop", "Arrêt d’urgence", "Notstopp"); }
QString emergencySubtitle() {
  return tr4("Uittikken zonder tikpunt", "Unlock without a touchpoint", "Sortir sans balise", "Ohne Tipp-Punkt beenden");
}
// Nothing here checks whether strikes are mailed to the parent, so the caller has to decide when
// this line applies.
QString parentMailLine() {
  return tr4("Je ouder krijgt hiervan een mail.", "Your parent will get an email about this.",
             "Votre parent recevra un e-mail à ce sujet.", "Deine Eltern bekommen darüber eine Mail.");
}
// The inner fill puts in the turn and the outer one the limit: turn 2 with limit 3 reads "Stop 2
// of 3". Both numbers are printed as given, without clamping or a check that the turn lies within
// the limit.
QString strikeLine(int turn, int limit) {
  return fill(fill(tr4("Keer {turn} van {limit}", "Stop {turn} of {limit}", "Arrêt {turn} sur {limit}",
                       "Mal {turn} von {limit}"),
                   QStringLiteral("turn"), QString::number(turn)),
              QStringLiteral("limit"), QString::number(limit));
}
// Worded as a consequence still to come, so it belongs before the final stop is confirmed. The
// French sentence names the device before the touchpoint, which works because placeholders are
// matched by name and not by position. The device goes in as given, so pass a display word such as
// the result of thisDeviceWord, not a key such as "mac".
QString lastStopText(const QString& name, const QString& device) {
  return fill(fill(tr4("Hierna wordt {name} gedeactiveerd op deze {device}. Dat is niet terug te draaien.",
                       "After this, {name} will be deactivated on this {device}. This can’t be undone.",
                       "Après cela, cet {device} désactivera {name}. C’est irréversible.",
                       "Danach wird {name} auf diesem {device} deaktiviert. Das lässt sich nicht rückgängig machen."),
                   QStringLiteral("name"), name),
              QStringLiteral("device"), device);
}
// The limit is the total that leads to deactivation, not the number of stops left. Dutch adds an
// "e" to it for the ordinal, so 3 becomes "3e", while the other languages use the plain count.
QString otherStopText(int limit, const QString& name, const QString& device) {
  QString t = tr4("Bij de {limit}e noodstop wordt {name} gedeactiveerd op deze {device}. Je andere tikpunten blijven "
                  "werken.",
                  "After {limit} emergency stops, {name} will be deactivated on this {device}. Your other touchpoints "
                  "keep working.",
                  "Après {limit} arrêts d’urgence, cet {device} désactivera {name}. Vos autres balises continuent de "
                  "fonctionner.",
                  "Nach {limit} Notstopps wird {name} auf diesem {device} deaktiviert. Deine anderen Tipp-Punkte "
                  "funktionieren weiter.");
  // Three passes, one for each placeholder; leaving one out would show its braces to the user.
  return fill(fill(fill(t, QStringLiteral("limit"), QString::number(limit)), QStringLiteral("name"), name),
              QStringLiteral("device"), device);
}
QString cancelText() { return tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"); }
QString holdLabel() {
  return tr4("Houd vast om uit te tikken", "Hold to unlock", "Maintenez pour sortir", "Zum Beenden gedrückt halten");
}
// Chooses singular or plural by the number of names: "A" gives "A has been deactivated." and "A",
// "B" give "A and B have been deactivated."
QString lostText(const QStringList& names) {
  const QString joined = tikpuntNames(names);
  // An empty list counts as one because tikpuntNames then returns a singular phrase, which needs
  // the singular verb.
  const bool one = names.size() <= 1;
  const QString t = one ? tr4("{names} is gedeactiveerd.", "{names} has been deactivated.",
                              "Balise désactivée : {names}.", "{names} ist deaktiviert.")
                        : tr4("{names} zijn gedeactiveerd.", "{names} have been deactivated.",
                              "Balises désactivées : {names}.", "{names} sind deaktiviert.");
  return fill(t, QStringLiteral("names"), joined);
}
QString bypassTitle() {
  return tr4("Dat telt als noodstop", "That counts as an emergency stop", "Cela compte comme un arrêt d’urgence",
             "Das zählt als Notstopp");
}
QString bypassBody() {
  return tr4("Je zette tijdens focus de Schermtijd-toegang van TIRLU uit, zodat je apps weer opengingen zonder uit te "
             "tikken. Je focus is gestopt.",
             "During focus you turned off TIRLU’s Screen Time access, so your apps opened again without touching out. "
             "Your focus has stopped.",
             "Pendant le focus, vous avez désactivé l’accès Temps d’écran de TIRLU, et vos applis se sont rouvertes "
             "sans badger. Votre focus s’est arrêté.",
             "Während des Fokus hast du den Bildschirmzeit-Zugriff von TIRLU ausgeschaltet, sodass deine Apps ohne "
             "Abtippen wieder aufgingen. Dein Fokus wurde beendet.");
}
// Built like strikeLine, but the word "Strike" stays the same in all four languages: turn 1 with
// limit 3 reads "Strike 1 of 3" in English.
QString bypassStrikeLine(int turn, int limit) {
  return fill(fill(tr4("Strike {turn} van {limit}", "Strike {turn} of {limit}", "Strike {turn} sur {limit}",
                       "Strike {turn} von {limit}"),
                   QStringLiteral("turn"), QString::number(turn)),
              QStringLiteral("limit"), QString::number(limit));
}
// States the total limit and not what remains, so the text is the same whichever turn has been
// reached.
QString bypassFirstText(int limit) {
  return fill(tr4("Bij {limit} strikes werkt je tikpunt niet meer op dit apparaat.",
                  "After {limit} strikes, your touchpoint stops working on this device.",
                  "Après {limit} strikes, votre balise ne fonctionnera plus sur cet appareil.",
                  "Nach {limit} Strikes funktioniert dein Tipp-Punkt auf diesem Gerät nicht mehr."),
              QStringLiteral("limit"), QString::number(limit));
}
// Says that the touchpoint has already stopped working, so it only fits once the limit has been
// reached; bypassFirstText is the wording for before that.
QString bypassLastText() {
  return tr4("Dit was de laatste: je tikpunt werkt niet meer op dit apparaat.",
             "That was the last one: your touchpoint no longer works on this device.",
             "C’était la dernière : votre balise ne fonctionne plus sur cet appareil.",
             "Das war das letzte Mal: Dein Tipp-Punkt funktioniert auf diesem Gerät nicht mehr.");
}
QString gotItText() { return tr4("Begrepen", "Got it", "Compris", "Verstanden"); }
QString deactivatedTitle() {
  return tr4("Tikpunt gedeactiveerd", "Touchpoint deactivated", "Balise désactivée", "Tipp-Punkt deaktiviert");
}
// The name is filled in before the device although the device comes first in the sentences; the
// order of the passes does not affect where the values land. As in lastStopText, the device must
// already be a display word.
QString deactivatedBody(const QString& name, const QString& device) {
  return fill(fill(tr4("Op deze {device} werkt {name} niet meer. Wil je dat we meedenken? Neem contact met ons op, dan "
                       "kijken we wat we voor je kunnen doen.",
                       "On this {device}, {name} no longer works. Would you like our help? Get in touch and we’ll see "
                       "what we can do for you.",
                       "Sur cet {device}, {name} ne fonctionne plus. Vous voulez qu’on vous aide ? Contactez-nous et "
                       "nous verrons ce que nous pouvons faire pour vous.",
                       "Auf diesem {device} funktioniert {name} nicht mehr. Sollen wir mitdenken? Melde dich bei uns, "
                       "dann schauen wir, was wir für dich tun können."),
                   QStringLiteral("name"), name),
              QStringLiteral("device"), device);
}
// Has the same four wordings as closeTip but is kept separately, so a change to one does not reach
// the other.
QString shutText() { return tr4("Sluit", "Close", "Fermer", "Schließen"); }
QString contactText() { return tr4("Contact opnemen", "Contact us", "Nous contacter", "Kontakt aufnehmen"); }

// Joins names in the order given and keeps duplicates. The empty and single cases return early, so
// the code below them can rely on at least two names.
QString tikpuntNames(const QStringList& names) {
  if (names.isEmpty()) return tr4("je tikpunt", "your touchpoint", "votre balise", "Dein Tipp-Punkt");
  if (names.size() == 1) return names.front();
  // Takes all names but the last, which follows the conjunction without a comma before it. For
  // "A", "B", "C" the head is "A, B" and the English result is "A, B and C"; for two names the
  // head is just "A".
  const QString head = names.mid(0, names.size() - 1).join(QStringLiteral(", "));
  return head + QStringLiteral(" ") + tr4("en", "and", "et", "und") + QStringLiteral(" ") + names.back();
}

}  // namespace vamsu::app::touch
