#pragma once

#include <QByteArray>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/time/TimerSource.h"

namespace vamsu::app {

// Renders a widget and everything in it to PNG bytes at the given pixel
// ratio, whatever the screen's own ratio is.
QByteArray renderPng(QWidget* boundary, double pixelRatio);

// The screenshot run: fourteen warm-up frames 250 ms apart, 400 ms more
// (3.9 s in all), then further warm-up frames of 250 ms while the wanted
// wait is longer, then the boundary rendered at `pixelRatio`. `done` gets the
// PNG; it is not called when the boundary is gone by then.
void shoot(QWidget* boundary, TimerSource& timers, std::optional<double> wait, double pixelRatio,
           std::function<void(QByteArray)> done);

}  // namespace vamsu::app
