/*
 * Asks the Kuaishou creator site for the option lists and suggestions of the settings panels and
 * turns the answers into dropdown items, a tree or plain JSON. The POST lookups share one path:
 * ksLookupPost sends, ksLookupAnswer checks status and shape, readAnswerRecord checks the fields,
 * and entries are converted when "result" is 1. The location search also depends on a city record
 * shared by the whole process, which it fills on first need. Apart from the domain tree, failures
 * reach the caller as exceptions.
 */
#include "publishers/kuaishou_lookups.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/answer_record.h"
#include "platforms/site_client.h"
#include "publishers/kuaishou_site.h"
#include "publishers/site_lookups.h"

#include <functional>

namespace ltt::publishers {

namespace {

using platforms::SiteHeaders;
using platforms::SiteResponse;

// Ends in the api_ph key without a value, because searchKuaishouLocations appends the token
// directly to it.
constexpr const char* kKsPoiQuery = "?kpn=kuaishou_cp&subBiz=CP%2FCREATOR_PLATFORM&kpf=PC_WEB&kuaishou.web.cp.api_ph=";

// One process-wide record, made on the first call and handed out by reference, so the fetch and
// the reset write the same object the readers see.
Json& ksCityCache()
{
    static Json city = Json {{"result", -1}};
    return city;
}

// Judges the stored answer by its data alone: {"result": 1, "data": {}} counts as no city, just
// like the initial record.
bool ksCityHasData()
{
    const Json& data = jsonMember(ksCityCache(), "data");
    return data.is_object() && !data.empty();
}

SiteHeaders ksLookupHeaders(const QString& cookie, const QString& contentType = {})
{
    SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                         {QStringLiteral("Referer"), kuaishouSiteOrigin() + QStringLiteral("/article/publish/video")}};
    if (!contentType.isEmpty())
        headers.append({QStringLiteral("Content-Type"), contentType});
    return headers;
}

Json ksTokenBody(const QString& cookie)
{
    return Json {{"kuaishou.web.cp.api_ph", toStd(kuaishouApiPh(cookie))}};
}

// The parameters are taken by value so that the coroutine frame owns them while it is suspended;
// references to a caller's temporaries could dangle.
QCoro::Task<SiteResponse> ksLookupPost(QString path, Json body, SiteHeaders headers)
{
    const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
    auto posting = site.platformPost(std::move(path), jsonBytes(body), std::move(headers), lookupRequestOptions());
    auto response = co_await std::move(posting);
    co_return response;
}

// The answer after status 200 as a JSON object; `failure` otherwise.
Json ksLookupAnswer(const SiteResponse& response, const char* failure)
{
    // The status is judged before parsing, so an error page that is no JSON is still reported with
    // its status and text.
    if (response.status != 200)
        throw platforms::SiteHttpError(QString::fromLatin1(failure), response.status, response.text());
    std::optional<Json> answer = lookupAnswerJson(response);
    // JSON such as a bare list or number is refused too, since the callers look members up by
    // name.
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QString::fromLatin1(failure) + QStringLiteral(": the answer is no JSON object"));
    return std::move(*answer);
}

// The entries of `listKey` made into items when the site's "result" is 1; none otherwise.
publish::DropdownItems ksResultItems(const Json& answer, const char* listKey,
                                     const std::function<publish::DropdownItemModel(const Json&)>& toItem)
{
    publish::DropdownItems items;
    if (jsonInt(answer, "result") != 1)
        return items;
    // A null list gives no turns, so the items stay empty. An exception from toItem ends the
    // conversion, and no partial list is returned.
    for (const Json& entry : jsonMember(answer, listKey))
        items.push_back(toItem(entry));
    return items;
}

// The cache is written last, after the status, shape and record checks, so a failed request or
// unreadable answer leaves the earlier record in place. "result" is not tested here; ksCityHasData
// judges what was stored.
QCoro::Task<> ksFetchCurrentCity(QString cookie)
{
    auto posting = ksLookupPost(QStringLiteral("/rest/cp/works/v2/common/pc/ip2poi"), ksTokenBody(cookie),
                                ksLookupHeaders(cookie, QStringLiteral("application/json")));
    const SiteResponse response = co_await std::move(posting);
    logDebug(QStringLiteral("Current city: ") + response.text());
    Json answer = ksLookupAnswer(response, "Failed to load current city");
    platforms::readAnswerRecord(answer, "result:r message:s? data:{}?", "KuaishouIpLocationResponse");
    ksCityCache() = std::move(answer);
}

// A null entry becomes empty text, so a city without coordinates makes the nearby search send ","
// as its location.
QString ksCityValue(std::string_view key)
{
    const Json& value = jsonMember(jsonMember(ksCityCache(), "data"), key);
    return value.is_null() ? QString() : platforms::valueTextForm(value);
}

} // namespace

