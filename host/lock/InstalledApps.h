#pragma once

#include <QStringList>

#include <string>
#include <vector>

#include "host/lock/LockChannelParts.h"
#include "platform/desktop/DesktopEntries.h"

namespace vamsu::host {

// The apps a menu of this desktop shows, from the entries of the data
// folders (the user's first, so a copy of the user's own wins), without the
// own app, each with its icon as a 64 by 64 PNG (none when it cannot be
// drawn), sorted by name without regard to case and stably. Touches no
// state: safe on any thread.
std::vector<InstalledApp> installedAppsIn(const QStringList& dataDirs, const EntryContext& context,
                                          const std::string& ownId);

// An entry's icon, a theme name or an absolute path, drawn into 64 by 64
// pixels as a PNG; empty when there is nothing to draw.
QByteArray iconPng(const QString& icon);

}  // namespace vamsu::host
