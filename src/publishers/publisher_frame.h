#pragma once

// What every platform publisher is made of: the account a run publishes as, the reports it
// sends, the site's default header map, the mark-published request, waiting for the requests of
// several accounts at once, and the retry routine of the steps that a site may refuse for a
// moment.
//
// A publisher never reports success for a failure, and every failure it reports carries a
// non-zero error code.

#include "models/api_result.h"
#include "models/errors.h"
#include "platforms/platform_entity.h"
#include "platforms/site_client.h"
#include "publish/state/platform_publisher.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ltt::publishers {

using publish::ProgressReport;
using publish::PublishProgress;
using publish::PublishResult;

// The local copy of a picture (the image cache); the registry's cloud storage when none is given.
using ImageCache = std::function<QCoro::Task<Result<QString>>(QString address)>;

inline constexpr const char* kStatusSuccess = "success";
inline constexpr const char* kStatusFailed = "failed";

// The bound account of the first link of a pending post; none when the post has no list, an
// empty one, or a first link without its account.
template <typename Record>
std::optional<platforms::PlatformEntity> firstAccount(const Record& record)
{
    const auto& links = record.accountLinks();
    if (!links || links->empty())
        return std::nullopt;
    return links->front().platformEntity;
}

// "failed" with the code (never 0) and, when given, the response text.
[[nodiscard]] ProgressReport failureReport(qint64 errorCode, const QString& response = {});
// "success" with the result and, when given, the response text.
[[nodiscard]] ProgressReport successReport(PublishResult result, const QString& response = {});

// A site's default headers: built at the first use (the browser user agent as recorded then),
// never changed afterwards, handed out as copies that belong to one request or one account's run.
class DefaultHeaderMap {
public:
    explicit DefaultHeaderMap(std::function<platforms::SiteHeaders()> build);
    ~DefaultHeaderMap();
    DefaultHeaderMap(const DefaultHeaderMap&) = delete;
    DefaultHeaderMap& operator=(const DefaultHeaderMap&) = delete;

    [[nodiscard]] platforms::SiteHeaders copy();
    // A copy with "Cookie" of the account's stored cookies added (buildCookieHeader).
    [[nodiscard]] platforms::SiteHeaders copyFor(const platforms::PlatformEntity& account);
    // Built again at the next use (tests that change the user agent).
    void reset();

private:
    std::function<platforms::SiteHeaders()> m_build;
    std::mutex m_mutex;
    std::optional<platforms::SiteHeaders> m_built;
};

// What the Toutiao and Xiaohongshu creator sites' own pages send with every request: "Accept",
// "Accept-Encoding", "Accept-Language", "Content-Type", "Pragma", "Referer", "Origin",
// "sec-ch-ua-mobile", the three "Sec-Fetch-" headers and the browser's "User-Agent".
[[nodiscard]] platforms::SiteHeaders pageFetchHeaders(const QString& origin, const QString& referer, const QString& contentType);

// The site's answer as a JSON object. With `failure`, a status other than 200 raises AppException
// `failure` and the answer's text; without, any status is read (sites that refuse with an object
// under another status). A body that is no JSON object raises AppException "not a JSON object: "
// and its first 200 characters. Secrets are left out of both texts.
[[nodiscard]] Json siteAnswerObject(const platforms::SiteResponse& response, const char* failure = nullptr);

// Every default header map is built again at its next use (tests).
void resetDefaultHeaderMaps();

// POST "/api/v1/update-<word>-view" {"id": postId, "publish_status": "published"} with `extra`
// members between the two, sent without waiting; a refusal is only logged.
void markPublished(const QString& platformWord, const QString& postId, Json extra = Json::object());

// Waits for every task, also after one has failed (the others still use what the caller owns),
// then raises the first failure; else the results in the tasks' order.
template <typename T>
QCoro::Task<std::vector<T>> awaitAll(std::vector<QCoro::Task<T>> tasks)
{
    std::vector<std::optional<T>> results(tasks.size());
    std::exception_ptr first;
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        try {
            results[i] = co_await std::move(tasks[i]);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
    std::vector<T> out;
    out.reserve(results.size());
    for (std::optional<T>& result : results)
        out.push_back(std::move(*result));
    co_return out;
}

// How retryWithDelay pauses between attempts. `pause` replaces the timer (tests count the
// pauses instead of waiting for them).
struct RetryDelay {
    std::chrono::seconds seconds {1};
    std::function<QCoro::Task<>(std::chrono::seconds)> pause;
};

inline constexpr const char* kMaxRetriesExceeded = "Max retries exceeded";

// The pause between attempts, on the timer unless `delay` brings its own.
[[nodiscard]] QCoro::Task<> retryPause(const RetryDelay& delay);

// Runs `action` until it gives a result that `retryIf` does not reject, at most maxRetries + 1
// times with a pause between attempts and none after the last. Errors of the site layer and
// errors a step raises on purpose (std::runtime_error and its kin) are retried; any other error
// (a record field of the wrong kind, a logic error) is the program's own and ends the retrying at
// once. At the end the last error is raised, or AppException "Max retries exceeded" when no
// attempt raised.
template <typename T>
QCoro::Task<T> retryWithDelay(std::function<QCoro::Task<T>()> action, int maxRetries,
                              std::function<bool(const T&)> retryIf, RetryDelay delay = {})
{
    std::exception_ptr lastError;
    for (int attempt = 0;;) {
        try {
            auto running = action();
            T result = co_await std::move(running);
            if (!retryIf || !retryIf(result))
                co_return result;
        } catch (const std::runtime_error&) {
            lastError = std::current_exception();
        }
        ++attempt;
        if (attempt > maxRetries)
            break;
        auto pausing = retryPause(delay);
        co_await std::move(pausing);
    }
    if (lastError)
        std::rethrow_exception(lastError);
    throw AppException(QString::fromLatin1(kMaxRetriesExceeded));
}

} // namespace ltt::publishers
