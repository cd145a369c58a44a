#pragma once

// The start-up step of the document push: every five seconds, for as long as the application
// runs, the unsent rows go to the back end. A tick that comes while the previous one still runs
// is skipped, not queued.

#include "core/startup_task.h"

#include <functional>
#include <memory>

namespace ltt::workspace {

class UserDatabaseRegistry;

class ArticleSyncTask : public TimerHoldingTask {
public:
    static constexpr int kPeriodMs = 5000;

    // The registry of the service registry when none is given.
    explicit ArticleSyncTask(std::shared_ptr<UserDatabaseRegistry> registry = {}, int periodMs = kPeriodMs);

    QString name() const override { return QStringLiteral("ArticleSyncTask"); }

    // Starts the periodic push (the first tick one period after run) unless the held timer is
    // still active; dispose() stops it, and a push already on its way then ends on its own.
    [[nodiscard]] QCoro::Task<void> run(StartupContext& context) override;

    bool isActive() const { return heldTimer() && heldTimer()->isActive(); }

    // Called after every tick that pushed (not after a skipped one).
    void setTickObserver(std::function<void()> observer) { m_observer = std::move(observer); }

private:
    std::shared_ptr<UserDatabaseRegistry> m_registry;
    int m_periodMs;
    std::function<void()> m_observer;
};

} // namespace ltt::workspace
