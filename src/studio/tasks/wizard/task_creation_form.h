#pragma once

// What the task creation wizard collects and shows, without widgets: the form, the wizard's
// state with their copy rules, the validation of the two texts and the request a form becomes.

#include "studio/studios/studio.h"
#include "studio/tasks/global_task.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ltt::studio {

// Whitespace is cut at both ends as Unicode defines it, together with U+FEFF, which pasted
// texts often carry in front.
QString trimTaskText(const QString& text);

struct TaskCreationForm {
    QString title;
    QString description;
    TaskType type = TaskType::contentCreation;
    TaskPriority priority = TaskPriority::medium;
    TaskComplexity complexity = TaskComplexity::medium;
    std::optional<QString> selectedStudioId;
    bool isPrimaryModel = false;

    // A change left out, or given as none, keeps its field: a copy never clears the studio.
    struct Changes {
        std::optional<QString> title = std::nullopt;
        std::optional<QString> description = std::nullopt;
        std::optional<TaskType> type = std::nullopt;
        std::optional<TaskPriority> priority = std::nullopt;
        std::optional<TaskComplexity> complexity = std::nullopt;
        std::optional<QString> selectedStudioId = std::nullopt;
        std::optional<bool> isPrimaryModel = std::nullopt;
    };
    [[nodiscard]] TaskCreationForm copyWith(Changes changes) const;

    // Messages on the trimmed text, lengths in UTF-16 units; none for a valid text.
    static std::optional<QString> titleError(const QString& title);
    static std::optional<QString> descriptionError(const QString& description);
    bool isValid() const { return !titleError(title) && !descriptionError(description); }
    // Empty texts, the default type, priority and complexity and no studio; the model switch
    // does not count.
    bool isBlank() const;

    LTT_FIELDS(TaskCreationForm, title, description, type, priority, complexity, selectedStudioId, isPrimaryModel)
    friend bool operator==(const TaskCreationForm&, const TaskCreationForm&) = default;
};

struct TaskCreationState {
    TaskCreationForm data;
    int currentStep = 0;
    bool isLoading = false;
    std::vector<Studio> studios;
    bool isLoadingStudios = false;
    bool hasMoreStudios = true;
    bool isLoadingMoreStudios = false;

    struct Changes {
        std::optional<TaskCreationForm> data = std::nullopt;
        std::optional<int> currentStep = std::nullopt;
        std::optional<bool> isLoading = std::nullopt;
        std::optional<std::vector<Studio>> studios = std::nullopt;
        std::optional<bool> isLoadingStudios = std::nullopt;
        std::optional<bool> hasMoreStudios = std::nullopt;
        std::optional<bool> isLoadingMoreStudios = std::nullopt;
    };
    [[nodiscard]] TaskCreationState copyWith(Changes changes) const;

    const Studio* studio(const QString& id) const;

    LTT_FIELDS(TaskCreationState, data, currentStep, isLoading, studios, isLoadingStudios, hasMoreStudios,
               isLoadingMoreStudios)
    friend bool operator==(const TaskCreationState&, const TaskCreationState&) = default;
};

// The texts go as typed, not trimmed; the task is scheduled five minutes after `now`.
CreateGlobalTaskRequest taskRequestFromForm(const TaskCreationForm& form, const QDateTime& now);

} // namespace ltt::studio
