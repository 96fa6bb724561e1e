#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vamsu::app {

struct ZuveziState;

// How touching works from the app without a touchpoint.
enum class AppTapMode { tagOnly, free, strictOut };

// "Uit", "In- en uittikken" or "Alleen intikken".
QString appTapModeLabel(AppTapMode mode);
// The name of the permission the lock needs.
QString lockPermissionTitle();
// The value of the touching row: "Aftellen · 25 min" while focus counts
// down (`countdown` holds its minutes), else the touch-out word.
QString tikkenRowLabel(std::optional<int> countdown);

// The mode the lock state says is current; it is never kept here.
AppTapMode appTapModeOf(const ZuveziState& state);
// The element name of a mode ("tagOnly", "free", "strictOut").
QString appTapModeKey(AppTapMode mode);
// The mode rows' titles.
QString appTapModeTitle(AppTapMode mode);
// Why touching without a touchpoint cannot work now; none when it can.
std::optional<QString> appTapMissing(const ZuveziState& state);
// The note the current mode's row carries: the missing part for the modes
// without a touchpoint, or that the strict mode has no touchpoint.
std::optional<QString> appTapNote(const ZuveziState& state);
// "Werkt niet · geen tikpunt".
QString noTouchpointNote();
// What a browser without TIRLU's extension says, in the words of a missing
// permission: "Werkt niet · geen extensie".
QString noExtensionNote();
// Chosen websites stay open in a browser without the extension.
bool sitesOpenSomewhere(const ZuveziState& state);

// The counts as one text ("2 apps · 1 website"), empty when all are 0.
QString zuveziCounts(int apps, int categories, int sites);
// The count of apps or websites alone, with its noun.
QString appsCount(int n);
QString sitesCount(int n);

// The domain in a pasted link or a typed name; none when it is no website.
std::optional<QString> siteDomain(const QString& text);

// A preset group of websites.
enum class SiteGroupIcon { people, play, bag, newspaper, controller };
struct SiteGroup {
  SiteGroupIcon icon;
  QStringList sites;
  QString title;  // in the current language
};
// The five groups, in their order.
std::vector<SiteGroup> siteGroups();

// Texts shared by the lock's sheets.
QString heldPillText();       // "Wijzigen na uittikken"
QString appsAndSitesTitle();  // "Apps en websites op slot"
QString cancelWord();         // "Annuleer"
QString turnOnWord();         // "Zet aan"

}  // namespace vamsu::app
