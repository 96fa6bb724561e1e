#pragma once

#include <QString>

#include <functional>

// The camera's developer notes: with VAMSU_LOG_FOCUS in the environment
// (whatever its value, empty too), each note goes to the system log as one
// line "camera <note>"; without it nothing is written. The environment is
// read at every note, so a test can switch it on and off.
namespace vamsu::host::CameraNote {

void note(const QString& message);

// Where a line goes: the system log, unless a test catches the lines.
using Writer = std::function<void(const QByteArray& line)>;
void setWriter(Writer writer);  // none: the system log again

}  // namespace vamsu::host::CameraNote
