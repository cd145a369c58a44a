#include "workspace/app_database.h"

#include "workspace/document_dao.h"

#include <QCoreApplication>

#include <algorithm>
#include <mutex>
#include <vector>

namespace ltt::workspace {

namespace {

// A database whose last owner is a coroutine frame still waiting when the event loop ends is never
// destroyed, so nothing waits for its worker: the process would tear down its libraries (OpenSSL's
// locks, which the key derivation takes) under a running job and cut off the writes still queued.
// The application's end therefore waits for every worker that is still there.
std::mutex g_liveWorkersMutex;
std::vector<QThreadPool*> g_liveWorkers;

void finishEveryDatabaseWorker()
{
    const std::lock_guard lock(g_liveWorkersMutex);
    for (QThreadPool* worker : g_liveWorkers)
        worker->waitForDone();
}

} // namespace

AppDatabase::AppDatabase(QString path) : m_path(std::move(path))
{
    m_worker.setMaxThreadCount(1);
    // The worker thread stays for the run instead of being re-created after each idle spell.
    m_worker.setExpiryTimeout(-1);
    static std::once_flag finishAtTheEnd;
    std::call_once(finishAtTheEnd, [] { qAddPostRoutine(finishEveryDatabaseWorker); });
    const std::lock_guard lock(g_liveWorkersMutex);
    g_liveWorkers.push_back(&m_worker);
}

AppDatabase::~AppDatabase()
{
    {
        const std::lock_guard lock(g_liveWorkersMutex);
        g_liveWorkers.erase(std::remove(g_liveWorkers.begin(), g_liveWorkers.end(), &m_worker), g_liveWorkers.end());
    }
    m_worker.waitForDone();
    m_connection.close();
}

DocumentDao& AppDatabase::documentDao()
{
    if (!m_documentDao)
        m_documentDao = std::make_unique<DocumentDao>(*this);
    return *m_documentDao;
}

} // namespace ltt::workspace
