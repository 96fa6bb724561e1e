/*
 * Supplies the setup's wording, with variants in the order Dutch, English, French, German. Fixed
 * texts go through tr4, and texts put together from QStrings through pick. The functions keep no
 * state, so a screen must ask again to show another language. deviceWord supplies the device name
 * for syncNo and stillFetching, and CloudJoin ends an attempt with nothingThere or stillFetching.
 */
#include "app/data/setup/SetupTexts.h"

#include "app/l10n/AppLocalizations.h"

namespace vamsu::app::setup_texts {

// The match is exact, and an absent device equals neither literal, so it also comes out as
// "iPhone". A caller that must not name a device it doesn't know has to test for that first, as
// stillFetching does.
QString deviceWord(const std::optional<QString>& device) {
  if (device == QStringLiteral("mac")) return tr4("computer", "computer", "ordinateur", "Computer");
  if (device == QStringLiteral("ipad")) return QStringLiteral("iPad");
  return QStringLiteral("iPhone");
}

QString syncTitle() {
  // The position alone decides the language: two variants swapped would still compile and show the
  // wrong one.
  return tr4("Gebruik je TIRLU ook op een ander toestel?", "Do you also use TIRLU on another device?",
             "Utilisez-vous aussi TIRLU sur un autre appareil ?", "Nutzt du TIRLU auch auf einem anderen Gerät?");
}

QString syncSubtitle() {
  // Commas separate the languages, not line breaks: adjacent literals are joined into one, so a
  // piece that continues on the next line must carry its own space.
  return tr4("Synchroniseer via de cloudmap: dan neemt dit toestel je bezigheden en focustijd van je andere "
             "toestel over, en gaat het mee op slot als je intikt.",
             "Sync via the cloud folder: this device then takes over the activities and focus time from your "
             "other device, and locks along when you touch in.",
             "Synchronisez via le dossier cloud : cet appareil reprend alors les activités et le temps de "
             "concentration de votre autre appareil, et se verrouille aussi quand vous badgez.",
             "Über den Cloud-Ordner synchronisieren: Dann übernimmt dieses Gerät die Aktivitäten und Fokuszeit "
             "deines anderen Geräts und wird mitgesperrt, wenn du antippst.");
}

QString syncYes() { return tr4("Ja, synchroniseren", "Yes, sync", "Oui, synchroniser", "Ja, synchronisieren"); }

QString syncFetching() {
  // German typography sets a space before an ellipsis that follows a whole word, so that variant
  // differs from the others.
  return tr4("De cloudmap haalt je bezigheden op…", "The cloud folder is fetching your activities…",
             "Le dossier cloud récupère vos activités…", "Der Cloud-Ordner holt deine Aktivitäten ab …");
}

QString syncNo() {
  const QString device = deviceWord(QStringLiteral("mac"));
  // French and German say "this device" and add the word in parentheses, so their grammar does not
  // depend on it: "Nein, nur auf diesem Gerät (Computer)".
  return pick(QStringLiteral("Nee, alleen op deze ") + device, QStringLiteral("No, only on this ") + device,
              QStringLiteral("Non, seulement sur cet appareil (") + device + QLatin1Char(')'),
              QStringLiteral("Nein, nur auf diesem Gerät (") + device + QLatin1Char(')'));
}

QString nothingThere() {
  // CloudJoin shows this when the copy neither has rows nor is being fetched. Waiting would not
  // help then, so the text sends the user to the other device's settings.
  return tr4("Er staat nog niets in de cloudmap. Zet op je andere toestel in TIRLU › Instellingen het "
             "synchroniseren aan en probeer het opnieuw.",
             "There’s nothing in the cloud folder yet. On your other device, open TIRLU › Settings, turn on "
             "syncing and try again.",
             "Il n’y a encore rien dans le dossier cloud. Sur votre autre appareil, ouvrez TIRLU › Réglages, "
             "activez la synchronisation et réessayez.",
             "Im Cloud-Ordner ist noch nichts. Schalte auf deinem anderen Gerät in TIRLU › Einstellungen das "
             "Synchronisieren ein und versuche es erneut.");
}

QString stillFetching(const std::optional<QString>& device) {
  // Leaves the device out altogether, since deviceWord would otherwise name an iPhone without
  // knowing.
  if (!device) {
    return tr4("De cloudmap haalt je bezigheden nog op. Dat kan een minuutje duren: probeer het zo opnieuw.",
               "The cloud folder is still fetching your activities. This can take a minute: try again shortly.",
               "Le dossier cloud récupère encore vos activités. Cela peut prendre une minute : réessayez dans "
               "un instant.",
               "Der Cloud-Ordner holt deine Aktivitäten noch ab. Das kann eine Minute dauern: Versuche es gleich "
               "noch einmal.");
  }
  const QString d = deviceWord(device);
  // The device word is filled in after the language is picked, so each variant must keep its %1.
  // With "ipad" the English reads "from your iPad". The words around it must suit all three device
  // words, as German "deinem" does for Computer, iPad and iPhone.
  return pick(QStringLiteral("De cloudmap haalt je bezigheden van je %1 nog op. Dat kan een minuutje duren: "
                             "probeer het zo opnieuw."),
              QStringLiteral("The cloud folder is still fetching your activities from your %1. This can take a "
                             "minute: try again shortly."),
              QStringLiteral("Le dossier cloud récupère encore vos activités depuis votre %1. Cela peut prendre "
                             "une minute : réessayez dans un instant."),
              QStringLiteral("Der Cloud-Ordner holt deine Aktivitäten von deinem %1 noch ab. Das kann eine "
                             "Minute dauern: Versuche es gleich noch einmal."))
      .arg(d);
}

QString tagTitle() {
  return tr4("Heb je een tikpunt?", "Do you have a touchpoint?", "Avez-vous une balise\u00a0?",
             "Hast du einen Tipp-Punkt?");
}
QString tagYes() { return tr4("Ja", "Yes", "Oui", "Ja"); }
QString tagShop() {
  return tr4("Nee, naar de winkel", "No, take me to the shop", "Non, voir la boutique", "Nein, zum Shop");
}
QString tagLater() {
  return tr4("Eerst proberen zonder tikpunt", "Try it without a touchpoint first", "Essayer d’abord sans balise",
             "Erst ohne Tipp-Punkt ausprobieren");
}
QString tagPictureLabel() {
  // French lists the three things first and says "à badger" once for all of them, so the label
  // can't be put together from three separate names.
  return tr4("Tikblok, tikpas en tiksleutelhanger", "Touch block, touch card and touch keyring",
             "Bloc, carte et porte-clés à badger", "Tipp-Block, Tipp-Karte und Tipp-Anhänger");
}

QString focusTitle() {
  // The French variant needs the same no-break space as tagTitle.
  return tr4("Waar ga je op focussen?", "What will you focus on?", "Sur quoi voulez-vous vous concentrer\u00a0?",
             "Worauf willst du dich fokussieren?");
}
QString ownHint() { return tr4("Iets anders", "Something else", "Autre chose", "Etwas anderes"); }
QString begin() { return tr4("Begin", "Get started", "Commencer", "Los geht’s"); }
QString treesSwitch() {
  return tr4("Groeiende bomen", "Growing trees", "Arbres qui poussent", "Wachsende Bäume");
}
QString back() { return tr4("Terug", "Back", "Retour", "Zurück"); }

}  // namespace vamsu::app::setup_texts
