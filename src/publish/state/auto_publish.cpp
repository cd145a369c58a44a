/*
 * Carries out one unattended publish run as a chain of coroutines that watch the state of a shared
 * PublishIIBloc. A step that cannot go on throws, and runAutoPublish turns the exception into a
 * failed report, so callers get their answer through finish(). The flags m_stopped and m_sent
 * settle the race between a stop and the sending: whichever is set first shuts out the other.
 * AutoPublishRuns remembers the started view ids for good but holds the runs only weakly. The free
 * functions turn the publishers' progress entries into report lines.
 */
#include "publish/state/auto_publish.h"

#include "core/logging.h"
#include "desktop/signal_waiter.h"
#include "models/errors.h"
#include "platforms/platform_registry.h"
#include "publish/state/publish_bloc.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace ltt::publish {

namespace {

const QString kRunFailed = QStringLiteral("自动发布遇到错误");

// Looks at the holder's current state first and then at every state it emits, until one holds
// or the time is up. A holder that already has what is asked for does not wait.
QCoro::Task<bool> waitForPublishState(std::shared_ptr<PublishIIBloc> bloc,
                                      std::function<bool(const PublishIIState&)> holds,
                                      std::chrono::milliseconds timeout)
{
    // One deadline covers the whole wait, so state changes that do not satisfy the condition do
    // not extend it. With a timeout of 30 s and such a change after 12 s, the next wait lasts at
    // most 18 s.
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        // Tested ahead of the deadline, so a state that arrives just as the time runs out still
        // counts.
        if (holds(bloc->state()))
            co_return true;
        if (bloc->isClosed() || deadline.hasExpired())
            co_return false;
        const auto left = std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0));
        // Whether the signal came or the time ran out makes no difference here: the next turn of
        // the loop reads the state and the deadline afresh.
        auto waiting = waitForSignal(static_cast<StateHolderBase*>(bloc.get()), &StateHolderBase::stateChanged, left);
        co_await std::move(waiting);
    }
}

// A string is taken as it is, without the quotes that dump() would add; an object or a number
// becomes its JSON text, and null becomes an empty text.
QString responseText(const Json& response)
{
    if (response.is_null())
        return {};
    if (response.is_string())
        return QString::fromStdString(response.get<std::string>());
    return QString::fromStdString(response.dump());
}

// The reason comes with the lead: a run left alone is only ever judged by its report.
QString failureText(const QString& reason)
{
    return reason.isEmpty() ? kRunFailed : kRunFailed + QStringLiteral(": ") + reason;
}

QString memberText(const Json& entry, std::string_view key)
{
    // The type is checked first because get<std::string>() throws on a number or null; such a
    // value gives an empty text.
    const Json& value = jsonMember(entry, key);
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
}

} // namespace

std::optional<AutoPublishReport> reportOfRunOutcome(const PublishIIState& state)
{
    switch (state.runOutcome) {
    case PublishRunOutcome::none:
        return std::nullopt;
    case PublishRunOutcome::validationFailed:
        return AutoPublishReport {false, {QStringLiteral("发布验证未通过")}};
    case PublishRunOutcome::succeeded:
        return AutoPublishReport {true, {QStringLiteral("发布完成")}};
    case PublishRunOutcome::accountsFailed: {
        // success keeps its default of false even when some accounts got through. With one success
        // and two failures the report is a failed one with three lines.
        AutoPublishReport report;
        for (const auto& [account, entry] : state.publishCallbackData) {
            QString line = platforms::platformDisplayName(memberText(entry, "platform")) + QLatin1Char(' ')
                + memberText(entry, "platform_username") + QStringLiteral(": ");
            // The run has ended, so whatever is not "success" counts as failed here; reportSoFar
            // also knows entries that are still under way.
            if (jsonMember(entry, "status") == Json("success")) {
                line += QStringLiteral("发布成功");
            } else {
                line += QStringLiteral("发布失败");
                const QString response = responseText(jsonMember(entry, "response"));
                if (!response.isEmpty())
                    line += QLatin1Char(' ') + response;
            }
            report.messages.append(line);
        }
        return report;
    }
    case PublishRunOutcome::noPublishers:
        return AutoPublishReport {false, {kRunFailed}};
    case PublishRunOutcome::error:
        return AutoPublishReport {false, {failureText(state.runFailure)}};
    }
    return AutoPublishReport {false, {kRunFailed}};
}

QStringList publishedPlacesOfRun(const PublishIIState& state)
{
    QStringList places;
    for (const auto& [account, entry] : state.publishCallbackData) {
        if (jsonMember(entry, "status") == Json("success"))
            places << platforms::platformDisplayName(memberText(entry, "platform")) + QLatin1Char(' ') + memberText(entry, "platform_username");
    }
    return places;
}

