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
#include <memory>
#include <optional>

namespace ltt::tasks {

// The answer to one request queued through PlannedCreationBloc::request, given once.
class PlannedRequestAnswer : public QObject {
    Q_OBJECT
public:
    std::optional<Status> status;
    void give(Status answer)
    {
        if (status)
            return;
        status = std::move(answer);
        Q_EMIT answered();
    }

Q_SIGNALS:
    void answered();
};

class PlannedCreationBloc : public Bloc<PlannedCreationEvent, PlannedCreationState> {
    Q_OBJECT
public:
    explicit PlannedCreationBloc(QObject* parent = nullptr);
    ~PlannedCreationBloc() override;

    bool isRequestInFlight() const { return m_inFlight; }
    bool isSettled() const { return !m_inFlight && m_queue.empty(); }
    // The registry disposes it on a relaunch.
    void dispose() { close(); }
    // Answers every request still waiting with a refusal.
    void close() override;

    // A create, update or delete queued as add() queues it, answered once it has had its turn:
    // success when the back end took it, else the refusal (its text is the state's errorMessage
    // too). Editors wait for it before they close.
    [[nodiscard]] QCoro::Task<Status> request(PlannedCreationEvent event);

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

    struct QueuedRequest {
        PlannedCreationEvent event;
        std::shared_ptr<PlannedRequestAnswer> answer; // none for a plain add()
    };
    std::deque<QueuedRequest> m_queue;
    std::shared_ptr<PlannedRequestAnswer> m_answering; // of the request in flight
    // The refusal of the request in flight, as fail() states it.
    std::optional<QString> m_failure;
    bool m_inFlight = false;
};

} // namespace ltt::tasks
