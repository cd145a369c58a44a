/*
 * Reports account data to the back end: one pass at startup, then further passes from a timer.
 * installPlatformData registers the step, whose run starts the timer and the first pass. A default
 * pass fetches tasks and accounts, groups the tasks by platform id, and runs one platform runner
 * per account, each awaited before the next. Exceptions are caught and logged per entry, per
 * account and per pass, so one bad account does not stop those after it.
 */
#include "platform_data/analytics_sync_task.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "core/startup_steps.h"
#include "models/errors.h"
#include "platform_data/bjh_runner.h"
#include "platform_data/douyin_runner.h"
#include "platform_data/kuaishou_runner.h"
#include "platform_data/shipinhao_runner.h"
#include "platform_data/toutiao_runner.h"
#include "platform_data/xhs_runner.h"
#include "platform_data/zhihu_runner.h"

#include <optional>
#include <stdexcept>

namespace ltt::data {

namespace {

// The data as the log line shows it: the accounts' cookie blobs are secrets.
Json withoutCookieBlobs(Json data)
{
    if (data.is_object()) {
        for (auto& [key, value] : data.items()) {
            // Matches the key "cookie" at any depth. A null stays visible, so the log still shows
            // which account has no cookie. The caller's data is untouched because this function
            // works on its own copy.
            if (key == "cookie" && !value.is_null())
                value = "***";
            else
                value = withoutCookieBlobs(std::move(value));
        }
    } else if (data.is_array()) {
        for (Json& item : data)
            item = withoutCookieBlobs(std::move(item));
    }
    return data;
}

// The tasks of one platform id, shared by all accounts with that id.
struct TaskGroup {
    qint64 platformId;
    std::vector<RunnerTask> tasks;
};

// Groups keep the order in which their ids first appear, and tasks their order of arrival: ids 3,
// 5, 3 give group 3 with two tasks, then group 5 with one. A value that is no list throws, which
// ends the whole pass.
std::vector<TaskGroup> groupTasks(const Json& tasks)
{
    if (!tasks.is_array())
        throw std::invalid_argument("tasks is not a list");
    std::vector<TaskGroup> groups;
    for (const Json& entry : tasks) {
        std::optional<RunnerTask> read;
        try {
            read = RunnerTask::fromJson(entry);
        } catch (const std::exception& error) {
            // One entry the back end got wrong must not cost every other account its report.
            logDebug(QStringLiteral("syncAllData() -- 跳过无法读取的任务: ") + exceptionText(error));
            continue;
        }
        RunnerTask task = std::move(*read);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const TaskGroup& g) { return g.platformId == task.platformId; });
        // Braced initialisers are evaluated left to right, so platformId is read before the task
        // is moved from.
        if (group == groups.end())
            groups.push_back(TaskGroup {task.platformId, {std::move(task)}});
        else
            group->tasks.push_back(std::move(task));
    }
    return groups;
}

// Takes references, which a coroutine does not keep alive: the caller must await it while account
// and groups still exist. The runner is chosen by the platform key, but the tasks by platformId.
// An account with an unknown key is passed over without a log line.
QCoro::Task<> runAccount(const RunnerAccount& account, const std::vector<TaskGroup>& groups)
{
    std::unique_ptr<PlatformRunner> runner = runnerFor(account);
    if (!runner)
        co_return;
    QString error;
    try {
        const auto group = std::find_if(groups.begin(), groups.end(), [&](const TaskGroup& g) { return g.platformId == account.platformId; });
        // Thrown inside the try so that it is logged like a failure of the runner itself.
        if (group == groups.end())
            throw std::runtime_error("no tasks for this account");
        auto running = runner->run(group->tasks);
        co_await std::move(running);
    } catch (const std::exception& caught) {
        error = exceptionText(caught);
    }
    if (!error.isNull())
        logDebug(QStringLiteral("syncAllData() -- 【%1】【%2】 Error during sync: ").arg(account.platform).arg(account.platformId) + error);
}

// Shared by the timer callback and the pass it started, so it lives as long as either needs it.
struct TickState {
    bool busy = false;
};

// Holds copies of what it needs: the step may be disposed and gone before the pass ends.
QCoro::Task<> passOnTick(AnalyticsSyncTask::Pass pass, std::shared_ptr<TickState> tick)
{
    // Set before the pass starts and cleared below the catch, so a pass that threw still lets the
    // next tick run.
    tick->busy = true;
    QString error;
    try {
        auto passing = pass();
        co_await std::move(passing);
    } catch (const std::exception& caught) {
        error = exceptionText(caught);
    }
    if (!error.isNull())
        logDebug(QStringLiteral("Error during sync: ") + error);
    tick->busy = false;
}

} // namespace

