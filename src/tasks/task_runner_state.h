#pragma once

// What the task runner holds: today's tasks and the one run in progress.

#include "tasks/planned_task.h"

#include <optional>
#include <vector>

namespace ltt::tasks {

struct TaskRunnerState {
    bool isRunning = false;
    std::vector<PlannedTask> tasks;
    std::optional<PlannedTask> currentTask;
    TaskExecutionStep runStatus = TaskExecutionStep::none;
    // A one-shot message for the user; it lives for exactly one state.
    std::optional<QString> statusMessage;
    int progress = 0; // percent
    std::optional<QDateTime> startTime;
    // When the next-task timer fires; none while a task runs or nothing is scheduled.
    std::optional<QDateTime> nextRunTime;
    std::optional<Json> executionResult;
    QDateTime updatedAt;
    bool isLoading = false;

    LTT_FIELDS(TaskRunnerState, isRunning, tasks, currentTask, runStatus, statusMessage, progress, startTime,
               nextRunTime, executionResult, updatedAt, isLoading)
    friend bool operator==(const TaskRunnerState&, const TaskRunnerState&) = default;
};

// The fields a copy sets; the others follow the copy rule of copyRunnerState.
struct RunnerStateChange {
    std::optional<bool> isRunning {};
    std::optional<std::vector<PlannedTask>> tasks {};
    std::optional<PlannedTask> currentTask {};
    std::optional<TaskExecutionStep> runStatus {};
    std::optional<QString> statusMessage {};
    std::optional<int> progress {};
    std::optional<QDateTime> startTime {};
    std::optional<QDateTime> nextRunTime {};
    std::optional<Json> executionResult {};
    std::optional<bool> isLoading {};
};

// A copy keeps isRunning, tasks, currentTask, runStatus, progress, startTime and isLoading unless
// given; statusMessage, nextRunTime and executionResult are absent unless given; updatedAt is
// `now`. A copy cannot clear the current task or the start time: only a reset does.
TaskRunnerState copyRunnerState(const TaskRunnerState& old, RunnerStateChange change, const QDateTime& now);

// Whether `next` differs from `current` in what the views and the timers react to.
bool runnerStateChanged(const TaskRunnerState& current, const TaskRunnerState& next);

// The smallest scheduledTime of the tasks still `scheduled` (past times included), or none.
std::optional<QDateTime> earliestScheduledTime(const std::vector<PlannedTask>& tasks);

// The phase table: which step may follow which. Others are warned about, not refused.
bool isValidRunTransition(TaskExecutionStep from, TaskExecutionStep to);

} // namespace ltt::tasks
