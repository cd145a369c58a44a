#pragma once

// Carries one run through its phases: moves a freshly started run from starting to executing,
// keeps the run record in which the creation's output waits for the import, and shows the view
// of the current phase. Everything it reports goes through queued calls, never through paint,
// so a run advances while the sheet holding it is hidden.

#include "models/json.h"
#include "tasks/ui/task_run_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace ltt::workspace {
class ViewListBloc;
}

namespace ltt::tasks {

class TaskRunnerController;

class RunningTaskView : public QWidget {
    Q_OBJECT
public:
    enum class Shows { nothing, none, starting, executing, creating, completed, failed, status };
    using TaskFailed = std::function<void(const QString& taskId, const QString& message)>;

    RunningTaskView(TaskRunnerController& controller, TaskFailed onTaskFailed = {}, QWidget* parent = nullptr);

    const TaskRunRecord& record() const { return m_record; }
    bool transitionScheduled() const { return m_transitionScheduled; }
    Shows shows() const { return m_shows; }
    QWidget* shownView() const { return m_view; }
    // The article list the import writes to; the window's when none is set.
    void setViewList(std::shared_ptr<workspace::ViewListBloc> views) { m_views = std::move(views); }

    void onExecuteSuccess(const Json& result, const std::optional<QStringList>& images);
    void handleTaskExecutionFailure(const QString& message);

private:
    void rebuild();
    void show(Shows shows, const QString& key);
    QWidget* makeView(Shows shows);

    TaskRunnerController& m_controller;
    TaskFailed m_onTaskFailed;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    TaskRunRecord m_record;
    bool m_transitionScheduled = false;
    Shows m_shows = Shows::nothing;
    QString m_key;
    // The failure's text as the runner showed it when the phase began: the message lives for
    // one state only.
    std::optional<QString> m_failureText;
    QPointer<QWidget> m_view;
    QVBoxLayout* m_layout;
};

} // namespace ltt::tasks
