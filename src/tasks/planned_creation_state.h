#pragma once

// What the planned-creation screens show: the month's tasks, the month cache, the last error and
// the selected task.

#include "tasks/planned_task.h"

#include <map>
#include <optional>
#include <vector>

namespace ltt::tasks {

struct PlannedCreationState {
    bool isLoading = false; // every state the store emits has it false
    bool isLoadingTasks = false;
    std::vector<PlannedTask> tasks;
    // Month key ("2024-05") -> that month's tasks; an empty list counts as not loaded.
    std::map<QString, std::vector<PlannedTask>> tasksByMonth;
    bool hasError = false;
    std::optional<QString> errorMessage;
    std::optional<QString> selectedTaskId;

    LTT_FIELDS(PlannedCreationState, isLoading, isLoadingTasks, tasks, tasksByMonth, hasError, errorMessage, selectedTaskId)
    friend bool operator==(const PlannedCreationState&, const PlannedCreationState&) = default;
};

} // namespace ltt::tasks
