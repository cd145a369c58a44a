#include "publishers/publisher_frame.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "platforms/cookie_cipher.h"

#include <qcoro/qcorotimer.h>

namespace ltt::publishers {

namespace {

std::mutex& headerMapsMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<DefaultHeaderMap*>& headerMaps()
{
    static std::vector<DefaultHeaderMap*> maps;
    return maps;
}

QCoro::Task<> sendMarkPublished(QString word, Json body)
{
    auto posting = apiClient().post(QStringLiteral("/api/v1/update-%1-view").arg(word), body);
    const auto answer = co_await std::move(posting);
    if (!answer.ok())
        logError(QStringLiteral("【%1:待发布数据更新异常】").arg(word), answer.error().message);
}

} // namespace

Json siteAnswerObject(const platforms::SiteResponse& response, const char* failure)
{
    if (failure && response.status != 200)
        throw AppException(QString::fromUtf8(failure) + redactSecrets(response.utf8Text()));
    std::optional<Json> parsed = parseJson(response.body);
    if (!parsed || !parsed->is_object())
        throw AppException(QStringLiteral("not a JSON object: ") + redactSecrets(response.utf8Text().left(200)));
    return std::move(*parsed);
}

ProgressReport failureReport(qint64 errorCode, const QString& response)
{
    ProgressReport report;
    report.status = QString::fromLatin1(kStatusFailed);
    report.errorCode = errorCode == 0 ? -1 : errorCode;
    if (!response.isEmpty())
        report.response = toStd(response);
    return report;
}

ProgressReport successReport(PublishResult result, const QString& response)
{
    ProgressReport report;
    report.status = QString::fromLatin1(kStatusSuccess);
    report.publishData = std::move(result);
    if (!response.isEmpty())
        report.response = toStd(response);
    return report;
}

DefaultHeaderMap::DefaultHeaderMap(std::function<platforms::SiteHeaders()> build) : m_build(std::move(build))
{
    std::lock_guard lock(headerMapsMutex());
    headerMaps().push_back(this);
}

DefaultHeaderMap::~DefaultHeaderMap()
{
    std::lock_guard lock(headerMapsMutex());
    std::erase(headerMaps(), this);
}

platforms::SiteHeaders DefaultHeaderMap::copy()
{
    std::lock_guard lock(m_mutex);
    if (!m_built)
        m_built = m_build();
    return *m_built;
}

platforms::SiteHeaders DefaultHeaderMap::copyFor(const platforms::PlatformEntity& account)
{
    platforms::SiteHeaders headers = copy();
    headers.append({QStringLiteral("Cookie"), platforms::buildCookieHeader(account.cookie)});
    return headers;
}

void DefaultHeaderMap::reset()
{
    std::lock_guard lock(m_mutex);
    m_built.reset();
}

platforms::SiteHeaders pageFetchHeaders(const QString& origin, const QString& referer, const QString& contentType)
{
    return platforms::SiteHeaders {{QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")},
                                   {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip")},
                                   {QStringLiteral("Accept-Language"), QStringLiteral("zh-CN,zh;q=0.9")},
                                   {QStringLiteral("Content-Type"), contentType},
                                   {QStringLiteral("Pragma"), QStringLiteral("no-cache")},
                                   {QStringLiteral("Referer"), referer},
                                   {QStringLiteral("Origin"), origin},
                                   {QStringLiteral("sec-ch-ua-mobile"), QStringLiteral("?0")},
                                   {QStringLiteral("Sec-Fetch-Site"), QStringLiteral("same-site")},
                                   {QStringLiteral("Sec-Fetch-Mode"), QStringLiteral("cors")},
                                   {QStringLiteral("Sec-Fetch-Dest"), QStringLiteral("empty")},
                                   {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
}

void resetDefaultHeaderMaps()
{
    std::lock_guard lock(headerMapsMutex());
    for (DefaultHeaderMap* map : headerMaps())
        map->reset();
}

void markPublished(const QString& platformWord, const QString& postId, Json extra)
{
    Json body {{"id", toStd(postId)}};
    for (auto& [key, value] : extra.items())
        body[key] = std::move(value);
    body["publish_status"] = "published";
    sendMarkPublished(platformWord, std::move(body));
}

QCoro::Task<> retryPause(const RetryDelay& delay)
{
    if (delay.pause) {
        auto pausing = delay.pause(delay.seconds);
        co_await std::move(pausing);
        co_return;
    }
    co_await QCoro::sleepFor(delay.seconds);
}

} // namespace ltt::publishers