AutoPublishSoFar reportSoFar(const PublishIIState& state)
{
    AutoPublishSoFar soFar;
    for (const auto& [account, entry] : state.publishCallbackData) {
        QString line = platforms::platformDisplayName(memberText(entry, "platform")) + QLatin1Char(' ')
            + memberText(entry, "platform_username") + QStringLiteral(": ");
        const Json& status = jsonMember(entry, "status");
        // One successful account is enough to set anySucceeded, and later entries do not reset it.
        if (status == Json("success")) {
            soFar.anySucceeded = true;
            line += QStringLiteral("发布成功");
        } else if (status == Json("failed")) {
            line += QStringLiteral("发布失败");
            const QString response = responseText(jsonMember(entry, "response"));
            if (!response.isEmpty())
                line += QLatin1Char(' ') + response;
        } else {
            // A status other than "success" and "failed" means no result yet. The percentage is
            // added only when progress is a number and is shown without decimals: 42.6 gives
            // (43%).
            const Json& progress = jsonMember(entry, "progress");
            line += QStringLiteral("发布中，未返回结果");
            if (progress.is_number())
                line += QStringLiteral(" (%1%)").arg(progress.get<double>(), 0, 'f', 0);
        }
        soFar.messages.append(line);
    }
    return soFar;
}

AccountSelection selectionOfAccountIds(const std::vector<platforms::PlatformEntity>& platforms, const QStringList& accountIds)
{
    AccountSelection selection;
    for (const QString& id : accountIds) {
        const auto account = std::find_if(platforms.begin(), platforms.end(),
                                          [&](const platforms::PlatformEntity& entity) { return entity.id == id; });
        if (account == platforms.end())
            continue;
        // Extends the platform's list by copying it, appending and storing it again. If a1 and a2
        // belong to one platform and b1 to another, the ids a1, b1, a2 give the lists [a1, a2] and
        // [b1].
        QStringList ids = selection.find(account->platform) ? *selection.find(account->platform) : QStringList();
        ids.append(id);
        selection.insertOrAssign(account->platform, ids);
    }
    return selection;
}

AutoPublishRun::AutoPublishRun(Options options) : m_options(std::move(options)) {}

QCoro::Task<> AutoPublishRun::runAutoPublish(std::shared_ptr<AutoPublishRun> run)
{
    // m_started is never reset, so a run object works once. Without a state holder the call
    // returns with no report and no callback.
    if (!run || run->m_started || !run->m_options.bloc)
        co_return;
    run->m_started = true;
    run->setRunning(true);
    AutoPublishReport report {false, {kRunFailed}};
    try {
        auto waiting = run->waitForPlatformAccounts();
        co_await std::move(waiting);
        // A stop during the wait must not change the holder's selection any more.
        // autoCreateJobAndPublish tests again, because selecting accounts also waits.
        if (run->m_stopped)
            throw AppException(kStopped);
        auto selecting = run->autoSelectAccounts();
        co_await std::move(selecting);
        auto publishing = run->autoCreateJobAndPublish();
        report = co_await std::move(publishing);
    } catch (const std::exception& error) {
        // An AppException carries its own message(); the text of other exceptions is read as
        // UTF-8.
        const auto* app = dynamic_cast<const AppException*>(&error);
        const QString reason = app ? app->message() : QString::fromUtf8(error.what());
        logWarn(QStringLiteral("【自动发布异常】") + reason);
        report = AutoPublishReport {false, {failureText(reason)}};
    }
    // A stop replaces the reason the run ended with, for example a timeout while loading accounts.
    // It cannot hide posts that went out, since m_stopped is no longer set once m_sent is.
    if (run->m_stopped)
        report = AutoPublishReport {false, {kStopped}};
    // The report is stored before running turns false, so a listener of runningChanged already
    // finds it.
    run->finish(std::move(report));
    run->setRunning(false);
}

QCoro::Task<> AutoPublishRun::waitForPlatformAccounts()
{
    // Both parts are needed: accounts without a view, or a view without accounts, keep the run
    // waiting.
    auto waiting = waitForPublishState(
        m_options.bloc, [](const PublishIIState& state) { return !state.platforms.empty() && state.selectView.has_value(); },
        m_options.timings.accounts);
    if (!co_await std::move(waiting))
        throw AppException(QStringLiteral("平台加载超时"));
}

QCoro::Task<> AutoPublishRun::autoSelectAccounts()
{
    // Without ids the run publishes with the selection the holder already has.
    if (m_options.accountIds.isEmpty())
        co_return;
    const AccountSelection selection = selectionOfAccountIds(m_options.bloc->state().platforms, m_options.accountIds);
    logDebug(QStringLiteral("【自动选择账号】 ") + valueText(selection));
    // Unknown ids alone end the run here, instead of letting it publish to whatever was selected
    // before. If some ids are known, it goes on with those.
    if (selection.empty())
        throw AppException(QStringLiteral("没有可用的账号"));
    // The holder counts every selection it has applied; the posts of this one exist once the
    // count has moved past the value it has now.
    const qint64 before = m_options.bloc->state().selectionsApplied;
    // The count has to be read before this event is added. Were it 4 before and the selection
    // applied at once, a later reading would give 5 and the wait for a higher count would run into
    // its timeout.
    m_options.bloc->add(publish_event::UpdateSelectedAccounts {selection});
    auto applied = waitForPublishState(
        m_options.bloc, [before](const PublishIIState& state) { return state.selectionsApplied > before; },
        m_options.timings.selection);
    if (!co_await std::move(applied))
        throw AppException(QStringLiteral("账号选择未生效"));
}

