#pragma once

// The next-task card shown while nothing runs: the next scheduled task, a live countdown to the
// runner's next run time and "立即执行".

#include <QDateTime>
#include <QWidget>

#include <memory>

namespace ltt {
class AppText;
}

namespace ltt::tasks {

class RunnerTimer;
class TaskRunnerController;

// Whole days, hours, minutes and seconds of `micros`, each truncated toward zero; a time that
// has passed counts in negative seconds.
QString countdownText(qint64 micros);

class UpcomingTaskView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kHeading = QStringLiteral("即将开始");
    static inline const QString kNoTask = QStringLiteral("任务准备中");
    static inline const QString kRunNow = QStringLiteral("立即执行");
    static constexpr qint64 kTickMs = 1'000;

    explicit UpcomingTaskView(TaskRunnerController& controller, QWidget* parent = nullptr);
    ~UpcomingTaskView() override;

    QString titleText() const;
    QString countdown() const { return m_countdown; }
    QString plannedTimeText() const;
    bool showsCard() const;
    void runNow();

private:
    void tick();
    void rebuild();

    TaskRunnerController& m_controller;
    QDateTime m_now;
    QString m_countdown;
    std::unique_ptr<RunnerTimer> m_ticker;
    QWidget* m_card;
    AppText* m_title;
    AppText* m_countdownLabel;
    AppText* m_planned;
};

} // namespace ltt::tasks
