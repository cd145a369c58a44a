#pragma once

// The start-up step of the document push: every five seconds, for as long as the application
// runs, the unsent rows go to the back end. A tick that comes while the previous one still runs
// is skipped, not queued.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ltt::workspace {

class UserDatabaseRegistry;

class ArticleSyncTask : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 5000;

    explicit ArticleSyncTask(std::shared_ptr<UserDatabaseRegistry> registry = {}, int periodMs = kPeriodMs,
                             QObject* parent = nullptr);
    ~ArticleSyncTask() override;

    // Starts the periodic push (the first tick comes one period after run); a second run while
    // the timer is active changes nothing.
    [[nodiscard]] QCoro::Task<> run();
    // Stops the timer; a push already on its way finishes on its own.
    [[nodiscard]] QCoro::Task<> dispose();

    bool isActive() const { return m_timer && m_timer->isActive(); }

Q_SIGNALS:
    // After each tick that pushed (not after a skipped one).
    void tickFinished();

private:
    void tick();

    std::shared_ptr<UserDatabaseRegistry> m_registry;
    int m_periodMs;
    QPointer<QTimer> m_timer;
    // Belongs to the current timer; shared with its running tick.
    std::shared_ptr<bool> m_busy;
};

} // namespace ltt::workspace
