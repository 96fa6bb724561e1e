#pragma once

#include <QStringList>

#include <string>
#include <vector>

#include "host/lock/LockChannelParts.h"
#include "platform/desktop/DesktopEntries.h"

namespace vamsu::host {

// The apps a menu of this desktop shows, from the entries of the data
// folders (the user's first, so a copy of the user's own wins), without the
// own app, each with its icon as the desktop finds it (`IconLookup` in the
// context's icon theme) as a 64 by 64 PNG (none when it cannot be drawn),
// sorted by name without regard to case and stably. Touches no state: safe
// on any thread.
std::vector<InstalledApp> installedAppsIn(const QStringList& dataDirs, const EntryContext& context,
                                          const std::string& ownId);

// An icon file (png, svg, xpm, or any picture Qt reads) drawn as large as
// fits into 64 by 64 pixels, centred, as a PNG; empty when it cannot be read.
// Safe on any thread.
QByteArray iconPng(const QString& file);

}  // namespace vamsu::host
