#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "app/data/lockmodel/ZuveziState.h"
#include "app/data/study/StudyRows.h"

namespace vamsu::app {

// The lock state a demonstration run stages for a focus scene ("rust",
// "zonder", "routine", "aftellen", "zonderslot", "pauze", or a running
// lock): a lock core in use with its apps, for "routine" a weekly routine's
// lock without a session, and for a running scene a session on `course`
// and `task` that started a few minutes before `nowMillis`. `appTap` is the
// run's touching without a touchpoint ("streng": touching out needs one).
ZuveziState stagedLockState(const QString& scene, std::int64_t nowMillis, const std::optional<Course>& course,
                            const std::optional<Task>& task, const std::optional<QString>& appTap);

}  // namespace vamsu::app
