#pragma once

// The compact panel of one planned task: status, time, progress, title, virtual human, publish
// accounts, result and log, with the actions its status allows. Shown centred (dialog mode) or
// 380 x 400 beside the tapped item (anchored mode). Edits and deletions go back through the
// callbacks; it never talks to the back end.

#include "platforms/platform_entity.h"
#include "tasks/planned/task_request.h"
#include "tasks/planned_task.h"
#include "virtual_humans/virtual_human.h"

#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace ltt::tasks::planned {

struct TaskPanelInputs {
    PlannedTask task;
    virtual_humans::VirtualHumanList virtualHumans;
    std::vector<platforms::PlatformEntity> accounts;
    TaskRequest onUpdate;
    std::function<void(const PlannedTask&)> onDelete;
    std::optional<QRectF> anchorRect; // window coordinates; none in dialog mode
    std::function<void()> onShowExecutionPanel;
    // Whether the delete button may ask at all (the runner's own task may not be deleted).
    std::function<bool(const PlannedTask&)> mayDelete;
};

// The virtual human shown for a task: its own, else the first of the list, none for an empty list.
virtual_humans::VirtualHumanPtr findTaskVirtualHuman(const PlannedTask& task, const virtual_humans::VirtualHumanList& humans);
std::optional<platforms::PlatformEntity> findTargetAccount(const QString& id, const std::vector<platforms::PlatformEntity>& accounts);
// The chip text of a target account id: the platform label, with "(name)" when known.
QString targetAccountChipText(const QString& id, const std::vector<platforms::PlatformEntity>& accounts);

class TaskPanel : public QWidget {
    Q_OBJECT
public:
    explicit TaskPanel(TaskPanelInputs inputs, QWidget* parent = nullptr);
    const PlannedTask& task() const { return m_inputs.task; }
    bool isAnchored() const { return m_inputs.anchorRect.has_value(); }
    const std::optional<QRectF>& anchorRect() const { return m_inputs.anchorRect; }
    // The header actions shown, by tooltip ("编辑任务", …, "删除", "关闭").
    QStringList actionNames() const;
    void triggerAction(const QString& name);
    QString progressText() const;
    QWidget* resultView() const { return m_result; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void edit();
    void showRunner();
    void viewDetails();
    void askDelete();
    void closePanel();
    void addSection(QVBoxLayout* body, const QString& label, QWidget* content);

    TaskPanelInputs m_inputs;
    std::vector<std::pair<QString, std::function<void()>>> m_actions;
    QString m_progressText;
    QWidget* m_result = nullptr;
};

// Opens the panel over the window of `context`: anchored beside its rectangle with a black 20 %
// barrier, or centred.
void showTaskPanel(TaskPanel* panel, const QWidget* context);

} // namespace ltt::tasks::planned
