/*
 * Holds another device's session for display, with the course switch asked of it. `show` replaces
 * the session, `check` drops it once it has ended, and `askSwitch` notes a request that
 * `pendingSwitch` answers until it expires. After `dispose` no change is signalled.
 */
#include "app/data/store/focus/MirrorSession.h"

#include "app/data/focusmodel/FocusRules.h"
#include "app/data/store/StudyTables.h"

// The session of another device shown here.
namespace vamsu::app {

MirrorSession::MirrorSession(const StudyTables& study, Clock& clock) : study_(study), clock_(clock) {}

MirrorSession::~MirrorSession() { dispose(); }

Moment MirrorSession::now() const { return momentOfMicros(clock_.nowMicros()); }

void MirrorSession::tell() {
  if (!disposed_) emit changed();
}

void MirrorSession::show(std::optional<FocusSession> session) {
  if (disposed_) return;
  session_ = std::move(session);
  if (pendingSwitch_ && (!session_ || session_->id != pendingSwitch_->session ||
                         session_->courseId == pendingSwitch_->id)) {
    pendingSwitch_.reset();
  }
  tell();
}

void MirrorSession::check() {
  if (!session_ || disposed_) return;
  const Moment at = now();
  const FocusSession& m = *session_;
  // A set stop moment decides alone; the study rows and `focusAsleep` count only without one.
  const bool ended = m.stopAt ? *m.stopAt <= at : (endedInStudy(m) || focusAsleep(m, at));
  if (!ended) return;
  session_.reset();
  tell();
}

bool MirrorSession::endedInStudy(const FocusSession& session) const {
  const Moment from = session.partStart.value_or(session.start);
  // With a part begun at 10:00:00, a row ending at 10:00:20 does not end the session, but one at
  // 10:00:21 does.
  const Moment after = later(from, std::chrono::seconds(20));
  for (const StudySession& row : *study_.studySessions()) {
    if (row.sessionId != session.id) continue;
    if (row.source && *row.source != session.device) continue;
    if (row.endedMs && momentOfMicros(*row.endedMs * 1000) > after) return true;
  }
  return false;
}

void MirrorSession::askSwitch(const QString& courseId) {
  if (!session_) return;
  if (session_->courseId == courseId) {
    pendingSwitch_.reset();
  } else {
    pendingSwitch_ = PendingSwitch{now(), courseId, session_->id};
  }
  tell();
}

std::optional<MirrorSession::PendingSwitch> MirrorSession::pendingSwitch() const {
  // Age is judged on reading, so an expired request stays stored without a signal: asked at
  // 10:00:00, it is gone from 10:02:00.
  if (pendingSwitch_ && session_ && session_->id == pendingSwitch_->session &&
      between(pendingSwitch_->at, now()) < Duration(kSwitchFor)) {
    return pendingSwitch_;
  }
  return std::nullopt;
}

}  // namespace vamsu::app
