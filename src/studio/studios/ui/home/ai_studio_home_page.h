#pragma once

// The AI studio home page ("/ai_studio_v2"): while the page's holder runs its first list load,
// "正在初始化 AI 工作室..."; then the header, a fading divider and one of the two segments, the
// studio list or the task board, faded in at every switch. The page keeps the quick-task
// hand-over for the board and offers the onboarding guide on the first visit.

#include "studio/studios/quick_create_task.h"
#include "studio/studios/ui/home/studio_home_clock.h"
#include "studio/studios/ui/home/studio_home_hooks.h"

#include <qcoro/qcorotask.h>

#include <QWidget>

class QStackedLayout;
class QStackedWidget;
class QVariantAnimation;

namespace ltt::studio {

class AIStudioCubit;
class StudioHomeHeader;
class StudioListView;
class TasksSegmentView;

class AIStudioHomePage : public QWidget {
    Q_OBJECT
public:
    // `cubit` outlives the page (its root holds both).
    AIStudioHomePage(AIStudioCubit& cubit, QString activeSegment, QuickCreateTaskData quickTask,
                     StudioNotifications notifications = {}, StudioHomeClock clock = {}, QWidget* parent = nullptr);
    ~AIStudioHomePage() override;

    // Nothing for the active segment; leaving "tasks" withdraws a pending quick task.
    void switchSegment(const QString& segment);
    void requestQuickCreateTask();
    void dismissQuickCreateTask();
    // The creation dialog on the page's management holder; a created studio refreshes the list.
    void openCreateStudioDialog();
    // Opens the guide unless it was offered already during the page's life (or when forced).
    QCoro::Task<> showTutorial(bool force = false);
    // "查看功能引导": forgets that the guide was offered and opens it.
    void showGuideAgain();

    QString activeSegment() const { return m_active; }
    QuickCreateTaskController& quickTaskController() { return m_quickTasks; }
    bool showsLoading() const;
    StudioHomeHeader* header() const { return m_header; }
    StudioListView* listView() const { return m_list; }
    TasksSegmentView* tasksView() const { return m_tasks; }
    // The segment shown now, or none while loading.
    QWidget* segmentBody() const;
    // How often the segment fade ran from 0 (once at start, once per switch).
    int segmentFadeRuns() const { return m_fadeRuns; }
    QVariantAnimation* segmentFade() const { return m_fade; }
    bool tutorialShown() const { return m_tutorialShown; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void render();
    void buildContent();
    void showSegment();
    void runSegmentFade();
    void tryShowTutorial();
    bool isMounted() const;

    AIStudioCubit& m_cubit;
    QString m_active;
    StudioNotifications m_notifications;
    StudioHomeClock m_clock;
    QuickCreateTaskController m_quickTasks;
    QStackedLayout* m_stack;
    QWidget* m_loading;
    QWidget* m_content = nullptr;
    StudioHomeHeader* m_header = nullptr;
    QStackedWidget* m_segments = nullptr;
    StudioListView* m_list = nullptr;
    TasksSegmentView* m_tasks = nullptr;
    QVariantAnimation* m_fade;
    int m_fadeRuns = 0;
    bool m_tutorialShown = false;
    bool m_firstFrameSeen = false;
};

} // namespace ltt::studio