// Returns a copy, which a later fetch or reset does not change.
Json kuaishouCurrentCity()
{
    return ksCityCache();
}

void resetKuaishouCurrentCity()
{
    // Without "data" the record counts as empty again, so the next location search asks for the
    // city anew.
    ksCityCache() = Json {{"result", -1}};
}

QCoro::Task<publish::SelectOptions> fetchKuaishouDomains(QString cookie)
{
    publish::SelectOptions tree;
    try {
        const platforms::PlatformSiteClient site(kuaishouSiteOrigin());
        auto getting = site.platformGet(QStringLiteral("/rest/cp/works/v2/video/pc/upload/domain/list"), ksLookupHeaders(cookie),
                                        lookupRequestOptions());
        const SiteResponse response = co_await std::move(getting);
        const Json answer = ksLookupAnswer(response, "Failed to load category data");
        platforms::readAnswerRecord(answer, "result:r data:l? message:s? currentTime:r? hostName:s?", "KuaishouDomainListResponse");
        if (jsonInt(answer, "result") != 1)
            co_return tree;
        for (const Json& domain : jsonMember(answer, "data")) {
            // The record check comes before get, which throws a less telling error on a value that
            // is not text.
            platforms::readAnswerRecord(domain, "firstDomain:s secondDomain:l?", "KuaishouDomain");
            const QString first = toQString(domain["firstDomain"].get<std::string>());
            publish::SelectOptions children;
            for (const Json& second : jsonMember(domain, "secondDomain")) {
                // The record check covers the list but not its entries, so their kind is tested
                // here. One entry that is no text discards the whole tree through the catch below.
                if (!second.is_string())
                    throw platforms::SiteTransportError(QStringLiteral("KuaishouDomain: a second domain that is no text"));
                children.push_back({second, toQString(second.get<std::string>()), std::nullopt});
            }
            tree.push_back({Json(toStd(first)), first, std::move(children)});
        }
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("快手domain Search Exception ") + redactSecrets(exceptionText(error)));
        // Drops the domains added before the failure, so the caller gets a whole tree or an empty
        // one: an unreadable third domain also discards the first two.
        tree.clear();
    }
    co_return tree;
}

QCoro::Task<publish::DropdownItems> fetchKuaishouCollections(QString cookie)
{
    auto posting = ksLookupPost(QStringLiteral("/rest/cp/works/v2/collection/brief/list"), ksTokenBody(cookie),
                                ksLookupHeaders(cookie, QStringLiteral("application/json")));
    const SiteResponse response = co_await std::move(posting);
    // ksLookupAnswer would raise for the same status, but only after the debug line; testing here
    // keeps a failed answer's body out of that line.
    if (response.status != 200)
        throw platforms::SiteHttpError(QStringLiteral("Failed to load collection data"), response.status, response.text());
    logDebug(QStringLiteral("【请求快手合集数据】: ") + response.text());
    co_return ksResultItems(ksLookupAnswer(response, "Failed to load collection data"), "data", [](const Json& collection) {
        platforms::readAnswerRecord(collection, "collectionId:a photoSize:r title:s", "KuaishouCollection");
        const QString title = toQString(collection["title"].get<std::string>());
        // The item's data keeps the site's own JSON kinds, while value and label are text. A title
        // "Trips" with a photoSize of 3 is labelled "Trips (3个视频)".
        const Json data {{"collectionId", collection["collectionId"]}, {"photoSize", collection["photoSize"]}, {"title", collection["title"]}};
        return publish::DropdownItemModel {platforms::valueTextForm(collection["collectionId"]),
                                           title + QStringLiteral(" (") + platforms::valueTextForm(collection["photoSize"])
                                               + QStringLiteral("个视频)"),
                                           data};
    });
}

