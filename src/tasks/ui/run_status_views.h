#pragma once

// The small views of a run: the placeholder while nothing runs, the starting card, the status
// label, the progress header (also above the embedded creation page) and the stop button. Each
// follows the controller on its own; none talks to the back end.

#include "tasks/planned_task.h"

#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace ltt {
class AppText;
}

namespace ltt::tasks {

class TaskRunnerController;

QString runStatusLabelText(TaskExecutionStep step);
// Empty for none and timeout.
QString runPhaseText(TaskExecutionStep step);
// The filled part of the progress bar: a share of the window's width, not of the bar's.
double progressFillWidth(int windowWidth, int progress);

class NoRunningTaskView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("当前没有执行中的任务");
    static inline const QString kHint = QStringLiteral("有新任务时将在这里显示执行内容");
    explicit NoRunningTaskView(QWidget* parent = nullptr);
};

class TaskStartingView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTitle = QStringLiteral("正在启动任务...");
    explicit TaskStartingView(const PlannedTask& task, QWidget* parent = nullptr);
};

class RunStatusLabel : public QWidget {
    Q_OBJECT
public:
    RunStatusLabel(TaskRunnerController& controller, std::optional<PlannedTask> task, QWidget* parent = nullptr);
    QString labelText() const;

private:
    void refresh();
    TaskRunnerController& m_controller;
    AppText* m_label;
};

class RunProgressHeader : public QWidget {
    Q_OBJECT
public:
    static inline const QString kCaption = QStringLiteral("执行进度");
    explicit RunProgressHeader(TaskRunnerController& controller, QWidget* parent = nullptr);

    QString percentText() const;
    QString phaseText() const;
    // The width the filled part is heading for.
    double targetFillWidth() const { return m_target; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    TaskRunnerController& m_controller;
    AppText* m_percent;
    AppText* m_phase;
    QWidget* m_bar;
    QVariantAnimation* m_animation;
    double m_fill = 0;
    double m_target = 0;
    QPointer<QWidget> m_window;
};

class StopTaskButton : public QWidget {
    Q_OBJECT
public:
    static inline const QString kText = QStringLiteral("停止任务");
    explicit StopTaskButton(TaskRunnerController& controller, QWidget* parent = nullptr);
    void press();

private:
    TaskRunnerController& m_controller;
};

} // namespace ltt::tasks
