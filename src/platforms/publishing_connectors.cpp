#include "platforms/connector_fetch.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"
#include "platforms/request_signer.h"

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QUrl>

namespace ltt::platforms {

namespace {

struct PublishingRow {
    const char* platform;
    CreatorSite site;
    const char* acceptEncoding; // empty: the site gets none
    const char* referrerName;
    CreatorSite referrerSite;
    const char* referrerPath;
    const char* originName; // "Origin", or "host" for the host name
};

constexpr PublishingRow kPublishingRows[] = {
    {"douyin", CreatorSite::douyinCreator, "gzip", "Referer", CreatorSite::douyinCreator, "", "Origin"},
    {"toutiao", CreatorSite::toutiaoMedia, "gzip", "Referer", CreatorSite::toutiaoMedia, "", "Origin"},
    {"xiaohongshu", CreatorSite::xiaohongshuCreator, "gzip", "Referer", CreatorSite::xiaohongshuCreator, "/publish/publish", "Origin"},
    {"zhihu", CreatorSite::zhihuMain, "", "Referer", CreatorSite::zhihuMain, "/", "Origin"},
    {"shipinhao", CreatorSite::channelsCreator, "gzip", "Referer", CreatorSite::channelsCreator, "/", "Origin"},
    // Kuaishou checks its public site as the referrer, not the creator site the request goes to.
    {"kuaishou", CreatorSite::kuaishouCreator, "gzip", "Referer", CreatorSite::kuaishouPublic, "/", "Origin"},
    {"baijiahao", CreatorSite::baijiahao, "gzip", "referer", CreatorSite::baijiahao, "/", "host"},
};

const PublishingRow* publishingRow(const QString& platform)
{
    for (const PublishingRow& row : kPublishingRows) {
        if (platform == QLatin1String(row.platform))
            return &row;
    }
    return nullptr;
}

QHash<QString, SiteHeaders>& builtHeaderSets()
{
    static QHash<QString, SiteHeaders> sets;
    return sets;
}

SiteHeaders buildHeaderSet(const PublishingRow& row)
{
    SiteHeaders headers {{QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")},
                         {QStringLiteral("Accept-Language"), QStringLiteral("zh-CN,zh;q=0.9")}};
    if (*row.acceptEncoding)
        headers.append({QStringLiteral("Accept-Encoding"), QString::fromLatin1(row.acceptEncoding)});
    headers.append({QString::fromLatin1(row.referrerName), creatorSiteOrigin(row.referrerSite) + QString::fromLatin1(row.referrerPath)});
    if (QLatin1String(row.originName) == QLatin1String("host"))
        headers.append({QStringLiteral("host"), creatorSiteHost(row.site)});
    else
        headers.append({QStringLiteral("Origin"), creatorSiteOrigin(row.referrerSite)});
    headers.append({QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent});
    return headers;
}

QString traceId()
{
    static const QLatin1String alphabet("abcdef0123456789");
    QString id;
    for (int i = 0; i < 16; ++i)
        id += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    return id;
}

QByteArray formBody(const QList<QPair<QString, QString>>& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

bool isZero(const Json& value)
{
    return value.is_number() && value == 0;
}

bool isEmptyUser(const Json& user)
{
    return user.is_null() || (user.is_object() && user.empty()) || (user.is_array() && user.empty())
        || (user.is_string() && user.get<std::string>().empty());
}

QCoro::Task<Json> askSite(const PublishingRow& row, QString method, QString path, QByteArray body, SiteHeaders headers)
{
    const PlatformSiteClient client(creatorSiteOrigin(row.site));
    const SiteResponse response = co_await client.send(std::move(method), std::move(path), std::move(body), std::move(headers));
    co_return detail::parseAnswer(response.utf8Text(), QString::fromLatin1(row.platform));
}

} // namespace

SiteHeaders connectorHeaderSet(const QString& platform)
{
    const PublishingRow* row = publishingRow(platform);
    if (!row)
        return {};
    auto& sets = builtHeaderSets();
    auto found = sets.find(platform);
    if (found == sets.end())
        found = sets.insert(platform, buildHeaderSet(*row));
    return *found;
}

void resetConnectorHeaderSets()
{
    builtHeaderSets().clear();
}

namespace detail {

bool isPublishingPlatform(const QString& platform)
{
    return publishingRow(platform) != nullptr;
}

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchPublishingPlatformUser(Connector connector, QList<BrowserCookie> cookies)
{
    const PublishingRow* row = publishingRow(connector.platform);
    if (!row)
        co_return std::nullopt;
    const QString platform = connector.platform;
    SiteHeaders headers = connectorHeaderSet(platform);
    const QString cookie = cookieHeaderValue(cookies);
    const QString form = QStringLiteral("application/x-www-form-urlencoded");

    if (platform == QLatin1String("douyin")) {
        headers.append({QStringLiteral("Cookie"), cookie});
        auto asking = askSite(*row, QStringLiteral("GET"), QStringLiteral("/web/api/media/user/info"), {}, headers);
        const Json answer = co_await std::move(asking);
        if (!isZero(jsonMember(answer, "status_code"))) {
            logConnectorFailure(jsonText(answer), QStringLiteral("}】"));
            co_return std::nullopt;
        }
        const Json& user = jsonMember(answer, "user");
        if (isEmptyUser(user))
            co_return std::nullopt;
        const Json& urls = jsonMember(requiredObject(user, "avatar_thumb"), "url_list");
        if (!urls.is_array() || urls.empty() || !urls.front().is_string())
            throw SiteTransportError(QStringLiteral("douyin: the user's avatar_thumb has no url_list"));
        co_return authorizedUser(connector, cookies, requiredText(user, "nickname"), toQString(urls.front().get<std::string>()),
                                 requiredText(user, "uid"));
    }
    if (platform == QLatin1String("toutiao")) {
        headers.append({QStringLiteral("Cookie"), cookie});
        auto asking = askSite(*row, QStringLiteral("GET"), QStringLiteral("/mp/agw/media/get_media_info"), {}, headers);
        const Json answer = co_await std::move(asking);
        if (!isZero(jsonMember(answer, "code"))) {
            logConnectorFailure(jsonText(answer), QStringLiteral("}】"));
            co_return std::nullopt;
        }
        const Json& data = requiredObject(answer, "data");
        const Json& user = jsonMember(data, "user");
        if (isEmptyUser(user))
            co_return std::nullopt;
        const Json& media = requiredObject(data, "media");
        Json extra {{"id_str", jsonMember(media, "id_str")}};
        co_return authorizedUser(connector, cookies, requiredText(user, "screen_name"), requiredText(user, "https_avatar_url"),
                                 requiredText(user, "id_str"), std::move(extra));
    }
    if (platform == QLatin1String("xiaohongshu")) {
        const QString path = QStringLiteral("/api/galaxy/user/info");
        // Without a script the site would refuse unsigned headers and the account would read as
        // logged out: SignerUnavailable goes to the caller instead.
        const QMap<QString, QString> signature = co_await signXhsRequest(path);
        headers.append({QStringLiteral("X-s"), signature.value(QStringLiteral("X-s"))});
        headers.append({QStringLiteral("X-t"), signature.value(QStringLiteral("X-t"))});
        headers.append({QStringLiteral("x-b3-traceid"), traceId()});
        headers.append({QStringLiteral("Cookie"), cookie});
        auto asking = askSite(*row, QStringLiteral("GET"), path, {}, headers);
        const Json answer = co_await std::move(asking);
        const Json& success = jsonMember(answer, "success");
        if (answer.contains("error") || (success.is_boolean() && !success.get<bool>())) {
            logConnectorFailure(jsonText(answer));
            co_return std::nullopt;
        }
        const Json& data = jsonMember(answer, "data");
        if (!answer.contains("data"))
            throw SiteTransportError(QStringLiteral("xiaohongshu: the answer has no data"));
        if (isEmptyUser(data))
            co_return std::nullopt;
        co_return authorizedUser(connector, cookies, requiredText(data, "userName"), requiredText(data, "userAvatar"),
                                 requiredText(data, "redId"));
    }
    if (platform == QLatin1String("zhihu")) {
        headers.append({QStringLiteral("Cookie"), cookie});
        auto asking = askSite(*row, QStringLiteral("GET"), QStringLiteral("/api/v4/me?include=email,is_active,is_bind_phone"),
                              {}, headers);
        const Json answer = co_await std::move(asking);
        if (answer.contains("error")) {
            logConnectorFailure(jsonText(answer));
            co_return std::nullopt;
        }
        if (isEmptyUser(answer))
            co_return std::nullopt;
        co_return authorizedUser(connector, cookies, requiredText(answer, "name"), requiredText(answer, "avatar_url"),
                                 requiredText(answer, "uid"));
    }
    if (platform == QLatin1String("shipinhao")) {
        headers.append({QStringLiteral("Cookie"), cookie});
        headers.append({QStringLiteral("Content-Type"), form});
        const QByteArray body = formBody({{QStringLiteral("timestamp"), QString::number(QDateTime::currentMSecsSinceEpoch())},
                                          {QStringLiteral("_log_finder_uin"), QString()},
                                          {QStringLiteral("_log_finder_id"), QString()},
                                          {QStringLiteral("rawKeyBuff"), QString()},
                                          {QStringLiteral("pluginSessionId"), QString()},
                                          {QStringLiteral("scene"), QStringLiteral("7")},
                                          {QStringLiteral("reqScene"), QStringLiteral("7")}});
        auto asking = askSite(*row, QStringLiteral("POST"), QStringLiteral("/cgi-bin/mmfinderassistant-bin/auth/auth_data"),
                              body, headers);
        const Json answer = co_await std::move(asking);
        if (!isZero(jsonMember(answer, "errCode"))) {
            logConnectorFailure(jsonText(answer), QStringLiteral("}】"));
            co_return std::nullopt;
        }
        const Json& user = jsonMember(requiredObject(answer, "data"), "finderUser");
        if (isEmptyUser(user))
            co_return std::nullopt;
        co_return authorizedUser(connector, cookies, requiredText(user, "nickname"), requiredText(user, "headImgUrl"),
                                 requiredText(user, "uniqId"));
    }
    if (platform == QLatin1String("kuaishou")) {
        headers.append({QStringLiteral("Cookie"), cookie});
        headers.append({QStringLiteral("Content-Type"), form});
        auto asking = askSite(*row, QStringLiteral("POST"), QStringLiteral("/rest/v2/creator/pc/authority/account/current"),
                              {}, headers);
        const Json answer = co_await std::move(asking);
        logDebug(QStringLiteral("【Kuaishou 拉取用户信息: ") + jsonText(answer) + QStringLiteral("】"));
        const Json& data = jsonMember(answer, "data");
        if (isEmptyUser(data)) {
            logConnectorFailure(jsonText(answer), QStringLiteral("}】"));
            co_return std::nullopt;
        }
        const Json& userId = jsonMember(data, "userId");
        if (userId.is_null())
            throw SiteTransportError(QStringLiteral("kuaishou: the account has no userId"));
        co_return authorizedUser(connector, cookies, requiredText(data, "userName"), requiredText(data, "userAvatar"),
                                 valueTextForm(userId));
    }
    // Baijiahao.
    headers.append({QStringLiteral("Cookie"), cookie});
    auto asking = askSite(*row, QStringLiteral("GET"), QStringLiteral("/builder/app/appinfo"), {}, headers);
    const Json answer = co_await std::move(asking);
    if (!isZero(jsonMember(answer, "errno"))) {
        logConnectorFailure(jsonText(answer), QStringLiteral("}】"));
        co_return std::nullopt;
    }
    const Json& user = jsonMember(requiredObject(answer, "data"), "user");
    if (isEmptyUser(user))
        co_return std::nullopt;
    const Json& userid = jsonMember(user, "userid");
    if (userid.is_null())
        throw SiteTransportError(QStringLiteral("baijiahao: the user has no userid"));
    // The site gives the avatar without its scheme ("//…").
    co_return authorizedUser(connector, cookies, requiredText(user, "username"), QStringLiteral("https:") + requiredText(user, "avatar"),
                             valueTextForm(userid));
}

} // namespace detail

} // namespace ltt::platforms
