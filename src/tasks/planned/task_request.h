#pragma once

// What the planned-creation screens hand a task to be created or changed: the request answers
// once the store has tried it, so an editor closes only after the back end took the task and
// keeps everything typed when it was refused (the refusal carries its text).

#include "tasks/planned_task.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace ltt::tasks::planned {

using TaskRequest = std::function<QCoro::Task<Status>(PlannedTask task)>;

} // namespace ltt::tasks::planned
