#pragma once

#include <cstdint>

#include "app/data/postbus/PostbusRecords.h"
#include "app/data/study/ServiceHooks.h"
#include "app/data/study/Study.h"

namespace vamsu::app {

// Checks one assistant operation against the study and, when it holds,
// answers new tables with the change and an "activity" row for it. Pure:
// the study given is never changed, nothing is written, nothing throws (a
// failure inside is skipped). `nowMicros` stamps "updated_at".
OpResult applyOp(const Study& tables, const PostbusOp& op, std::int64_t nowMicros);

}  // namespace vamsu::app