bool AutoPublishRun::stopUnlessSent()
{
    if (m_sent)
        return false;
    // Logs only the first stop of a run that has started and not yet reported. A stop before the
    // start is kept as well, and the run then ends with kStopped.
    if (!m_stopped && m_started && !m_report)
        logInfo(QStringLiteral("【自动发布已停止】 ") + m_options.view.logLabel());
    m_stopped = true;
    return true;
}

QCoro::Task<AutoPublishReport> AutoPublishRun::autoCreateJobAndPublish()
{
    using Outcome = PublishJobRequest::Outcome;
    if (m_stopped)
        throw AppException(kStopped);
    // Decided here, with nothing awaited between the test and the request: a stop before this
    // line sends nothing, a stop after it waits for the outcome.
    m_sent = true;
    const std::shared_ptr<PublishIIBloc> bloc = m_options.bloc;
    auto requesting = bloc->requestPublishJob();
    const PublishJobRequest request = co_await std::move(requesting);
    if (request.outcome == Outcome::nothingToPublish)
        throw AppException(QStringLiteral("没有待发布的数据"));
    // An answer marked as sent but without a job is treated as a failure too.
    if (request.outcome != Outcome::sent || !request.job)
        throw AppException(request.message.isEmpty() ? QStringLiteral("发布任务创建失败") : request.message);
    logDebug(QStringLiteral("【创建发布 job 创建成功】 ") + QString::fromStdString(request.job->toJson().dump()));

    auto ending = waitForPublishState(
        bloc, [](const PublishIIState& state) { return state.runOutcome != PublishRunOutcome::none; },
        m_options.timings.outcome);
    // Running out of time is returned as a report, not thrown, so its text lacks the general
    // failure lead. m_sent stays true, because posts may still reach the sites.
    if (!co_await std::move(ending))
        co_return AutoPublishReport {false, {QStringLiteral("发布操作超时")}};
    const PublishIIState& state = bloc->state();
    if (state.runOutcome == PublishRunOutcome::validationFailed)
        logDebug(QStringLiteral("【发布验证未通过】 ") + valueText(state.validateErrors));
    // The wait ended on an outcome other than none, the single case without a report, so the
    // optional holds a value.
    co_return *reportOfRunOutcome(state);
}

AutoPublishSoFar AutoPublishRun::soFar() const
{
    // Only a successful report is passed on directly. A failed one may hide accounts that got
    // through: if one of two succeeded before the timeout, the report names just the timeout,
    // while the holder's entries still show the success.
    if (m_report && m_report->success)
        return AutoPublishSoFar {true, m_report->messages};
    if (!m_options.bloc)
        return m_report ? AutoPublishSoFar {false, m_report->messages} : AutoPublishSoFar {};
    return reportSoFar(m_options.bloc->state());
}

void AutoPublishRun::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    Q_EMIT runningChanged(running);
}

void AutoPublishRun::finish(AutoPublishReport report)
{
    // The first report stands; a later one is dropped without a callback or signal.
    if (m_report)
        return;
    // Copied, not moved, because the callback and the signal below still use it; stored first, so
    // both can already read report().
    m_report = report;
    if (m_options.onFinished)
        m_options.onFinished(report.success, report.messages);
    Q_EMIT finished(report.success, report.messages);
}

AutoPublishRuns& AutoPublishRuns::instance()
{
    static AutoPublishRuns runs;
    return runs;
}

std::shared_ptr<AutoPublishRun> AutoPublishRuns::start(AutoPublishRun::Options options)
{
    // Copied before options is moved into the run below.
    const QString viewId = options.view.id;
    // An id stays in the set after its run has ended. A second start then returns the earlier run,
    // or null when nobody holds that run any more.
    if (!m_started.insert(viewId).second)
        return find(viewId);
    auto run = std::make_shared<AutoPublishRun>(std::move(options));
    // Entered before the run begins, since the coroutine runs up to its first real wait inside the
    // call below and its listeners may look the run up.
    m_runs[viewId] = run;
    // The task holds the run until it has reported.
    AutoPublishRun::runAutoPublish(run);
    return run;
}

std::shared_ptr<AutoPublishRun> AutoPublishRuns::find(const QString& viewId) const
{
    const auto it = m_runs.find(viewId);
    // lock() gives null once the last owner has let go of the run, so an ended run and an unknown
    // id look alike here; wasStarted tells them apart.
    return it == m_runs.end() ? nullptr : it->second.lock();
}

} // namespace ltt::publish

#include "moc_auto_publish.cpp"
