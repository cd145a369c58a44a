#pragma once

// Everything about one of today's tasks inside the runner panel: its status and progress, when
// it is planned, its title, the virtual human that executes it, the accounts it publishes to and,
// once it has run, its result and its log. Read-only; its one control closes the preview. The
// panel builds a new one on every change, so it holds no state of its own.

#include "platforms/platform_entity.h"
#include "tasks/planned_task.h"
#include "tasks/ui/runner_view_rules.h"
#include "virtual_humans/virtual_human.h"

#include <QWidget>

#include <vector>

namespace ltt::tasks {

class TaskRunnerController;

class TaskDetailPreview : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("任务详情预览");
    static inline const QString kClose = QStringLiteral("关闭预览");

    TaskDetailPreview(TaskRunnerController& controller, PlannedTask task, virtual_humans::VirtualHumanList virtualHumans,
                      std::vector<platforms::PlatformEntity> accounts, QWidget* parent = nullptr);

    const PlannedTask& task() const { return m_task; }
    QString statusText() const { return m_statusText; }
    QString percentText() const { return m_percent; }
    QColor statusColor() const;
    // The executing virtual human's avatar letter, name and title; empty without one.
    QStringList virtualHumanTexts() const { return m_humanTexts; }
    // One text per chip: the label, the user name in parentheses when there is one, and the tag.
    QStringList platformChipTexts() const { return m_chips; }
    bool showsResult() const { return m_showsResult; }
    std::vector<runner::LogTone> logTones() const { return m_tones; }
    void closePreview();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildStatusCard();
    QWidget* buildInfoCard();
    QWidget* buildExecutionSection();

    TaskRunnerController& m_controller;
    PlannedTask m_task;
    virtual_humans::VirtualHumanList m_virtualHumans;
    std::vector<platforms::PlatformEntity> m_accounts;
    QString m_statusText;
    QString m_percent;
    QStringList m_humanTexts;
    QStringList m_chips;
    bool m_showsResult = false;
    std::vector<runner::LogTone> m_tones;
    QWidget* m_resultText = nullptr;
};

} // namespace ltt::tasks
