#pragma once

#include <QString>

#include <optional>

#include "app/core/Future.h"

class QWidget;

namespace vamsu::app {

// Asks a yes/no question in a dialog over the app: true only for the
// confirming action (`yes`, else the delete word); the cancel action or a
// click outside gives false.
Future<bool> confirm(QWidget* context, const QString& question, const std::optional<QString>& yes = std::nullopt);

}  // namespace vamsu::app
