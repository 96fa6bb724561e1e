#pragma once

#include <QString>

namespace vamsu::app {

// Whether a text from the study may be opened as a web page: an http or
// https address with a host. Addresses in rows come from the synced study,
// written on any device; anything else (a file, a program's own scheme) is
// never handed to the system to open.
bool isWebAddress(const QString& text);

// What the user reads when an address in a row is not one to open.
QString notAWebAddress();

}  // namespace vamsu::app
