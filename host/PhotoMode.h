#pragma once

#include <QProcessEnvironment>
#include <QSizeF>

#include <optional>

namespace vamsu::host {

// A screenshot run's window: VAMSU_FOTO present (even empty) puts the main
// window into photo mode.
bool photoMode(const QProcessEnvironment& env);

// VAMSU_MAAT split at every "x" with empty pieces left out; pieces that are
// not numbers are dropped. Exactly two numbers give the content size.
std::optional<QSizeF> photoSize(const QProcessEnvironment& env);

// VAMSU_DATA present and not empty.
bool trialRun(const QProcessEnvironment& env);

}  // namespace vamsu::host
