#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace vamsu::testing {

// Runs the event loop until `done()` holds: posted events, signals from other
// threads and processes, objects deleted later. It looks again after every
// batch of events and at least every `lookMs` milliseconds, for what no
// event tells of (a flag a pool thread set, a file another process wrote); a
// look that asks another process gives it more.
//
// There is no deadline. On a busy machine what a test waits for comes later,
// never not at all, so a window of a few seconds would only be a guess at
// this machine's speed; a wait that never ends is a fault, and CTest's time
// limit for the test ends that run. After a minute the wait says once, on
// the error output, which line it waits at, so that the log of a stuck run
// points there.
// (The caller's line comes from the compilers' builtins: clang 14 has no
// std::source_location.)
inline void waitUntil(const std::function<bool()>& done, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE(), int lookMs = 5) {
  if (done()) return;
  // Wakes the loop below when no event comes.
  QTimer look;
  look.start(lookMs);
  QElapsedTimer waited;
  waited.start();
  bool said = false;
  while (!done()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!said && waited.elapsed() > 60'000) {
      said = true;
      std::fprintf(stderr, "still waiting at %s:%d\n", file, line);
    }
  }
}

}  // namespace vamsu::testing
