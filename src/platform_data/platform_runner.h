#pragma once

// The run that every platform's data runner shares: log the start, build the cookie header,
// probe the login, mark the cookie invalid when the site refuses it, then carry out the
// account's tasks in their order ("account": the home figures and a 3 s pause, "contents": the
// recent works) and log the end. Each runner fills in its own site requests and texts.
//
// Only a refusal marks the cookie invalid: an outage, a time-out, an answer that cannot be read
// or a cookie blob this machine cannot decrypt (a local key fault) ends the run for this pass
// and leaves the account as it is.

#include "platform_data/data_records.h"
#include "platform_data/works_adapter.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace ltt::data {

inline constexpr std::chrono::seconds kHomeReportPause {3};

class PlatformRunner {
public:
    explicit PlatformRunner(RunnerAccount account) : m_account(std::move(account)) {}
    virtual ~PlatformRunner() = default;
    PlatformRunner(const PlatformRunner&) = delete;
    PlatformRunner& operator=(const PlatformRunner&) = delete;

    const RunnerAccount& account() const { return m_account; }

    [[nodiscard]] QCoro::Task<> run(std::vector<RunnerTask> tasks);

    // The login probe; data is the account's user information.
    [[nodiscard]] virtual QCoro::Task<RunnerResult> getUserInfo(QString cookie) = 0;
    // `info`: {"infoData": the probe's data}. Both catch and log their own errors.
    [[nodiscard]] virtual QCoro::Task<> reportedUserHomeData(QString cookie, Json info) = 0;
    [[nodiscard]] virtual QCoro::Task<> reportedContentList(QString cookie) = 0;

protected:
    struct RunTexts {
        QString tag;                   // "BjhRunner【"
        QString startSuffix;           // after tag + id: "】run"
        std::optional<QString> endSuffix;
        bool awaitsInvalidMark = true;
        bool accountContentsLine = false;
        QString taskLineSeparator = QStringLiteral("】: run 【");
        QString taskLineEnd = QStringLiteral("】 task");
    };
    virtual RunTexts runTexts() const = 0;

    // tag + platformId + suffix.
    QString line(const QString& suffix) const;

    // A page of works: its result (data holds the works under the list key), fetched for a page
    // number, cursor or offset.
    using PageFetch = std::function<QCoro::Task<RunnerResult>(qint64 position)>;
    // Where the paging goes after a page's data, given all works collected so far; none ends it.
    // Raises when the data lacks what says so.
    using PageNext = std::function<std::optional<qint64>(const Json& data, const std::vector<Json>& works)>;
    struct CollectedWorks {
        std::vector<Json> works;
        // The first page failed: nothing is known about the works, not even that there are none.
        std::optional<QString> firstPageFailure;
    };
    // Pages from `first` until a page fails or holds no works, `next` answers none, a position
    // repeats or the page limit is reached.
    [[nodiscard]] QCoro::Task<CollectedWorks> collectWorks(qint64 first, const char* listKey, PageFetch fetch, PageNext next) const;

    // The adapter that turns a runner's works into their report.
    using WorksAdapterOf = std::function<WorksAdapter(const std::vector<Json>& works)>;
    // Collects the works as collectWorks does and reports those whose time at `timePath` lies in
    // the window. A failed first page reports nothing: no works would tell the back end the
    // account has published nothing. That failure and any error are logged as
    // line(failureSuffix) + the reason.
    [[nodiscard]] QCoro::Task<> reportRecentWorks(qint64 first, const char* listKey, PageFetch fetch, PageNext next, const char* timePath,
                                                  WorksAdapterOf adapterOf, QString failureSuffix) const;

private:
    RunnerAccount m_account;
};

// Where a paging stands before its next request: a cursor, page or offset that it sent before
// would fetch the same page again for ever, and a site that never says "no more" must not keep
// a pass going; both end the paging with what was collected.
class PagingGuard {
public:
    static constexpr std::size_t kPageLimit = 200;
    enum class Step { fetch, repeated, limitReached };

    Step next(qint64 position);

private:
    std::set<qint64> m_sent;
};

} // namespace ltt::data
