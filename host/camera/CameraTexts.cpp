/*
 * Supplies the wording for pairing a touchpoint with the camera and for holding it up later,
 * including the messages for failure and missing access. Apart from one fixed word, each function
 * hands its four versions to the shared text helper and returns what that picks. The versions
 * stand in the order Dutch, English, German, French, whereas tr4 takes French before German, so
 * lines cannot be moved between the two unchanged.
 */
#include "host/camera/CameraTexts.h"

#include "host/lock/MacText.h"

namespace vamsu::host::CameraTexts {

using MacText::text;

// "Mac" as this device reads "computer", and the privacy settings' camera
// page, which Linux does not have, becomes the computer's settings.
QString noCamera() {
  return text("Deze computer heeft geen camera die TIRLU kan gebruiken.",
              "This computer has no camera TIRLU can use.",
              "Dieser Computer hat keine Kamera, die TIRLU nutzen kann.",
              "Cet ordinateur n’a pas de caméra utilisable par TIRLU.");
}

QString noAccess() {
  return text("Geef TIRLU toegang tot de camera in de instellingen van je computer.",
              "Give TIRLU access to the camera in your computer’s settings.",
              "Erlaube TIRLU den Kamerazugriff in den Einstellungen deines Computers.",
              "Autorisez TIRLU à utiliser la caméra dans les réglages de votre ordinateur.");
}

// The same in all four languages, so it skips the language choice.
QString ok() { return QStringLiteral("OK"); }

QString cancel() { return text("Annuleer", "Cancel", "Abbrechen", "Annuler"); }

QString backgroundTitle() {
  return text("Houd het vak even leeg", "Keep the frame empty for a moment", "Lass den Rahmen kurz leer",
              "Laissez le cadre vide un instant");
}

QString backgroundSubtitle() {
  return text("TIRLU kijkt eerst naar de achtergrond.", "TIRLU looks at the background first.",
              "TIRLU schaut sich zuerst den Hintergrund an.", "TIRLU regarde d’abord l’arrière-plan.");
}

QString objectTitle() {
  // The "now" ties this to the background step, which asks for an empty frame first; holdTitle is
  // the same request without it.
  return text("Houd nu je tikpunt in het vak", "Now hold your touchpoint in the frame",
              "Halte jetzt deinen Tipp-Punkt in den Rahmen", "Tenez maintenant votre balise dans le cadre");
}

QString objectSubtitle() {
  // The pronouns follow each language's noun: "hem" for "tikpunt", "ihn" for "Tipp-Punkt", "la"
  // for "balise". Another noun means changing these too.
  return text("Dichtbij, zodat hij het vak vult. Houd hem even stil.",
              "Close up, so it fills the frame. Hold it still for a moment.",
              "Nah dran, sodass er den Rahmen füllt. Halte ihn kurz still.",
              "De près, pour qu’elle remplisse le cadre. Tenez-la immobile un instant.");
}

QString holdTitle() {
  return text("Houd je tikpunt in het vak", "Hold your touchpoint in the frame",
              "Halte deinen Tipp-Punkt in den Rahmen", "Tenez votre balise dans le cadre");
}

QString holdSubtitle() {
  // Unlike objectSubtitle, this also says which side must face the camera.
  return text("Dichtbij, met de letters TIRLU naar de camera.",
              "Close up, with the letters TIRLU facing the camera.",
              "Nah dran, mit den Buchstaben TIRLU zur Kamera.", "De près, les lettres TIRLU face à la caméra.");
}

QString retry() { return text("Nog een keer.", "Once more.", "Noch einmal.", "Encore une fois."); }

QString success() { return text("Gelukt", "Done", "Geschafft", "C’est fait"); }

QString pairFailed() {
  // French addresses the user formally ("Essayez", "votre"), while Dutch and German are informal;
  // new texts should keep to that.
  return text("Koppelen lukte niet. Probeer het voor een rustige achtergrond.",
              "Pairing didn’t work. Try in front of a plain background.",
              "Koppeln hat nicht geklappt. Versuch es vor einem ruhigen Hintergrund.",
              "L’association n’a pas fonctionné. Essayez devant un fond uni.");
}

QString holdStill() { return text("Stil houden…", "Hold still…", "Ruhig halten…", "Ne bougez pas…"); }

QString flashFailed() {
  return text("Dat lukte niet. Houd je echte tikpunt stil voor de camera.",
              "That didn’t work. Hold your real touchpoint still in front of the camera.",
              "Das hat nicht geklappt. Halte deinen echten Tipp-Punkt ruhig vor die Kamera.",
              "Cela n’a pas fonctionné. Tenez votre vraie balise immobile devant la caméra.");
}

}  // namespace vamsu::host::CameraTexts
