#pragma once

#include <QUuid>

#include <string>

namespace vamsu::lock {

// A new UUID in its standard text form, upper case as the other devices
// write session ids.
inline std::string newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

}  // namespace vamsu::lock
