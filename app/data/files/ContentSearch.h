#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vamsu::app {

// The desktop's content index as a command: GNOME's Tracker ("tracker3
// search") or KDE's Baloo ("baloosearch"), whichever is on the PATH, KDE's
// first on a KDE desktop. The query and the folder are single arguments
// after the options end, so neither can be read as an option.
struct SearchCommand {
  QString program;
  QStringList arguments;
};
std::optional<SearchCommand> contentSearchCommand(const QString& folder, const QString& query);

}  // namespace vamsu::app
