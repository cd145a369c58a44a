/*
 * Gives each request to the planned-creation store its own value type and joins them in one
 * variant. Loads, creations, changes and removals normally wait in the store's queue, while
 * selecting and clearing act on its state at once. The text given to each type is the name it
 * carries in the log.
 */
#pragma once

// The events of PlannedCreationBloc, a closed union ("PlannedCreationEvent.createTask(task: …)").

#include "tasks/planned_task.h"

#include <optional>
#include <variant>

namespace ltt::tasks {

namespace planned_creation_event {

// An unset flag counts as false, so a plain load may be answered from the cache.
struct LoadTasksByMonth {
    QString monthKey;
    std::optional<bool> forceRefresh;
    // Has an effect only together with forceRefresh: the cached month is then emptied and nothing
    // is fetched.
    std::optional<bool> onlyRefreshTasksByMonth;
    LTT_FIELDS_NAMED("PlannedCreationEvent.loadTasksByMonth", monthKey, forceRefresh, onlyRefreshTasksByMonth)
    friend bool operator==(const LoadTasksByMonth&, const LoadTasksByMonth&) = default;
};

struct CreateTask {
    PlannedTask task; // without an id: the back end gives it
    LTT_FIELDS_NAMED("PlannedCreationEvent.createTask", task)
    friend bool operator==(const CreateTask&, const CreateTask&) = default;
};

// The id selects the stored task, in the request path as well as in the body.
struct UpdateTask {
    PlannedTask task;
    LTT_FIELDS_NAMED("PlannedCreationEvent.updateTask", task)
    friend bool operator==(const UpdateTask&, const UpdateTask&) = default;
};

struct RemoveTask {
    QString taskId;
    LTT_FIELDS_NAMED("PlannedCreationEvent.removeTask", taskId)
    friend bool operator==(const RemoveTask&, const RemoveTask&) = default;
};

struct SelectTask {
    // No value clears the selection.
    std::optional<QString> taskId;
    LTT_FIELDS_NAMED("PlannedCreationEvent.selectTask", taskId)
    friend bool operator==(const SelectTask&, const SelectTask&) = default;
};

struct ClearError {
    LTT_FIELDS_NAMED("PlannedCreationEvent.clearError")
    friend bool operator==(const ClearError&, const ClearError&) = default;
};

// Empties the visible tasks and the cached months without starting a load.
struct ClearCache {
    LTT_FIELDS_NAMED("PlannedCreationEvent.clearCache")
    friend bool operator==(const ClearCache&, const ClearCache&) = default;
};

} // namespace planned_creation_event

using PlannedCreationEvent =
    std::variant<planned_creation_event::LoadTasksByMonth, planned_creation_event::CreateTask, planned_creation_event::UpdateTask,
                 planned_creation_event::RemoveTask, planned_creation_event::SelectTask, planned_creation_event::ClearError,
                 planned_creation_event::ClearCache>;

} // namespace ltt::tasks
