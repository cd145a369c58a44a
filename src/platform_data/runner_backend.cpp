/*
 * Sends the runners' findings to the back end: each coroutine turns its arguments into one JSON
 * body, posts it through the shared API client and waits for the answer.
 */
#include "platform_data/runner_backend.h"

#include "core/api_client.h"
#include "core/logging.h"

namespace ltt::data {

QCoro::Task<> markCookieInvalid(qint64 platformId)
{
    // The id goes out as text here, whereas the two reports below send it as a number.
    const Json body {{"user_cookie_update_batch", Json::array({Json {{"id", std::to_string(platformId)}, {"is_invalid", true}}})}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/update-cookie"), body);
    (void)co_await std::move(posting);
}

QCoro::Task<> reportPlatformData(qint64 platformId, PlatformDataReport report)
{
    // Scopes and values are parallel lists: a value belongs to the scope at the same index.
    const Json body {{"platform_id", platformId}, {"scopes", jsonStringArray(report.scopes)}, {"values", jsonStringArray(report.values)}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/data-analytics/platform/report"), body);
    (void)co_await std::move(posting);
    // Reached only when the post did not throw.
    logDebug(QStringLiteral("reportedPlatformData: ") + redactSecrets(jsonText(report.toJson())));
}

QCoro::Task<> reportContents(qint64 platformId, ContentsReport report)
{
    const Json reportJson = report.toJson();
    const Json body {{"platform_id", platformId}, {"scopes", reportJson["scopes"]}, {"contents", reportJson["contents"]}};
    auto posting = apiClient().post(QStringLiteral("/api/v1/data-analytics/contents/report"), body);
    (void)co_await std::move(posting);
    logDebug(QStringLiteral("reportedContents: ") + redactSecrets(jsonText(reportJson)));
}

} // namespace ltt::data
