/*
 * Holds the texts that failures are shown with, and picks one for a given exception. A failure
 * that carries its own text keeps it, one whose printed form looks like a network failure gets the
 * connection text, and the rest get the generic sentence. The overload for an `exception_ptr`
 * rethrows to reach the object and then hands it to the other one. An AppError stores its text
 * when it is made, so a later change of language does not alter it.
 */
#include "app/data/AppError.h"

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app {

// The UTF-8 copy is made here because `what()` returns a bare pointer, which has to stay valid as
// long as the exception does. It is built from `text_`, so `text_` must stay declared before
// `utf8_`.
AppError::AppError(QString text) : text_(std::move(text)), utf8_(text_.toStdString()) {}

namespace {

// Goes by the printed text alone: the words may stand anywhere in it, but upper and lower case
// count.
bool isNetworkFailure(const QString& printed) {
  return printed.contains(QLatin1String("SocketException")) ||
         printed.contains(QLatin1String("ClientException")) ||
         printed.contains(QLatin1String("Failed to fetch"));
}

}  // namespace

QString friendlyError(const std::exception& failure) {
  // This comes before the network check, so that an own text that happens to contain one of its
  // words is still shown unchanged.
  if (const auto* own = dynamic_cast<const AppError*>(&failure)) return own->text();
  if (isNetworkFailure(QString::fromUtf8(failure.what()))) return QStringLiteral("Geen verbinding.");
  return errors::generic();
}

QString friendlyError(std::exception_ptr failure) {
  // A null pointer may not be rethrown, so it is answered before the `try`.
  if (!failure) return errors::generic();
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return friendlyError(e);
  } catch (...) {
    // Something thrown that is not a `std::exception`, such as an int, has no `what()` to look at.
    return errors::generic();
  }
}

namespace errors {

QString generic() {
  return tr4("Er ging iets mis.", "Something went wrong.", "Un problème est survenu.",
             "Etwas ist schiefgelaufen.");
}

QString unreadable() {
  return tr4("Je gegevens zijn nu niet te lezen.", "Your data can’t be read right now.",
             "Vos données sont illisibles pour le moment.",
             "Deine Daten lassen sich gerade nicht lesen.");
}

QString tooLarge() {
  return tr4("Je gegevensbestand is te groot om te lezen.", "Your data file is too large to read.",
             "Votre fichier de données est trop volumineux pour être lu.",
             "Deine Datendatei ist zu groß, um sie zu lesen.");
}

QString fetching() {
  return tr4("Je gegevens worden opgehaald", "Fetching your data", "Récupération de vos données",
             "Deine Daten werden geladen");
}

QString tooMuch() {
  return tr4("Niet bewaard: er zou te veel verdwijnen.", "Not saved: this would remove too much.",
             "Non enregistré\u00a0: trop de données disparaîtraient.",
             "Nicht gespeichert: Es würde zu viel verschwinden.");
}

QString couldNotSave() {
  return tr4("Opslaan lukte niet.", "Couldn’t save.", "L’enregistrement a échoué.",
             "Speichern hat nicht geklappt.");
}

QString noLongerExists() {
  return tr4("Dit staat er niet meer.", "This no longer exists.", "Cet élément n’existe plus.",
             "Das gibt es nicht mehr.");
}

QString alreadyHere() {
  return tr4("Je gegevens staan er al.", "Your data is already here.", "Vos données sont déjà là.",
             "Deine Daten sind schon da.");
}

// `arg` fills in the folder after the language is chosen, so each of the four texts needs its own
// %1.
QString cloudOff(const QString& cloudFolder) {
  // There is no system switch for the cloud folder on this platform: the
  // text names the folder that must be there instead.
  return tr4("De cloudmap van TIRLU is niet beschikbaar. Zorg dat de map %1 bestaat en dat "
             "TIRLU erin kan schrijven.",
             "TIRLU’s cloud folder isn’t available. Make sure the folder %1 exists and TIRLU "
             "can write to it.",
             "Le dossier cloud de TIRLU n’est pas disponible. Vérifiez que le dossier %1 existe "
             "et que TIRLU peut y écrire.",
             "Der Cloud-Ordner von TIRLU ist nicht verfügbar. Sorge dafür, dass der Ordner %1 "
             "existiert und TIRLU darin schreiben kann.")
      .arg(cloudFolder);
}

QString stillFetching() {
  return tr4("Je bezigheden komen nog binnen in de cloudmap. Dat kan een minuutje duren: "
             "probeer het zo opnieuw.",
             "Your activities are still arriving in the cloud folder. This can take a minute: "
             "try again shortly.",
             "Vos activités arrivent encore dans le dossier cloud. Cela peut prendre une "
             "minute : réessayez dans un instant.",
             "Deine Aktivitäten kommen noch im Cloud-Ordner an. Das kann eine Minute dauern: "
             "Versuche es gleich noch einmal.");
}

QString pathOutside() {
  return tr4("Dit pad kan niet: het wijst buiten zijn map.",
             "This path isn’t allowed: it points outside its folder.",
             "Ce chemin n’est pas autorisé\u00a0: il sort de son dossier.",
             "Dieser Pfad ist nicht erlaubt: Er führt aus seinem Ordner hinaus.");
}

}  // namespace errors
}  // namespace vamsu::app
