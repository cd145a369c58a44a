#pragma once

// The task runner's face in the header bar: while nothing runs, the time until the next planned
// task and a badge with the tasks that wait; while a task runs, the run's phase as a coloured
// chip. The pointer over it opens a bubble with a sentence about the runner and, while idle, the
// countdown in boxes; a click shows or hides the runner panel. It changes nothing else.

#include "tasks/ui/runner_panel_rules.h"
#include "virtual_humans/virtual_human.h"

#include "kit/pressable_widget.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

class QVariantAnimation;

namespace ltt::tasks {

class RunnerTimer;
class TaskRunnerController;

class TaskRunnerHeaderButton : public PressableWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1'000;
    static constexpr int kLookSwitchMs = 250;
    static constexpr int kBubbleGap = 6;
    static constexpr int kBubbleLeftOfCentre = 100;
    static constexpr int kBubbleMaxWidth = 240;

    explicit TaskRunnerHeaderButton(QWidget* parent = nullptr);
    ~TaskRunnerHeaderButton() override;

    TaskRunnerController& controller() const { return *m_controller; }
    QString countdownText() const { return m_countdown.text; }
    QString countdownSentence() const { return m_countdown.sentence; }
    const runner::HeaderCountdown& countdown() const { return m_countdown; }
    QString badgeText() const;
    bool isRunningLook() const { return m_lastIsRunning; }
    // The running chip's label and icon, and the identity keys of what it draws.
    runner::RunChip runChip() const;
    QString iconKey() const;
    QString labelKey() const;
    int redrawCount() const { return m_redraws; }
    std::optional<virtual_humans::VirtualHuman> nextTaskVirtualHuman() const { return m_nextHuman; }

    // The open bubble, its background, its text lines and its countdown boxes.
    QWidget* bubble() const { return m_bubble; }
    QColor bubbleColor() const { return m_bubbleColor; }
    QString bubbleText() const { return m_bubbleText; }
    std::vector<runner::CountdownBox> bubbleBoxes() const { return m_bubbleBoxes; }
    void openBubble();
    void removeBubble();

    QSize sizeHint() const override;

protected:
    void hoverChanged() override;
    void onTap() override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void startTicker();
    void update_();
    void clearCountdown();
    void onControllerChanged();
    void lookUpNextVirtualHuman();
    void redraw();
    void refreshOpenBubble();

    std::shared_ptr<TaskRunnerController> m_controller;
    std::unique_ptr<RunnerTimer> m_ticker;
    runner::HeaderCountdown m_countdown;
    bool m_lastIsRunning = false;
    TaskExecutionStep m_lastRunStatus = TaskExecutionStep::none;
    int m_lastPendingCount = 0;
    std::optional<QDateTime> m_lastNextRunTime;
    std::optional<virtual_humans::VirtualHuman> m_nextHuman;
    bool m_isLoadingVirtualHuman = false;
    QString m_lookedUpVirtualHumanId;
    QPointer<QWidget> m_bubble;
    QColor m_bubbleColor;
    QString m_bubbleText;
    std::vector<runner::CountdownBox> m_bubbleBoxes;
    QVariantAnimation* m_look;
    double m_runningShare = 0;
    int m_redraws = 0;
};

} // namespace ltt::tasks
