/*
 * Turns the lock state into short texts in four languages, and holds helpers for counts, website
 * domains and the preset website groups. The app-touch mode is not stored but worked out from two
 * state flags by `appTapModeOf`; `appTapNote` starts from that mode, lets `appTapMissing` name the
 * first obstacle, and then looks at the touchpoint for the strict mode. Texts are built anew at
 * each call, so a caller that keeps one must ask again when the language changes.
 */
#include "app/data/lockmodel/LockLabels.h"

#include <QRegularExpression>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/l10n/AppLocalizations.h"
#include "app/l10n/Formats.h"

namespace vamsu::app {

// `tagOnly` leaves the switch and shares the last return, which also gives a text to a value
// outside the enumerators.
QString appTapModeLabel(AppTapMode mode) {
  switch (mode) {
    case AppTapMode::free: return tr4("In- en uittikken", "Touch in and out", "Badger et sortir", "An- und wieder antippen");
    case AppTapMode::strictOut: return tr4("Alleen intikken", "Touch in only", "Badger seulement", "Nur antippen");
    case AppTapMode::tagOnly: break;
  }
  return tr4("Uit", "Off", "Désactivé", "Aus");
}

QString lockPermissionTitle() {
  // The lock's access to apps and sites on this computer.
  return tr4("Toegang tot apps", "App access", "Accès aux applis", "App-Zugriff");
}

// The test is whether a value is present, not whether it is above zero: a countdown of 0 minutes
// still gives the countdown text.
QString tikkenRowLabel(std::optional<int> countdown) {
  if (countdown) return tr4("Aftellen · ", "Countdown · ", "Minuteur · ", "Timer · ") + fmtMinutes(*countdown);
  return tr4("Uittikken", "Touch out", "Badger pour sortir", "Wieder antippen");
}

// `withoutPoint` is tested first, so `outNeedsPoint` counts for nothing while it is off: false
// with true gives `tagOnly`, true with true gives `strictOut`.
AppTapMode appTapModeOf(const ZuveziState& state) {
  if (!state.withoutPoint) return AppTapMode::tagOnly;
  return state.outNeedsPoint ? AppTapMode::strictOut : AppTapMode::free;
}

// These words are the same in every language, unlike the labels and titles, so code can compare
// them.
QString appTapModeKey(AppTapMode mode) {
  switch (mode) {
    case AppTapMode::free: return QStringLiteral("free");
    case AppTapMode::strictOut: return QStringLiteral("strictOut");
    case AppTapMode::tagOnly: break;
  }
  return QStringLiteral("tagOnly");
}

QString appTapModeTitle(AppTapMode mode) {
  switch (mode) {
    case AppTapMode::free:
      return tr4("In- en uittikken zonder tikpunt", "Touch in and out without a touchpoint",
                 "Badger et sortir sans balise", "Ohne Tipp-Punkt an- und wieder antippen");
    case AppTapMode::strictOut:
      return tr4("Intikken zonder, uittikken met tikpunt", "Touch in without, touch out with a touchpoint",
                 "Badger sans balise, sortir avec", "Ohne Tipp-Punkt antippen, mit ihm wieder antippen");
    case AppTapMode::tagOnly: break;
  }
  return tr4("Alleen met tikpunt", "Only with a touchpoint", "Uniquement avec une balise", "Nur mit Tipp-Punkt");
}

QString noTouchpointNote() {
  return tr4("Werkt niet · geen tikpunt", "Not working · no touchpoint", "Ne fonctionne pas · aucune balise",
             "Funktioniert nicht · kein Tipp-Punkt");
}

QString noExtensionNote() {
  // The extension is the browser's permission here, as app access is the
  // lock's: the note follows "Werkt niet · geen toegang tot apps".
  return tr4("Werkt niet · geen extensie", "Not working · no extension", "Ne fonctionne pas · pas d’extension",
             "Funktioniert nicht · keine Erweiterung");
}

// Both parts are needed: with 0 chosen websites the answer is false, however many browsers lack
// the extension.
bool sitesOpenSomewhere(const ZuveziState& state) {
  return state.sites > 0 && !state.browsersWithoutExtension.empty();
}

// The order of the tests is the order of importance, and only the first obstacle is named. With
// app access missing and a new choice needed as well, the text speaks of app access alone.
// `canLockWithout` overrules everything after it.
std::optional<QString> appTapMissing(const ZuveziState& state) {
  if (state.canLockWithout) return std::nullopt;
  if (!state.allowed()) {
    // The lock's access to apps, as `lockPermissionTitle` names it.
    return tr4("Werkt niet · geen toegang tot apps", "Not working · no app access",
               "Ne fonctionne pas · pas d’accès aux applis", "Funktioniert nicht · kein App-Zugriff");
  }
  if (state.chooseAgain) return tr4("Kies opnieuw", "Choose again", "Choisir à nouveau", "Neu wählen");
  // The three counts are added so that categories or websites alone also count as a choice: 0
  // apps, 0 categories and 2 websites give the bare "Not working". The text about missing apps is
  // left for a sum of 0.
  if (state.apps + state.categories + state.sites != 0) {
    return tr4("Werkt niet", "Not working", "Ne fonctionne pas", "Funktioniert nicht");
  }
  return tr4("Werkt niet · geen apps", "Not working · no apps", "Ne fonctionne pas · aucune appli",
             "Funktioniert nicht · keine Apps");
}

// The mode goes first, because `appTapMissing` can report an obstacle even when touching without a
// touchpoint is switched off, and that row must then stay without a note.
std::optional<QString> appTapNote(const ZuveziState& state) {
  const AppTapMode mode = appTapModeOf(state);
  if (mode == AppTapMode::tagOnly) return std::nullopt;
  if (auto missing = appTapMissing(state)) return missing;
  // Reached only when nothing stands in the way of locking. The strict mode still needs a
  // touchpoint to touch out with; the free mode does not, so it gets no note here.
  if (mode == AppTapMode::strictOut && !state.hasPoint) return noTouchpointNote();
  return std::nullopt;
}

namespace {

// French takes the singular for 0 and 1; the others for 1 alone.
bool singular(int n) { return currentLang() == Lang::Fr ? n <= 1 : n == 1; }

// The number goes in first and contains no percent sign, so the second `arg` can only fill the
// noun's place. With 0 the English text is "0 apps" and the French one "0 appli".
QString counted(int n, const QString& one, const QString& many) {
  return QStringLiteral("%1 %2").arg(n).arg(singular(n) ? one : many);
}

}  // namespace

QString appsCount(int n) {
  return counted(n, tr4("app", "app", "appli", "App"), tr4("apps", "apps", "applis", "Apps"));
}

QString sitesCount(int n) {
  return counted(n, tr4("website", "website", "site web", "Website"),
                 tr4("websites", "websites", "sites web", "Websites"));
}

// Parts with a count of 0 are left out before joining, so no separator is left at either end: 12,
// 0 and 1 give "12 apps · 1 website" in English.
QString zuveziCounts(int apps, int categories, int sites) {
  QStringList parts;
  if (apps > 0) parts << appsCount(apps);
  if (categories > 0) {
    parts << counted(categories, tr4("categorie", "category", "catégorie", "Kategorie"),
                     tr4("categorieën", "categories", "catégories", "Kategorien"));
  }
  if (sites > 0) parts << sitesCount(sites);
  return parts.join(QStringLiteral(" · "));
}

std::optional<QString> siteDomain(const QString& text) {
  QString host = text.trimmed().toLower();
  // The scheme has to go before the cuts below: its own colon and slashes would otherwise end the
  // host, leaving only the scheme's name. The 3 is the length of the "://" mark.
  if (const int scheme = host.indexOf(QStringLiteral("://")); scheme >= 0) host = host.mid(scheme + 3);
  // `section` from 0 to 0 keeps what stands before the first separator, and the whole text when
  // there is none, so a bare domain passes both cuts unchanged.
  host = host.section(QLatin1Char('/'), 0, 0);
  host = host.section(QLatin1Char(':'), 0, 0);
  if (host.startsWith(QStringLiteral("www."))) host = host.mid(4);
  // Asks for at least two parts joined by dots, each of a to z, digits or hyphens. An empty text,
  // a single word and a name with spaces or accented letters thus give none. Being static, the
  // pattern is built once.
  static const QRegularExpression pattern(QStringLiteral("^[a-z0-9-]+(\\.[a-z0-9-]+)+$"));
  if (!pattern.match(host).hasMatch()) return std::nullopt;
  return host;
}

std::vector<SiteGroup> siteGroups() {
  return {
      {SiteGroupIcon::people,
       {"tiktok.com", "instagram.com", "snapchat.com", "facebook.com", "x.com", "twitter.com", "reddit.com",
        "pinterest.com", "threads.net", "discord.com"},
       tr4("Sociale media", "Social media", "Réseaux sociaux", "Soziale Medien")},
      {SiteGroupIcon::play,
       {"youtube.com", "netflix.com", "twitch.tv", "disneyplus.com", "primevideo.com", "videoland.com", "vimeo.com"},
       tr4("Video en streaming", "Video and streaming", "Vidéo et streaming", "Video und Streaming")},
      {SiteGroupIcon::bag,
       {"bol.com", "amazon.com", "amazon.nl", "coolblue.nl", "zalando.nl", "marktplaats.nl", "aliexpress.com",
        "shein.com", "temu.com", "ebay.com"},
       tr4("Winkelen", "Shopping", "Shopping", "Shopping")},
      {SiteGroupIcon::newspaper,
       {"nu.nl", "nos.nl", "ad.nl", "telegraaf.nl", "volkskrant.nl", "hln.be", "nieuwsblad.be"},
       tr4("Nieuws", "News", "Actualités", "Nachrichten")},
      {SiteGroupIcon::controller,
       {"roblox.com", "minecraft.net", "steampowered.com", "epicgames.com", "poki.com", "crazygames.com"},
       tr4("Games", "Games", "Jeux", "Spiele")},
  };
}

QString heldPillText() {
  return tr4("Wijzigen na uittikken", "Touch out to make changes", "Modifier après la sortie",
             "Nach dem Beenden änderbar");
}

QString appsAndSitesTitle() {
  return tr4("Apps en websites op slot", "Locked apps and websites", "Applis et sites verrouillés",
             "Gesperrte Apps und Websites");
}

QString cancelWord() { return tr4("Annuleer", "Cancel", "Annuler", "Abbrechen"); }
QString turnOnWord() { return tr4("Zet aan", "Turn on", "Activer", "Aktivieren"); }

}  // namespace vamsu::app
