/*
 * Drives one account's pass and the paging that its tasks share. run awaits each step before it
 * starts the next, the probe and then the tasks one by one, since the tasks depend on the probe's
 * code and data. collectWorks asks PagingGuard before each request, fetches through the runner's
 * fetch and moves on through its next; a guard lives for one collection, so positions do not carry
 * over to another. reportRecentWorks puts the window filter, the adapter and the report behind
 * that loop.
 */
#include "platform_data/platform_runner.h"

#include "core/logging.h"
#include "models/errors.h"
#include "platform_data/collection_clock.h"
#include "platform_data/recent_works.h"
#include "platform_data/runner_backend.h"
#include "platforms/browser_cookie.h"
#include "platforms/cookie_cipher.h"

namespace ltt::data {

namespace {

// The Cookie header of the stored blob. An empty blob is an account without cookies, whose probe
// the site will refuse; a blob that does not decrypt is this machine's fault, not the account's.
Result<QString> runCookieHeader(const QString& blob)
{
    if (blob.isEmpty())
        return QString();
    Result<QList<platforms::BrowserCookie>> cookies = platforms::decryptCookieList(blob);
    if (!cookies.ok())
        return cookies.error();
    return platforms::cookieHeaderValue(cookies.value());
}

} // namespace

QString PlatformRunner::line(const QString& suffix) const
{
    return runTexts().tag + QString::number(m_account.platformId) + suffix;
}

QCoro::Task<> PlatformRunner::run(std::vector<RunnerTask> tasks)
{
    const RunTexts texts = runTexts();
    logDebug(line(texts.startSuffix));
    const Result<QString> cookie = runCookieHeader(m_account.cookie);
    if (!cookie.ok()) {
        logDebug(line(QStringLiteral("】: getUserInfo failed: ")) + cookie.error().message);
        co_return;
    }
    auto probing = getUserInfo(cookie.value());
    const RunnerResult user = co_await std::move(probing);
    if (user.code != 0) {
        logDebug(line(QStringLiteral("】: getUserInfo failed: ")) + redactSecrets(user.msg));
        if (user.refused) {
            auto marking = markCookieInvalid(m_account.platformId);
            if (texts.awaitsInvalidMark)
                co_await std::move(marking);
        }
        co_return;
    }
    for (const RunnerTask& task : tasks) {
        logDebug(line(texts.taskLineSeparator) + task.type + texts.taskLineEnd);
        // A type other than the two tested here gets its log line and is otherwise skipped.
        if (task.type == QLatin1String("account")) {
            auto reporting = reportedUserHomeData(cookie.value(), Json {{"infoData", user.data.value_or(Json())}});
            co_await std::move(reporting);
            // The pause follows each account task, even when its report failed, because
            // reportedUserHomeData logs its errors instead of raising them.
            auto pausing = collectionClock().pause(kHomeReportPause);
            co_await std::move(pausing);
        } else if (task.type == QLatin1String("contents")) {
            if (texts.accountContentsLine)
                logDebug(QStringLiteral("TaskRunner: run AccountContents task"));
            auto listing = reportedContentList(cookie.value());
            co_await std::move(listing);
        }
    }
    if (texts.endSuffix)
        logDebug(line(*texts.endSuffix));
}

QCoro::Task<PlatformRunner::CollectedWorks> PlatformRunner::collectWorks(qint64 first, const char* listKey, PageFetch fetch,
                                                                          PageNext next) const
{
    CollectedWorks collected;
    PagingGuard guard;
    std::optional<qint64> position = first;
    bool firstPage = true;
    while (position) {
        const PagingGuard::Step step = guard.next(*position);
        if (step == PagingGuard::Step::limitReached)
            logDebug(line(QStringLiteral("】: page limit reached")));
        if (step != PagingGuard::Step::fetch)
            break;
        auto fetching = fetch(*position);
        const RunnerResult result = co_await std::move(fetching);
        // Only the first page's failure is told apart. If page 1 succeeds and page 2 fails, the
        // loop ends below and page 1's works are returned as if the list had ended.
        if (firstPage && result.code != 0) {
            collected.firstPageFailure = result.msg;
            co_return collected;
        }
        firstPage = false;
        if (result.code != 0 || !result.data)
            break;
        const Json& list = jsonMember(*result.data, listKey);
        if (!list.is_array() || list.empty())
            break;
        // Appended before next is called, so next also sees the works of the page just read.
        collected.works.insert(collected.works.end(), list.begin(), list.end());
        position = next(*result.data, collected.works);
    }
    co_return collected;
}

QCoro::Task<> PlatformRunner::reportRecentWorks(qint64 first, const char* listKey, PageFetch fetch, PageNext next, const char* timePath,
                                                WorksAdapterOf adapterOf, QString failureSuffix) const
{
    try {
        auto collecting = collectWorks(first, listKey, std::move(fetch), std::move(next));
        const CollectedWorks collected = co_await std::move(collecting);
        if (collected.firstPageFailure) {
            logError(line(failureSuffix) + redactSecrets(*collected.firstPageFailure));
            co_return;
        }
        // Reached with no works at all when the first page succeeded but was empty; the report for
        // an empty list is then sent.
        auto reporting = reportContents(m_account.platformId, adapterOf(keepRecentWorks(collected.works, timePath)).report());
        co_await std::move(reporting);
    } catch (const std::exception& error) {
        logError(line(failureSuffix) + redactSecrets(exceptionText(error)));
    }
}

PagingGuard::Step PagingGuard::next(qint64 position)
{
    // Tested before the limit, so a repeated position ends the paging without the limit's log line
    // even after 200 requests.
    if (m_sent.contains(position))
        return Step::repeated;
    // Each fetched position is stored once, so 200 requests go out and a 201st new position
    // answers limitReached.
    if (m_sent.size() >= kPageLimit)
        return Step::limitReached;
    m_sent.insert(position);
    return Step::fetch;
}

} // namespace ltt::data
