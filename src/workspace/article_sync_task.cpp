#include "workspace/article_sync_task.h"

#include "core/logging.h"
#include "workspace/document_push.h"

namespace ltt::workspace {

namespace {

QCoro::Task<> pushOnTick(std::shared_ptr<UserDatabaseRegistry> registry, std::shared_ptr<bool> busy,
                         QPointer<ArticleSyncTask> task)
{
    *busy = true;
    const Status result = co_await syncLocalDocumentsToServer(std::move(registry));
    if (!result.ok())
        logDebug(QStringLiteral("Error during sync: ") + result.error().message);
    *busy = false;
    if (task)
        Q_EMIT task->tickFinished();
}

} // namespace

ArticleSyncTask::ArticleSyncTask(std::shared_ptr<UserDatabaseRegistry> registry, int periodMs, QObject* parent)
    : QObject(parent), m_registry(std::move(registry)), m_periodMs(periodMs)
{
}

ArticleSyncTask::~ArticleSyncTask()
{
    delete m_timer;
}

QCoro::Task<> ArticleSyncTask::run()
{
    if (!isActive()) {
        delete m_timer;
        m_timer = new QTimer(this);
        m_timer->setInterval(m_periodMs);
        m_busy = std::make_shared<bool>(false);
        connect(m_timer, &QTimer::timeout, this, &ArticleSyncTask::tick);
        m_timer->start();
    }
    co_return;
}

QCoro::Task<> ArticleSyncTask::dispose()
{
    delete m_timer;
    co_return;
}

void ArticleSyncTask::tick()
{
    if (*m_busy)
        return;
    pushOnTick(m_registry, m_busy, QPointer<ArticleSyncTask>(this));
}

} // namespace ltt::workspace

#include "moc_article_sync_task.cpp"
