/*
 * Builds the JSON body and headers of four assistant searches, posts them through one helper and
 * turns failures into empty results. sphLookupPost raises when the answer is unusable;
 * sphLookupOperation catches that for the three lookups that hand back the whole answer, while the
 * user search catches it itself because it filters the entries. Loading the collection items
 * chains two requests: the account data gives the finder username, which the collection request
 * needs. No state is kept between calls.
 */
#include "publishers/shipinhao_lookups.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "publishers/shipinhao_site.h"
#include "publishers/site_lookups.h"

namespace ltt::publishers {

namespace {

QString sphLookupLine(const QString& text)
{
    return QLatin1Char('[') + QString::fromUtf8(kShipinhaoLogTag) + QStringLiteral("] ") + text;
}

QString sphLookupCreatePage()
{
    return shipinhaoSiteOrigin() + QStringLiteral("/platform/post/create");
}

// The configured value wins when it is not blank. A configuration that is not loaded yet is no
// error here: the built-in number is used, so the activity search does not depend on the settings
// being ready.
QString sphWechatUin()
{
    try {
        const QString configured = AppConfig::instance().value(kShipinhaoWechatUinSetting, QString()).trimmed();
        if (!configured.isEmpty())
            return configured;
    } catch (const ConfigNotLoaded&) {
    }
    return QString::fromLatin1(kShipinhaoWechatUin);
}

// POSTs the operation; the answer object and its text, raising for a transport failure or an
// answer that is no JSON object.
struct SphLookupAnswer {
    Json object;
    QString text;
};

QCoro::Task<SphLookupAnswer> sphLookupPost(QString operation, Json body, platforms::SiteHeaders headers)
{
    // The client lives in this coroutine's frame, so it outlasts the request awaited below.
    const ShipinhaoSiteClient site = shipinhaoClientFor();
    // The operation is the tail of the path: "post/post_search_event" is posted to
    // "/cgi-bin/mmfinderassistant-bin/post/post_search_event".
    auto posting = site.platformPost(QStringLiteral("/cgi-bin/mmfinderassistant-bin/") + operation, jsonBytes(body), std::move(headers),
                                     lookupRequestOptions());
    const platforms::SiteResponse response = co_await std::move(posting);
    // An answer that cannot be parsed becomes a null Json, so it fails the same object check as an
    // array or a number. The raw text is kept beside the object for the debug line.
    SphLookupAnswer answer {lookupAnswerJson(response).value_or(Json()), response.text()};
    // The status only goes into the message; this check looks at the shape of the answer alone.
    if (!answer.object.is_object())
        throw platforms::SiteTransportError(QStringLiteral("%1: the answer is no JSON object (status %2)").arg(operation).arg(response.status));
    co_return answer;
}

// One of the three operations that answer the whole object: the response label and the error
// label name it in the debug line.
QCoro::Task<Json> sphLookupOperation(QString operation, Json body, platforms::SiteHeaders headers, QString responseLabel,
                                     QString errorLabel)
{
    try {
        auto posting = sphLookupPost(operation, std::move(body), std::move(headers));
        SphLookupAnswer answer = co_await std::move(posting);
        logDebug(sphLookupLine(responseLabel + answer.text));
        co_return std::move(answer.object);
    } catch (const std::exception& error) {
        logDebug(sphLookupLine(errorLabel + redactSecrets(exceptionText(error))));
        // An empty object has no "errCode", which loadShipinhaoCollectionItems reads as -1, so a
        // failed request is handled there like a refusal by the site.
        co_return Json::object();
    }
}

// Keeps the headers in the order given and does not merge repeated names.
platforms::SiteHeaders sphLookupHeaders(std::initializer_list<std::pair<const char*, QString>> headers)
{
    platforms::SiteHeaders out;
    for (const auto& [name, value] : headers)
        out.append({QString::fromLatin1(name), value});
    return out;
}

} // namespace

QCoro::Task<Json> fetchShipinhaoCollections(QString cookie, QString finderUsername, int pageNum)
{
    Json body = Json::object();
    body["pageNum"] = pageNum;
    body["pageSize"] = 20;
    // The collections belong to one finder user, so the envelope carries the username; the three
    // searches below pass nullptr in its place.
    appendShipinhaoEnvelope(body, toStd(timestampMillisText()), toStd(finderUsername));
    platforms::SiteHeaders headers = shipinhaoDefaultHeaders();
    headers.append({QStringLiteral("Cookie"), cookie});
    auto running = sphLookupOperation(QStringLiteral("collection/get_collection_list"), std::move(body), std::move(headers),
                                      QStringLiteral("请求合集列表, 响应数据: "), QStringLiteral("获取合集列表异常: "));
    auto result = co_await std::move(running);
    co_return result;
}

QCoro::Task<Json> searchShipinhaoEvents(QString cookie, QString query)
{
    Json body = Json::object();
    body["query"] = toStd(query.trimmed());
    body["lastBuff"] = "";
    // A new id is made for each search, so two searches with the same text still differ in their
    // request.
    body["requestId"] = toStd(newUuidV4());
    appendShipinhaoEnvelope(body, toStd(timestampMillisText()), nullptr);
    auto running = sphLookupOperation(QStringLiteral("post/post_search_event"), std::move(body),
                                      sphLookupHeaders({{"Content-Type", QStringLiteral("application/json")},
                                                        {"X-WECHAT-UIN", sphWechatUin()},
                                                        {"Cookie", cookie},
                                                        {"Referer", sphLookupCreatePage()},
                                                        {"User-Agent", desktop::browserFingerprint().userAgent}}),
                                      QStringLiteral("请求活动信息, 响应数据: "), QStringLiteral("获取活动信息异常: "));
    auto result = co_await std::move(running);
    co_return result;
}

QCoro::Task<Json> searchShipinhaoLocations(QString cookie, QString query)
{
    Json body = Json::object();
    // The text goes out untrimmed, unlike in the activity search: " cafe " keeps both spaces here.
    body["query"] = toStd(query);
    body["cookies"] = "";
    body["longitude"] = kShipinhaoSearchLongitude;
    body["latitude"] = kShipinhaoSearchLatitude;
    appendShipinhaoEnvelope(body, toStd(timestampMillisText()), nullptr);
    auto running = sphLookupOperation(QStringLiteral("helper/helper_search_location"), std::move(body),
                                      sphLookupHeaders({{"Content-Type", QStringLiteral("application/json")},
                                                        {"Referer", sphLookupCreatePage()},
                                                        {"Cookie", cookie},
                                                        {"User-Agent", desktop::browserFingerprint().userAgent}}),
                                      QStringLiteral("请求地理位置列表, 响应数据: "), QStringLiteral("获取地理位置列表异常: "));
    auto result = co_await std::move(running);
    co_return result;
}

QCoro::Task<Json> searchShipinhaoUsers(QString cookie, QString keyword)
{
    Json body = Json::object();
    body["pageSize"] = 10;
    body["currentPage"] = 1;
    body["offset"] = 0;
    body["query"] = toStd(keyword);
    appendShipinhaoEnvelope(body, toStd(timestampMillisText()), nullptr);
    // This empty list stands until a good answer replaces it, so after a failure the loop below
    // simply finds nothing.
    Json data = Json {{"list", Json::array()}};
    try {
        auto posting = sphLookupPost(QStringLiteral("helper/helper_search_finder_account"), std::move(body),
                                     sphLookupHeaders({{"Content-Type", QStringLiteral("application/json")},
                                                       {"Referer", sphLookupCreatePage()},
                                                       {"Cookie", cookie},
                                                       {"User-Agent", desktop::browserFingerprint().userAgent}}));
        const SphLookupAnswer answer = co_await std::move(posting);
        const Json& list = jsonMember(jsonMember(answer.object, "data"), "list");
        // The accounts found are other people's: the line names how many, not who.
        logDebug(sphLookupLine(QStringLiteral("请求用户列表信息, 响应条目数: ") + QString::number(list.is_array() ? list.size() : 0)));
        // A missing "errCode" counts as -1 and so as a refusal. The object check must come before
        // the subscript, because reading an absent key of a const Json is not allowed.
        if (jsonInt(answer.object, "errCode", -1) == 0 && jsonMember(answer.object, "data").is_object())
            data = answer.object["data"];
    } catch (const std::exception& error) {
        logDebug(sphLookupLine(QStringLiteral("获取用户列表信息异常: ") + redactSecrets(exceptionText(error))));
    }
    Json suggestions = Json::array();
    for (const Json& entry : jsonMember(data, "list")) {
        // Entries without a usable name are dropped: of {"username": "a"}, {"nickname": "b"} and
        // {"username": null} only the first is returned.
        if (entry.is_object() && entry.contains("username") && !entry["username"].is_null())
            suggestions.push_back(entry);
    }
    co_return suggestions;
}

QCoro::Task<publish::DropdownItems> loadShipinhaoCollectionItems(QString cookie, int pageNum)
{
    auto authorising = fetchShipinhaoAuthData(cookie, QString::fromUtf8(kShipinhaoLogTag));
    const ShipinhaoOutcome auth = co_await std::move(authorising);
    const QString finder = jsonString(jsonMember(auth.value, "finderUser"), "finderUsername");
    publish::DropdownItems items;
    // Without a finder username there is no account to list collections for, so the second request
    // is not sent.
    if (!auth.ok || finder.isEmpty())
        co_return items;
    auto fetching = fetchShipinhaoCollections(cookie, finder, pageNum);
    const Json answer = co_await std::move(fetching);
    if (jsonInt(answer, "errCode", -1) != 0)
        co_return items;
    // Reading "id" or "label" as a string raises when the entry holds another type. The error is
    // caught here to keep the promise that lookups do not raise.
    try {
        for (const Json& entry : shipinhaoCollectionEntries(jsonMember(answer, "data")))
            items.push_back({toQString(entry["id"].get<std::string>()), toQString(entry["label"].get<std::string>()), entry["data"]});
    } catch (const std::exception& error) {
        logDebug(sphLookupLine(QStringLiteral("获取合集列表异常: ") + exceptionText(error)));
        // Items added before the bad entry are dropped too, so the selector gets a whole page or
        // nothing: if the third of five entries fails, the result is empty, not two items.
        items.clear();
    }
    co_return items;
}

} // namespace ltt::publishers
