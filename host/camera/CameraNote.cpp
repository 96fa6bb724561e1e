/*
 * Sends each note to a replaceable writer or else to syslog, with one mutex covering both use and
 * replacement.
 */
#include "host/camera/CameraNote.h"

#include <QByteArray>

#include <mutex>

#include <syslog.h>

namespace vamsu::host::CameraNote {
namespace {

std::mutex writerMutex;
Writer& writer() {
  static Writer w;
  return w;
}

}  // namespace

void note(const QString& message) {
  if (!qEnvironmentVariableIsSet("VAMSU_LOG_FOCUS")) return;
  const QByteArray line = "camera " + message.toUtf8();
  std::lock_guard lock(writerMutex);
  if (writer()) {
    // Called with the mutex held, so a writer must not call note or setWriter itself.
    writer()(line);
  } else {
    syslog(LOG_NOTICE, "%s", line.constData());
  }
}

void setWriter(Writer w) {
  std::lock_guard lock(writerMutex);
  writer() = std::move(w);
}

}  // namespace vamsu::host::CameraNote
