#pragma once

// What the planned-creation screens ask of the task runner: which task it executes now, and
// showing its panel. Tests replace the probe.

#include <QString>

#include <functional>
#include <optional>

namespace ltt::tasks::planned {

// The id of the task the runner executes now, none when it runs nothing.
using RunningTaskProbe = std::function<std::optional<QString>()>;
// The shared runner controller's current task; none while no controller lives.
RunningTaskProbe sharedRunnerProbe();

// The runner panel shown; nothing when it already is.
void expandRunnerPanel();

inline const QString kRunningTaskNotDeletable = QStringLiteral("正在执行的任务不能删除");

} // namespace ltt::tasks::planned