// Keys are compared exactly, including case. A new platform needs a branch here, or its accounts
// are skipped by runAccount.
std::unique_ptr<PlatformRunner> runnerFor(const RunnerAccount& account)
{
    const QString& key = account.platform;
    if (key == QLatin1String("toutiao"))
        return std::make_unique<ToutiaoRunner>(account);
    if (key == QLatin1String("baijiahao"))
        return std::make_unique<BjhRunner>(account);
    if (key == QLatin1String("douyin"))
        return std::make_unique<DouyinRunner>(account);
    if (key == QLatin1String("zhihu"))
        return std::make_unique<ZhihuRunner>(account);
    if (key == QLatin1String("xiaohongshu"))
        return std::make_unique<XhsRunner>(account);
    if (key == QLatin1String("kuaishou"))
        return std::make_unique<KuaishouRunner>(account);
    if (key == QLatin1String("shipinhao"))
        return std::make_unique<ShipinhaoRunner>(account);
    return nullptr;
}

QCoro::Task<> syncAllData()
{
    logDebug(QStringLiteral("syncAllData() -- 数据上报"));
    QString failure;
    try {
        auto asking = apiClient().get(QStringLiteral("/api/v1/data-analytics/tasks"));
        const Result<ApiResponse> answer = co_await std::move(asking);
        // A failed answer may still carry usable data: if its error holds an object, the pass goes
        // on with it. Otherwise the error's message, or the fixed text when that is empty, becomes
        // the logged failure.
        const Json data = answer.ok() ? answer->data : answer.error().data;
        logDebug(QStringLiteral("syncAllData() -- ") + redactSecrets(jsonText(withoutCookieBlobs(data))) + QStringLiteral(")}"));
        if (!data.is_object())
            throw std::runtime_error(answer.ok() || answer.error().message.isEmpty() ? std::string("the tasks answer is not an object")
                                                                                     : answer.error().message.toStdString());
        const Json& tasks = jsonMember(data, "tasks");
        const Json& platforms = jsonMember(data, "platforms");
        // A null on either side means there is nothing to report, so the pass ends without a
        // failure line.
        if (tasks.is_null() || platforms.is_null())
            co_return;
        const std::vector<TaskGroup> groups = groupTasks(tasks);
        if (!platforms.is_array())
            throw std::invalid_argument("platforms is not a list");
        for (const Json& entry : platforms) {
            std::optional<RunnerAccount> account;
            try {
                account = RunnerAccount::fromJson(entry);
            } catch (const std::exception& error) {
                // Skipped, not fatal: the accounts after it would go unreported every hour.
                logDebug(QStringLiteral("syncAllData() -- 跳过无法读取的账号: ") + redactSecrets(exceptionText(error)));
                continue;
            }
            auto running = runAccount(*account, groups);
            // Awaited inside the loop body, which keeps account alive for the references
            // runAccount holds and lets only one runner of this pass work at a time.
            co_await std::move(running);
        }
    } catch (const std::exception& caught) {
        failure = exceptionText(caught);
    }
    if (!failure.isNull())
        logDebug(QStringLiteral("syncAllData() -- 数据上报失败: ") + redactSecrets(failure));
}

// An empty pass selects syncAllData; a caller can supply another one instead.
AnalyticsSyncTask::AnalyticsSyncTask(Pass pass) : m_pass(pass ? std::move(pass) : Pass(syncAllData)) {}

QCoro::Task<void> AnalyticsSyncTask::run(StartupContext&)
{
    startHourlyDataSync(*this);
    // A QCoro task starts running at the call and goes on after its Task object is gone, so
    // startup does not wait for the first pass.
    auto passing = m_pass();
    (void)passing;
    co_return;
}

void startHourlyDataSync(AnalyticsSyncTask& step)
{
    // A second call while the timer is active changes nothing, so one step does not get two
    // timers.
    if (step.heldTimer() && step.heldTimer()->isActive())
        return;
    // The busy flag belongs to this timer and to the ticks it starts.
    auto tick = std::make_shared<TickState>();
    // Captures copies of the pass and the flag, not the step. A tick that arrives during a running
    // pass is dropped, not queued.
    step.holdTimer(AnalyticsSyncTask::kPeriodMs, [pass = step.pass(), tick] {
        if (tick->busy)
            return;
        passOnTick(pass, tick);
    });
}

void installPlatformData()
{
    // The user is checked when the factory is called, not when it is registered, so this may be
    // installed before anyone has signed in.
    StartupSteps::addFactory(StartupSlot::dataCollection, [](const StartupContext& context) -> std::unique_ptr<StartupTask> {
        // The back end refuses the tasks request of nobody.
        if (!context.currentUser)
            return nullptr;
        return std::make_unique<AnalyticsSyncTask>();
    });
}

} // namespace ltt::data
