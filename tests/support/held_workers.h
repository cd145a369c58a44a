#pragma once

#include <QFuture>
#include <QSemaphore>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <vector>

namespace ltt::test {

// Every worker of the global pool kept busy until release(): a step handed to a worker cannot
// finish meanwhile, a step done on the UI thread goes on at once. Released at the latest when it
// goes, so that a failed check never leaves the pool held.
class HeldWorkers {
public:
    HeldWorkers()
    {
        QThreadPool* pool = QThreadPool::globalInstance();
        for (int i = 0; i < pool->maxThreadCount(); ++i)
            m_busy.push_back(QtConcurrent::run(pool, [this] { m_release.acquire(); }));
    }
    ~HeldWorkers() { release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_release.release(int(m_busy.size()));
        for (QFuture<void>& busy : m_busy)
            busy.waitForFinished();
    }

private:
    QSemaphore m_release;
    std::vector<QFuture<void>> m_busy;
    bool m_released = false;
};

} // namespace ltt::test
