/*
 * Checks and reshapes the collection and point-of-interest records that a Douyin post stores as
 * JSON. A collection is held to a strict form: one missing or wrongly typed field rejects the
 * whole record. A point of interest is treated leniently: known keys are copied as they are and
 * absent ones are skipped. The reader of the stored post puts the collection through the strict
 * check but asks of the location only a text id and a text name.
 */
#include "publish/settings/douyin_panel_state.h"

#include "publish/settings/stored_json_object.h"

#include <nlohmann/json.hpp>

namespace ltt::publish {

namespace {

bool douyinHasText(const Json& object, const char* key)
{
    // The contains test has to come first: operator[] on a const Json does not insert a missing
    // key, and reading one that way is undefined behaviour. contains also answers false for a
    // value that is no object.
    return object.contains(key) && object[key].is_string();
}

bool douyinHasInteger(const Json& object, const char* key)
{
    return object.contains(key) && object[key].is_number_integer();
}

} // namespace

std::optional<Json> douyinMixJson(const Json& mix)
{
    if (!mix.is_object() || !mix.contains("cover_url") || !mix["cover_url"].is_object() || !mix.contains("statis")
        || !mix["statis"].is_object())
        return std::nullopt;
    const Json& cover = mix["cover_url"];
    if (!cover.contains("url_list") || !cover["url_list"].is_array())
        return std::nullopt;
    // An empty list passes; a single entry that is not text rejects the collection.
    for (const Json& url : cover["url_list"]) {
        if (!url.is_string())
            return std::nullopt;
    }
    if (!douyinHasInteger(mix, "create_time") || !douyinHasText(mix, "desc") || !douyinHasText(mix, "mix_id") || !douyinHasText(mix, "mix_name")
        || !douyinHasInteger(mix, "type"))
        return std::nullopt;
    const Json& stats = mix["statis"];
    Json statis = Json::object();
    // Only these four counters are carried over, so other keys under "statis" are dropped.
    for (const char* key : {"collect_vv", "current_episode", "play_vv", "updated_to_episode"}) {
        if (!douyinHasInteger(stats, key))
            return std::nullopt;
        statis[key] = stats[key];
    }
    return Json {{"cover_url", Json {{"url_list", cover["url_list"]}}},
                 {"create_time", mix["create_time"]},
                 {"desc", mix["desc"]},
                 {"mix_id", mix["mix_id"]},
                 {"mix_name", mix["mix_name"]},
                 {"statis", statis},
                 {"type", mix["type"]}};
}

Json douyinPoiJson(const Json& poi)
{
    Json out = Json::object();
    if (!poi.is_object())
        return out;
    for (const char* key : {"business_area_name", "poi_name", "poi_id", "poi_latitude", "poi_longitude", "view_count"}) {
        if (poi.contains(key))
            out[key] = poi[key];
    }
    if (poi.contains("address_info")) {
        const Json& address = poi["address_info"];
        if (address.is_object()) {
            Json ordered = Json::object();
            for (const char* key : {"addr_with_extra_info", "province", "city", "address", "simple_addr", "city_code", "district"}) {
                if (address.contains(key))
                    ordered[key] = address[key];
            }
            out["address_info"] = ordered;
        } else {
            // A value that is no object, null included, is kept unchanged.
            out["address_info"] = address;
        }
    }
    return out;
}

DouyinInitialEntries readDouyinInitialEntries(const ViewDouyinEntity& post)
{
    DouyinInitialEntries entries;
    if (const auto stored = storedJsonObject(post.collection)) {
        if (const auto mix = douyinMixJson(*stored)) {
            // The entry carries the rebuilt record, so keys that douyinMixJson does not copy are
            // left out.
            entries.collection.push_back({QString::fromStdString((*mix)["mix_id"].get<std::string>()),
                                          QString::fromStdString((*mix)["mix_name"].get<std::string>()), *mix});
        }
    }
    if (const auto stored = storedJsonObject(post.location)) {
        // The location goes on as stored, extra keys included, without passing through
        // douyinPoiJson.
        if (douyinHasText(*stored, "poi_id") && douyinHasText(*stored, "poi_name")) {
            entries.location.push_back({QString::fromStdString((*stored)["poi_id"].get<std::string>()),
                                        QString::fromStdString((*stored)["poi_name"].get<std::string>()), *stored});
        }
    }
    return entries;
}

} // namespace ltt::publish
