/*
 * Works on plain values for the task runner: one function derives the next state from an old one
 * and a set of changes, the others compare two states, find the next planned time and check a step
 * against the phase table. They keep nothing between calls and do not read the clock; the time
 * comes in as `now`.
 */
#include "tasks/task_runner_state.h"

namespace ltt::tasks {

TaskRunnerState copyRunnerState(const TaskRunnerState& old, RunnerStateChange change, const QDateTime& now)
{
    TaskRunnerState next;
    next.isRunning = change.isRunning.value_or(old.isRunning);
    // A given but empty list replaces the old one, so the tasks can be emptied; only an absent
    // optional keeps them.
    next.tasks = change.tasks ? std::move(*change.tasks) : old.tasks;
    next.currentTask = change.currentTask ? std::move(change.currentTask) : old.currentTask;
    next.runStatus = change.runStatus.value_or(old.runStatus);
    next.statusMessage = std::move(change.statusMessage);
    next.progress = change.progress.value_or(old.progress);
    next.startTime = change.startTime ? change.startTime : old.startTime;
    next.nextRunTime = change.nextRunTime;
    next.executionResult = std::move(change.executionResult);
    next.updatedAt = now;
    next.isLoading = change.isLoading.value_or(old.isLoading);
    return next;
}

bool runnerStateChanged(const TaskRunnerState& current, const TaskRunnerState& next)
{
    // The current task counts by its id alone, held in an optional so that having none differs
    // from having one.
    const auto idOf = [](const TaskRunnerState& s) { return s.currentTask ? std::optional(s.currentTask->id) : std::nullopt; };
    return current.isRunning != next.isRunning || current.runStatus != next.runStatus || current.progress != next.progress
        || idOf(current) != idOf(next) || current.tasks.size() != next.tasks.size()
        || current.nextRunTime != next.nextRunTime || current.executionResult != next.executionResult
        || current.statusMessage != next.statusMessage || current.startTime != next.startTime
        || current.updatedAt != next.updatedAt || current.isLoading != next.isLoading;
}

std::optional<QDateTime> earliestScheduledTime(const std::vector<PlannedTask>& tasks)
{
    std::optional<QDateTime> earliest;
    for (const PlannedTask& task : tasks) {
        // Of a scheduled 10:00, a completed 08:00 and a scheduled 09:00, the result is 09:00.
        if (task.status == TaskStatus::scheduled && (!earliest || task.scheduledTime < *earliest))
            earliest = task.scheduledTime;
    }
    return earliest;
}

bool isValidRunTransition(TaskExecutionStep from, TaskExecutionStep to)
{
    using S = TaskExecutionStep;
    switch (from) {
    case S::none:
        return to == S::starting;
    case S::starting:
        return to == S::executing || to == S::failed;
    case S::executing:
        return to == S::creating || to == S::completed || to == S::failed || to == S::timeout;
    case S::creating:
        return to == S::completed || to == S::failed || to == S::timeout;
    case S::completed:
    case S::failed:
    case S::timeout:
        return false;
    }
    // Reached only by a value that no case names; it is refused like a finished step.
    return false;
}

} // namespace ltt::tasks