QCoro::Task<publish::DropdownItems> searchKuaishouLocations(QString cookie, QString keyword)
{
    // The city must be known before the body is built, since both branches read it. A failed city
    // request raises and ends the search; an answer without data lets it go on with empty city
    // texts.
    if (!ksCityHasData()) {
        auto locating = ksFetchCurrentCity(cookie);
        co_await std::move(locating);
    }
    const QString token = kuaishouApiPh(cookie);
    Json body = Json::object();
    QString path;
    if (keyword.isEmpty()) {
        path = QStringLiteral("/rest/zt/location/wi/poi/nearby");
        // Latitude comes first: the texts "30.5" and "120.1" give "30.5,120.1".
        body["location"] = toStd(ksCityValue("latitude") + QLatin1Char(',') + ksCityValue("longitude"));
        body["count"] = 20;
    } else {
        path = QStringLiteral("/rest/zt/location/wi/poi/search");
        body["cityName"] = toStd(ksCityValue("city"));
        body["count"] = 20;
        body["keyword"] = toStd(keyword);
        body["pcursor"] = "";
    }
    body["kuaishou.web.cp.api_ph"] = toStd(token);
    // The token travels twice, at the end of the query and in the body.
    auto posting = ksLookupPost(path + QString::fromLatin1(kKsPoiQuery) + token, std::move(body),
                                ksLookupHeaders(cookie, QStringLiteral("application/json")));
    const SiteResponse response = co_await std::move(posting);
    logDebug(QStringLiteral("Location: ") + response.text());
    co_return ksResultItems(ksLookupAnswer(response, "Failed to load location"), "locations", [](const Json& location) {
        platforms::readAnswerRecord(location, "id:a title:s", "KuaishouLocation");
        // The whole entry becomes the item's data, not just the two checked fields.
        return publish::DropdownItemModel {platforms::valueTextForm(location["id"]), toQString(location["title"].get<std::string>()), location};
    });
}

QCoro::Task<Json> fetchKuaishouFriends(QString cookie)
{
    Json body {{"atType", 4}, {"pageCount", 1}, {"pageSize", 20}};
    body["kuaishou.web.cp.api_ph"] = toStd(kuaishouApiPh(cookie));
    auto posting = ksLookupPost(QStringLiteral("/rest/cp/works/v2/video/pc/at/list"), std::move(body),
                                ksLookupHeaders(cookie, QStringLiteral("application/json")));
    const SiteResponse response = co_await std::move(posting);
    const Json answer = ksLookupAnswer(response, "Failed to load friend list");
    platforms::readAnswerRecord(answer, "data:{list:l?}? result:r currentTime:r message:s", "KuaishouAtListResponse");
    // A reference into `answer`, which therefore has to stay alive until the loop below is done.
    const Json& list = jsonMember(jsonMember(answer, "data"), "list");
    // The friends are other people: the line says how many, not who.
    logDebug(QStringLiteral("Friend list: %1 entries").arg(list.is_array() ? list.size() : 0));
    Json suggestions = Json::array();
    if (jsonInt(answer, "result") != 1)
        co_return suggestions;
    for (const Json& user : list) {
        // operator[] on a const object needs the key to exist, so the record check has to come
        // before the four reads.
        platforms::readAnswerRecord(user, "userName:s userId:r fansCount:r headUrl:s", "KuaishouAtUser");
        suggestions.push_back(
            Json {{"userName", user["userName"]}, {"userId", user["userId"]}, {"fansCount", user["fansCount"]}, {"headUrl", user["headUrl"]}});
    }
    co_return suggestions;
}

QCoro::Task<Json> searchKuaishouTopics(QString cookie, QString keyword)
{
    Json body {{"count", 15}, {"keyword", toStd(keyword)}, {"page", "0"}};
    body["kuaishou.web.cp.api_ph"] = toStd(kuaishouApiPh(cookie));
    SiteHeaders headers = ksLookupHeaders(cookie, QStringLiteral("application/json;charset=UTF-8"));
    headers.append({QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent});
    auto posting = ksLookupPost(QStringLiteral("/rest/cp/works/v2/video/pc/tag/search"), std::move(body), std::move(headers));
    const SiteResponse response = co_await std::move(posting);
    logDebug(QStringLiteral("Topic: ") + response.text());
    const Json answer = ksLookupAnswer(response, "Failed to load topic data");
    platforms::readAnswerRecord(answer, "result:r currentTime:r? message:s? hostName:s? data:{result:r ussid:s pcursor:s tags:l}?",
                                "KuaishouTagSearchResponse");
    Json suggestions = Json::array();
    // "data" may be missing from an accepted answer, so it is tested before the loop indexes into
    // it.
    if (jsonInt(answer, "result") != 1 || !jsonMember(answer, "data").is_object())
        co_return suggestions;
    for (const Json& entry : answer["data"]["tags"]) {
        platforms::readAnswerRecord(entry, "tag:{id:r name:s data:s? status:r?} viewCount:r", "KuaishouTag");
        Json suggestion = Json::object();
        // "data" and "status" are optional in a tag. Copying only present keys leaves them out
        // instead of sending null: a tag with just an id and a name gives "id", "name" and
        // "viewCount".
        for (const char* key : {"id", "name", "data", "status"}) {
            if (entry["tag"].contains(key))
                suggestion[key] = entry["tag"][key];
        }
        suggestion["viewCount"] = toStd(platforms::valueTextForm(entry["viewCount"]));
        suggestions.push_back(std::move(suggestion));
    }
    co_return suggestions;
}

} // namespace ltt::publishers
