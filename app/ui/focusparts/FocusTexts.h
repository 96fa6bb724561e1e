#pragma once

#include <QString>

#include <functional>

#include "app/ui/paint/AppIcons.h"

namespace vamsu::app {

class FocusLengths;
class LockBridge;

// The short texts, icons and widths every focus face shows, so that a text
// reads the same on the card, the dark faces, the mini card and the touch
// screens. Texts are in the language chosen at start.

// The width of a text on one line, in logical pixels. Widgets pass the
// kit's measure of their style; tests pass a table of widths.
using TextMeasure = std::function<double(const QString& text)>;

// A length as the big clock writes it: 25 → "25:00", 90 → "1:30:00";
// nothing below zero.
QString focusLengthDigits(int minutes);
// The label of a session or card without a course.
QString focusNoCourseLabel();
// The figure of a session that just stopped: its minutes, or "not counted".
QString focusStoppedDigits(int minutes);
// "Aftellen · 45 min".
QString focusCountdownLabel(int minutes);
// How the next session ends: after its countdown, or when the user touches out.
QString focusTimeChoiceLabel(const FocusLengths& lengths);
QString focusUntilLabel();
// The figure of the rest face: with the lock core the countdown (0 without
// one), else the block length.
int focusShownMinutes(const LockBridge& lock, const FocusLengths& lengths);
// The laptop for a computer or the web, the phone for every other device.
AppIcons focusDeviceIcon(const QString& device);

// A device word as the user reads it: "iPhone", "iPad", "Web"; a "mac"
// session seen here runs on another computer of this platform, so it is
// named as one ("Computer", fr "Ordinateur"; lower case in running text
// where the language writes it so).
QString focusDeviceName(const QString& device, bool capitalised = true);
// The lock core is in use on this device: a lock state with its "nfc" flag.
bool focusLockInUse(const LockBridge& lock);

// The width a pill needs for a text in the button style: ceil(w + extra) + 1.
double pillWidth(const TextMeasure& measure, const QString& text, double extra);
// The course dropdown pill and the mode pill (extras 65 and 51).
double focusDropdownWidth(const TextMeasure& measure, const QString& text);
double focusModeToggleWidth(const TextMeasure& measure, const QString& text);

// The label box of a big round button: the widest line of the label's best
// break over at most two lines, at least 80.
double bigTapLabelWidth(const QString& text, const TextMeasure& measure);

}  // namespace vamsu::app
