#pragma once

// The statistics collection: at start-up and then every hour, each bound account's home figures
// and recent works are read from its creator site with its cookies and reported to the back end.
// The back end decides what is collected: its tasks answer names the accounts (with their
// stored cookie blobs) and, per account, the kinds of report it wants.

#include "core/startup_task.h"
#include "platform_data/platform_runner.h"

#include <functional>
#include <memory>

namespace ltt::data {

// One collection pass; accounts one after another; never throws.
[[nodiscard]] QCoro::Task<> syncAllData();

// The runner of the account's platform key, or null for a platform that can only be bound.
std::unique_ptr<PlatformRunner> runnerFor(const RunnerAccount& account);

class AnalyticsSyncTask : public TimerHoldingTask {
public:
    static constexpr int kPeriodMs = 3'600'000;
    using Pass = std::function<QCoro::Task<>()>;

    // `pass`: syncAllData when empty.
    explicit AnalyticsSyncTask(Pass pass = {});

    QString name() const override { return QStringLiteral("AnalyticsSyncTask"); }

    // Arms the hourly timer, then starts a pass without waiting for it. That first pass is not
    // covered by the timer's busy flag.
    [[nodiscard]] QCoro::Task<void> run(StartupContext& context) override;

    const Pass& pass() const { return m_pass; }

private:
    Pass m_pass;
};

// Arms the step's hourly timer unless it holds an active one. A tick while the previous tick's
// pass still runs does nothing.
void startHourlyDataSync(AnalyticsSyncTask& step);

// The start-up step in its slot, for launches with a signed-in user.
void installPlatformData();

} // namespace ltt::data
