#pragma once

// The executing phase of a run: the progress header above the instant-creation page, embedded
// and in automatic mode, filled from the task. The page submits by itself and ends the phase
// through one of the two callbacks.

#include "models/json.h"
#include "tasks/planned_task.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace ltt::creation {
class InstantCreationPage;
struct InstantCreationPageArgs;
}

namespace ltt::tasks {

class TaskRunnerController;

using ExecuteSuccess = std::function<void(const Json& result, const std::optional<QStringList>& images)>;
using ExecuteFailure = std::function<void(const QString& message)>;

// What the page is given: the task's title and creation settings, automatic and embedded; the
// categories, memory prompt, publishing targets and time stay with the task.
creation::InstantCreationPageArgs executionPageArgs(const PlannedTask& task, ExecuteSuccess onSuccess, ExecuteFailure onFailure);

class TaskExecutionView : public QWidget {
    Q_OBJECT
public:
    TaskExecutionView(TaskRunnerController& controller, const PlannedTask& task, ExecuteSuccess onSuccess, ExecuteFailure onFailure,
                      QWidget* parent = nullptr);

    creation::InstantCreationPage* page() const { return m_page; }

private:
    creation::InstantCreationPage* m_page;
};

} // namespace ltt::tasks
