#include "workspace/article_sync_task.h"

#include "core/logging.h"
#include "workspace/document_push.h"

namespace ltt::workspace {

namespace {

// Holds copies of everything it needs: the step may be disposed and gone before it ends.
QCoro::Task<> pushOnTick(std::shared_ptr<UserDatabaseRegistry> registry, std::shared_ptr<bool> busy,
                         std::function<void()> observer)
{
    *busy = true;
    const Status result = co_await syncLocalDocumentsToServer(std::move(registry));
    if (!result.ok())
        logDebug(QStringLiteral("Error during sync: ") + result.error().message);
    *busy = false;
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
        auto busy = std::make_shared<bool>(false);
        holdTimer(m_periodMs, [registry = m_registry, busy, observer = m_observer] {
            if (*busy)
                return;
            pushOnTick(registry, busy, observer);
        });
    }
    co_return;
}

} // namespace ltt::workspace
