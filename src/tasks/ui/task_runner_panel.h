#pragma once

// The sheet in which the user sees today's planned tasks and works with them: a header with the
// counts and buttons, today's list, a detail area (the running task, the next task, a scheduled
// task's countdown or any task's preview), an empty state and the runner's message strip. It also
// keeps the user's virtual humans and publishing accounts for the preview, loaded on each show,
// and notices a new calendar day so that the new day's tasks are loaded.
//
// Built once and kept for as long as its root: hiding it keeps its content, its timers and above
// all the running view, which carries a run on whether the sheet is shown or not.

#include "platforms/platform_entity.h"
#include "shell/router.h"
#include "tasks/ui/runner_view_rules.h"
#include "virtual_humans/virtual_human.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QStackedLayout;
class QVariantAnimation;
class QVBoxLayout;

namespace ltt {
class AppText;
}

namespace ltt::platforms {
class PlatformBloc;
}

namespace ltt::tasks {

class RunnerTimer;
class RunningTaskView;
class TaskRunnerController;

class TaskRunnerPanel : public QWidget {
    Q_OBJECT
public:
    static inline const QString kTag = QStringLiteral("【TaskRunnerPanel】");
    using Navigate = std::function<void(const QWidget* context, const QString& path, const RouteExtra& extra)>;

    explicit TaskRunnerPanel(TaskRunnerController& controller, QWidget* parent = nullptr);
    ~TaskRunnerPanel() override;

    TaskRunnerController& controller() const { return m_controller; }
    RunningTaskView* runningView() const { return m_running; }
    // What the detail area shows now, and the widget of a detail other than the running view.
    runner::DetailKind detailKind() const { return m_detailKind; }
    QWidget* detailWidget() const { return m_detail; }
    bool showsEmptyState() const;
    bool listShowsEmptyState() const;
    QString countText() const;
    QString pendingText() const; // empty when nothing waits
    bool showsRunningBadge() const;
    // The message strip: its text and colour while shown.
    bool showsMessage() const;
    QString messageText() const;
    QColor messageColor() const;
    double slideOffset() const { return m_slideOffset; }
    double opacity() const { return m_opacity; }
    const virtual_humans::VirtualHumanList& virtualHumans() const { return m_virtualHumans; }
    const std::vector<platforms::PlatformEntity>& platformAccounts() const { return m_accounts; }
    bool isLoadingData() const { return m_isLoadingData; }
    // An account load of a show is still waiting for its answer.
    bool isLoadingAccounts() const;
    const QDateTime& lastSeenDay() const { return m_lastSeenDay; }

    // The header's "新建任务" and the empty state's "创建新任务".
    void openTaskCreation();
    void refresh();
    void setNavigator(Navigate navigate) { m_navigate = std::move(navigate); }

    void onPanelVisibilityChanged(bool visible);
    // The periodic form of the day-change check (every 180 s).
    void checkDayPeriodically();

Q_SIGNALS:
    // After a rebuild has been applied (tests wait for it).
    void rebuilt();
    // The sheet's entrance moved (the root follows the slide).
    void entranceChanged();

private:
    void scheduleRebuild();
    void rebuild();
    void rebuildHeader();
    void rebuildContent();
    void rebuildDetail();
    void placeMessage();
    void loadData();
    void checkDayOnShow();
    void installVisibilityHandler();
    QWidget* buildHeader();
    QWidget* buildEmptyState();
    QWidget* buildPlaceholder();
    QWidget* buildRunningLayer();

    TaskRunnerController& m_controller;
    Navigate m_navigate;
    double m_slideOffset = 80;
    double m_opacity = 0;
    QVariantAnimation* m_entrance = nullptr;
    virtual_humans::VirtualHumanList m_virtualHumans;
    std::vector<platforms::PlatformEntity> m_accounts;
    std::weak_ptr<platforms::PlatformBloc> m_accountsLoad;
    bool m_isLoadingData = false;
    QDateTime m_lastSeenDay;
    std::unique_ptr<RunnerTimer> m_dateCheck;
    std::unique_ptr<RunnerTimer> m_createJump;
    bool m_rebuildPending = false;

    AppText* m_count = nullptr;
    QWidget* m_runningBadge = nullptr;
    QWidget* m_pendingBadge = nullptr;
    AppText* m_pending = nullptr;
    QStackedLayout* m_content = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_mainRow = nullptr;
    QVBoxLayout* m_listColumn = nullptr;
    QPointer<QWidget> m_list;
    QString m_listKey; // what m_list was made from
    QString listKey() const;
    QStackedLayout* m_detailStack = nullptr;
    QWidget* m_runningLayer = nullptr;
    RunningTaskView* m_running = nullptr;
    QWidget* m_detailHolder = nullptr;
    QVBoxLayout* m_detailColumn = nullptr;
    QPointer<QWidget> m_detail;
    runner::DetailKind m_detailKind = runner::DetailKind::placeholder;
    bool m_detailIsResult = false; // m_detail is the ended run's TaskResultView
    std::optional<PlannedTask> m_detailTask;
    QWidget* m_message = nullptr;
    AppText* m_messageText = nullptr;
    QWidget* m_messageIcon = nullptr;
    QColor m_messageColor;
};

} // namespace ltt::tasks
