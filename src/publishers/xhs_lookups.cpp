#include "publishers/xhs_lookups.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "publishers/site_lookups.h"

namespace ltt::publishers {

namespace {

// The value of `key` in the entry, else in its "user_base_dto", else `fallback`.
Json xhsLookupValue(const Json& entry, const char* key, Json fallback)
{
    if (const Json& own = jsonMember(entry, key); !own.is_null())
        return own;
    if (const Json& base = jsonMember(jsonMember(entry, "user_base_dto"), key); !base.is_null())
        return base;
    return fallback;
}

bool xhsLookupHasText(const Json& entry, const char* key)
{
    const Json& value = jsonMember(entry, key);
    return !value.is_null() && !(value.is_string() && value.get_ref<const std::string&>().empty());
}

// The list at data.<listKey> of a 200 answer; none for any other status.
QCoro::Task<std::optional<Json>> xhsLookupPost(const XhsSiteClient& apiClient, QString path, Json body, QString cookie,
                                               const char* listKey)
{
    platforms::SiteHeaders headers = xhsDefaultHeaders();
    headers.append({QStringLiteral("Cookie"), cookie});
    auto posting = apiClient.platformPost(std::move(path), jsonBytes(body), std::move(headers), lookupRequestOptions());
    const platforms::SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        co_return std::nullopt;
    const std::optional<Json> answer = lookupAnswerJson(response);
    if (!answer || !answer->is_object())
        throw platforms::SiteTransportError(QStringLiteral("%1: the answer is no JSON object").arg(path));
    const Json& list = jsonMember(jsonMember(*answer, "data"), listKey);
    co_return list.is_array() ? list : Json::array();
}

} // namespace

Json xhsUserSuggestion(const Json& entry)
{
    Json base = Json::object();
    const std::pair<const char*, Json> baseDefaults[] = {
        {"red_id", ""},    {"user_id", ""},  {"user_nickname", ""}, {"desc", ""}, {"followed", false}, {"image", ""},
        {"image_size_large", ""}, {"red_official_verified", false}, {"red_official_verify_type", 0}, {"show_red_official_verify_icon", false},
    };
    for (const auto& [key, fallback] : baseDefaults)
        base[key] = xhsLookupValue(entry, key, fallback);
    return Json {{"discovery_total", xhsLookupValue(entry, "discovery_total", 0)},
                 {"fans_total", xhsLookupValue(entry, "fans_total", 0)},
                 {"fstatus", xhsLookupValue(entry, "fstatus", "none")},
                 {"user_base_dto", base},
                 {"name", base["user_nickname"]},
                 {"red_id", base["red_id"]},
                 {"user_id", base["user_id"]}};
}

std::optional<Json> xhsTopicSuggestion(const Json& entry)
{
    if (!xhsLookupHasText(entry, "id") || !xhsLookupHasText(entry, "name") || !xhsLookupHasText(entry, "link"))
        return std::nullopt;
    const Json& views = jsonMember(entry, "view_num");
    const Json viewNum = views.is_null() ? Json(0) : views;
    const Json& format = jsonMember(entry, "view_num_format");
    return Json {{"id", entry["id"]},
                 {"name", entry["name"]},
                 {"link", entry["link"]},
                 {"view_num", viewNum},
                 {"view_num_format", format.is_null() ? Json(toStd(formatCountWithUnit(jsonInt(entry, "view_num")))) : format},
                 {"type", "topic"},
                 {"smart", entry.value("smart", Json(false))},
                 {"recommend_info", entry.value("recommend_info", Json(""))},
                 {"style", entry.value("style", Json(0))},
                 {"track_id", entry.value("track_id", Json(""))},
                 {"track_type", entry.value("track_type", Json(""))}};
}

QCoro::Task<std::optional<Json>> searchXhsUsers(const XhsSiteClient& apiClient, QString cookie, QString keyword)
{
    Json body {{"keyword", toStd(keyword)}, {"search_id", ""}, {"page", {{"page_size", 20}, {"page", 1}}}};
    auto posting = xhsLookupPost(apiClient, QStringLiteral("/web_api/sns/v1/search/user_info"), std::move(body), cookie, "user_info_dtos");
    const std::optional<Json> list = co_await std::move(posting);
    if (!list)
        co_return std::nullopt;
    // The users found are other people: the line says how many, not who.
    logDebug(QStringLiteral("小红书-用户检索文本: ") + keyword + QStringLiteral(", 用户检索结果: %1 条").arg(list->size()));
    Json suggestions = Json::array();
    for (const Json& entry : *list)
        suggestions.push_back(xhsUserSuggestion(entry));
    co_return suggestions;
}

QCoro::Task<std::optional<Json>> searchXhsTopics(const XhsSiteClient& apiClient, QString cookie, QString keyword, QString description)
{
    Json body {{"keyword", toStd(keyword)},
               {"suggest_topic_request", {{"title", toStd(apiClient.draft().name)}, {"desc", toStd(description)}}},
               {"page", {{"page_size", 20}, {"page", 1}}}};
    auto posting = xhsLookupPost(apiClient, QStringLiteral("/web_api/sns/v1/search/topic"), std::move(body), cookie, "topic_info_dtos");
    const std::optional<Json> list = co_await std::move(posting);
    if (!list)
        co_return std::nullopt;
    logDebug(QStringLiteral("小红书-话题检索文本: ") + keyword + QStringLiteral(", 话题检索结果: ") + jsonText(*list));
    Json suggestions = Json::array();
    for (const Json& entry : *list) {
        if (std::optional<Json> suggestion = xhsTopicSuggestion(entry))
            suggestions.push_back(std::move(*suggestion));
    }
    co_return suggestions;
}

namespace {

QString xhsPoiId(const Json& entry)
{
    const QString outer = jsonIdText(entry, "poiOuterId");
    return outer.isEmpty() ? jsonIdText(entry, "poiOid") : outer;
}

} // namespace

std::optional<publish::DropdownItemModel> xhsPoiItem(const Json& entry)
{
    if (!entry.is_object())
        return std::nullopt;
    const QString id = xhsPoiId(entry);
    const QString name = jsonString(entry, "name");
    if (id.isEmpty() || name.isEmpty() || !xhsLookupHasText(entry, "source") || !xhsLookupHasText(entry, "subname"))
        return std::nullopt;
    return publish::DropdownItemModel {id, name, entry};
}

std::optional<publish::DropdownItemModel> xhsStoredPoi(const std::optional<QString>& location)
{
    if (!location)
        return std::nullopt;
    const std::optional<Json> stored = parseJson(*location);
    if (!stored || !stored->is_object() || !jsonMember(*stored, "name").is_string())
        return std::nullopt;
    return publish::DropdownItemModel {xhsPoiId(*stored), jsonString(*stored, "name"), *stored};
}

QCoro::Task<publish::DropdownItems> searchXhsPois(const XhsSiteClient& mainClient, QString cookie, QString keyword)
{
    platforms::SiteHeaders headers {{QStringLiteral("Cookie"), cookie}};
    headers.append(xhsDefaultHeaders());
    auto posting = mainClient.platformPost(QString::fromLatin1(kXhsPoiSearchPath), jsonBytes(Json {{"keyword", toStd(keyword)}}),
                                           std::move(headers), lookupRequestOptions());
    const platforms::SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        co_return publish::DropdownItems {};
    const std::optional<Json> answer = lookupAnswerJson(response);
    const Json& data = answer ? jsonMember(*answer, "data") : nullJson();
    if (!data.is_array())
        throw platforms::SiteTransportError(QStringLiteral("XhsPoiResponse: \"data\" is no list"));
    publish::DropdownItems items;
    for (const Json& entry : data) {
        if (std::optional<publish::DropdownItemModel> item = xhsPoiItem(entry))
            items.push_back(std::move(*item));
    }
    co_return items;
}

} // namespace ltt::publishers
