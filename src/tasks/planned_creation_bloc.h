#pragma once

// The holder behind the planned-creation screens: the month on screen and a cache of loaded
// months, and the create, update and delete of tasks on the back end, each mirrored in the state
// and followed by a reload of the runner's day. One back-end request at a time: requests that
// arrive meanwhile wait their turn in arrival order (a waiting month load looks at the cache when
// its turn comes), so an edit saved while the calendar loads is never lost.

#include "core/state_holder.h"
#include "tasks/planned_creation_event.h"
#include "tasks/planned_creation_state.h"

#include <qcoro/qcorotask.h>

#include <deque>

namespace ltt::tasks {

class PlannedCreationBloc : public Bloc<PlannedCreationEvent, PlannedCreationState> {
    Q_OBJECT
public:
    explicit PlannedCreationBloc(QObject* parent = nullptr);

    bool isRequestInFlight() const { return m_inFlight; }
    bool isSettled() const { return !m_inFlight && m_queue.empty(); }
    // The registry disposes it on a relaunch.
    void dispose() { close(); }

    // The request bodies, keys in the order the back end reads them.
    static Json createBody(const PlannedTask& task);
    static Json updateBody(const PlannedTask& task);

Q_SIGNALS:
    // A create, update or delete failed; the text is also the state's errorMessage.
    void errorRaised(const QString& message);
    // Nothing is in flight and nothing waits.
    void settled();

protected:
    void onEvent(const PlannedCreationEvent& event) override;

private:
    QCoro::Task<> drain();
    QCoro::Task<> loadMonth(planned_creation_event::LoadTasksByMonth event);
    QCoro::Task<> createTask(PlannedTask task);
    QCoro::Task<> updateTask(PlannedTask task);
    QCoro::Task<> removeTask(QString taskId);
    void fail(const QString& message);
    // Logs "<logPrefix><error>" and fails with "<failedPrefix>" and the error's shown text.
    void failLogged(const QString& logPrefix, const QString& failedPrefix, const QString& error);
    static void notifyRunnerToRefresh();

    std::deque<PlannedCreationEvent> m_queue;
    bool m_inFlight = false;
};

} // namespace ltt::tasks
