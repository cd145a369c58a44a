#pragma once

// The selected task in detail beside the task list: overview, execution status, executing studio,
// points and history. While the shown task runs the panel reads it again every 3 s, shows the fresh
// copy and hands it to the page's task list holder, so card and panel follow the work; it stops
// when the task no longer runs, when the panel closes and when it goes, and pauses while the
// panel is hidden (another segment or tab shown).
//
// At most one poll is in flight: a tick that finds one waiting is skipped, so a slow answer can
// never land after a newer one. An answer for a task other than the one shown (the host selected
// another meanwhile) only refreshes that task's list entry.

#include "studio/tasks/global_task.h"

#include <QPointer>
#include <QWidget>

#include <qcorotask.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt::studio {
class GlobalTaskApiService;
}

namespace ltt::studio::tasks {

struct TaskPreviewInputs {
    GlobalTask task;
    std::function<void()> onClose;
    std::function<void()> onResults; // only when the task has results to open
    std::shared_ptr<GlobalTaskApiService> service;
};

class TaskPreviewPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPollIntervalMs = 3000;
    // A running task whose polls bring no change for half an hour is polled once a minute from
    // then on, so that its end still reaches the card; a change brings the 3 s back.
    static constexpr int kMaxUnchangedPolls = 600;
    static constexpr int kSlowPollIntervalMs = 60'000;
    static constexpr int kSlideMs = 400;
    static constexpr int kFadeMs = 300;
    static constexpr int kPulseMs = 1500;
    static constexpr int kSectionGap = 20;

    explicit TaskPreviewPanel(TaskPreviewInputs inputs, QWidget* parent = nullptr);
    ~TaskPreviewPanel() override;

    // New inputs from the host. The shown copy is kept while id, status, progress and model flag
    // all agree with the new task, so a polled copy is not replaced by an older one.
    void setTask(const GlobalTask& task);
    void setOnResults(std::function<void()> onResults);

    const GlobalTask& currentTask() const { return m_currentTask; }
    bool isPolling() const { return m_timer != nullptr; }
    bool isPollInFlight() const { return m_pollInFlight; }
    // The pulse's value, 0 to 1 and back, while the task runs; 0 at rest.
    double pulse() const;
    bool isPulsing() const;
    // For the local run and the tests: the poll period instead of 3 s.
    void setPollInterval(int ms);
    void setMaxUnchangedPolls(int polls) { m_maxUnchangedPolls = polls; }
    // For the tests: the period past the bound instead of 60 s.
    void setSlowPollInterval(int ms) { m_slowPollIntervalMs = std::max(1, ms); }
    bool isPollingSlowly() const { return m_timer && m_slowPace; }

    void startTaskPolling();
    void stopTaskPolling();
    QCoro::Task<> pollTask(QString taskId);
    void updateTaskPolling();

    // Stops the polling and the animations; later answers change nothing.
    void dispose();

protected:
    void closeEvent(QCloseEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    // Starts what a running task needs without the stop first.
    void resumeTaskPolling();
    // Makes again the sections whose part of the shown task changed, or all of them.
    void rebuildSections(bool all = false);
    void placeFrame();
    QWidget* overviewSection(QWidget* parent);
    QWidget* executionSection(QWidget* parent);
    QWidget* studioSection(QWidget* parent);

    GlobalTask m_currentTask;
    std::function<void()> m_onClose;
    std::function<void()> m_onResults;
    std::shared_ptr<GlobalTaskApiService> m_service;
    QTimer* m_timer = nullptr;
    int m_pollIntervalMs = kPollIntervalMs;
    bool m_pollInFlight = false;
    bool m_pollWanted = false; // polling (re)started while a poll waited
    quint64 m_pollRound = 0;   // counts stops: an answer of an earlier round is not the shown copy
    int m_unchangedPolls = 0;
    int m_maxUnchangedPolls = kMaxUnchangedPolls;
    int m_slowPollIntervalMs = kSlowPollIntervalMs;
    bool m_slowPace = false;
    bool m_disposed = false;
    // The page keeps hidden segments and tabs: polling waits for the panel to be shown again.
    bool m_resumeWhenShown = false;
    QVariantAnimation* m_slide;
    QVariantAnimation* m_fade;
    QVariantAnimation* m_pulse;
    QGraphicsOpacityEffect* m_opacity;
    QWidget* m_frame;
    QVBoxLayout* m_sections;
    QWidget* m_sectionsContent = nullptr;
    // Overview, execution, studio, points, history; and what they were made from.
    std::array<QWidget*, 5> m_sectionWidgets {};
    GlobalTask m_sectionsTask;
    bool m_sectionsWithResults = false;
};

} // namespace ltt::studio::tasks
