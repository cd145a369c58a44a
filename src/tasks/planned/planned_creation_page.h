#pragma once

// The page behind "/planned_creation": the task list on the left and the calendar card filling
// the rest. It provides the holders its parts share (the process-wide planned-task store, and a
// virtual-human and an account holder of its own), turns the store's state into their inputs,
// forwards their requests to the store, takes route requests to open the editor for a date, and
// shows the guide on the first visit.

#include "shell/route_extra_receiver.h"
#include "tasks/planned/planned_route_extra.h"
#include "tasks/planned/planned_runner_link.h"
#include "tasks/planned/task_request.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QStackedLayout;

namespace ltt::platforms {
class PlatformBloc;
}
namespace ltt::virtual_humans {
class AIVirtualHumanBloc;
}

namespace ltt::tasks {
class PlannedCreationBloc;
struct PlannedTask;
}

namespace ltt::tasks::planned {

class PlannedCalendarArea;
class PlannedTaskListPanel;

struct PlannedCreationPageDeps {
    RunningTaskProbe runningTask = sharedRunnerProbe();
    std::function<void()> expandRunnerPanel = planned::expandRunnerPanel;
};

class PlannedCreationPage : public QWidget, public RouteExtraReceiver {
    Q_OBJECT
public:
    explicit PlannedCreationPage(std::optional<QVariantMap> extra, PlannedCreationPageDeps deps = {}, QWidget* parent = nullptr);
    ~PlannedCreationPage() override;

    void receiveRouteExtra(const QVariant& extra) override;
    // The same for the extra as a map (none when the route carries none).
    void takeRouteExtra(const std::optional<QVariantMap>& extra);

    PlannedCalendarArea* calendarArea() const { return m_area; }
    PlannedTaskListPanel* listPanel() const { return m_list; }
    bool showsErrorView() const;
    bool showsLoadingView() const;
    QString errorViewMessage() const;
    void pressErrorBack();
    const PlannedRouteRequest& routeRequest() const { return m_route; }

    // Both answer once the store has tried the request.
    [[nodiscard]] QCoro::Task<Status> requestTaskCreation(PlannedTask task);
    [[nodiscard]] QCoro::Task<Status> requestTaskUpdate(PlannedTask task);
    void requestTaskRemoval(const PlannedTask& task);
    void requestTaskSelection(const PlannedTask& task);
    // False, with the warning toast, for the task the runner executes now.
    bool mayDeleteTask(const PlannedTask& task);

Q_SIGNALS:
    void guideClosed();

private:
    void rebuild();
    void rebuildCard();
    void endCalendarArea();
    void showPlannedCreationGuideOnce();
    QWidget* makeErrorView(const std::optional<QString>& message, QWidget* parent);

    PlannedCreationPageDeps m_deps;
    std::optional<QVariantMap> m_extra;
    PlannedRouteRequest m_route;
    bool m_focusedMonthIsCurrent = true;
    std::shared_ptr<PlannedCreationBloc> m_store;
    std::shared_ptr<virtual_humans::AIVirtualHumanBloc> m_virtualHumans;
    std::unique_ptr<platforms::PlatformBloc> m_accounts;
    QStackedLayout* m_pageStack = nullptr;
    QWidget* m_normal = nullptr;
    QWidget* m_pageError = nullptr;
    QWidget* m_card = nullptr;
    QWidget* m_cardContent = nullptr;
    PlannedTaskListPanel* m_list = nullptr;
    PlannedCalendarArea* m_area = nullptr;
    bool m_endingArea = false;
    QWidget* m_loading = nullptr;
    QWidget* m_cardError = nullptr;
};

} // namespace ltt::tasks::planned
