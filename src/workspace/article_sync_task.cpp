#include "workspace/article_sync_task.h"

#include "core/logging.h"
#include "workspace/document_push.h"

#include <optional>

namespace ltt::workspace {

namespace {

struct TickState {
    bool busy = false;
    // The failure last logged; a tick that fails the same way again says nothing.
    std::optional<QString> loggedFailure;
};

// Holds copies of everything it needs: the step may be disposed and gone before it ends.
QCoro::Task<> pushOnTick(std::shared_ptr<UserDatabaseRegistry> registry, std::shared_ptr<TickState> tick,
                         std::function<void()> observer)
{
    tick->busy = true;
    const Status result = co_await syncLocalDocumentsToServer(std::move(registry));
    if (result.ok()) {
        tick->loggedFailure.reset();
    } else if (tick->loggedFailure != result.error().message) {
        tick->loggedFailure = result.error().message;
        logDebug(QStringLiteral("Error during sync: ") + result.error().message);
    }
    tick->busy = false;
    if (observer)
        observer();
}

} // namespace

ArticleSyncTask::ArticleSyncTask(std::shared_ptr<UserDatabaseRegistry> registry, int periodMs)
    : m_registry(std::move(registry)), m_periodMs(periodMs)
{
}

QCoro::Task<void> ArticleSyncTask::run(StartupContext&)
{
    if (!isActive()) {
        // The busy flag belongs to this timer and to the ticks it starts.
        auto tick = std::make_shared<TickState>();
        holdTimer(m_periodMs, [registry = m_registry, tick, observer = m_observer] {
            if (tick->busy)
                return;
            pushOnTick(registry, tick, observer);
        });
    }
    co_return;
}

} // namespace ltt::workspace
