/*
 * Reads stored JSON and search answers into picker entries made of an id, a label and the
 * untouched source record. Both paths share the text helpers, which treat a value of another JSON
 * type like a missing one. The two answer readers first pass through shipinhaoAcceptedList(), then
 * differ in strictness: one unreadable event fails its answer, while an incomplete place is only
 * left out.
 */
#include "publish/settings/shipinhao_panel_state.h"

#include "publish/settings/stored_json_object.h"

#include <nlohmann/json.hpp>

namespace ltt::publish {

namespace {

QString shipinhaoText(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && object[key].is_string()
        ? QString::fromStdString(object[key].get<std::string>())
        : QString();
}

// Tells an absent text from an empty one, which shipinhaoText() cannot: an id of "" passes here, a
// numeric id does not.
bool shipinhaoHasText(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && object[key].is_string();
}

// The answer's payload list when the site said yes ("errCode" 0).
std::optional<Json> shipinhaoAcceptedList(const Json& answer, const char* key)
{
    // The code must be the number 0; a missing code or the string "0" counts as a refusal.
    if (!answer.is_object() || !answer.contains("errCode") || answer["errCode"] != 0)
        return std::nullopt;
    if (!answer.contains("data") || !answer["data"].is_object())
        return Json::array();
    const Json& data = answer["data"];
    if (!data.contains(key) || !data[key].is_array())
        return Json::array();
    return data[key];
}

} // namespace

QString shipinhaoEventLabel(const Json& event)
{
    // The separator stays even when a part is absent: an event with only the name "Run" reads " ·
    // Run".
    return shipinhaoText(event, "eventCreatorNickname") + QStringLiteral(" · ") + shipinhaoText(event, "eventName");
}

ShipinhaoSelections restoreShipinhaoSelections(const ViewShipinhaoEntity& post)
{
    ShipinhaoSelections selections;
    if (const auto stored = storedJsonObject(post.collection); stored && shipinhaoHasText(*stored, "id"))
        selections.collection.push_back({shipinhaoText(*stored, "id"), shipinhaoText(*stored, "name"), *stored});
    if (const auto stored = storedJsonObject(post.location); stored && shipinhaoHasText(*stored, "uid"))
        selections.location.push_back({shipinhaoText(*stored, "uid"), shipinhaoText(*stored, "name"), *stored});
    if (const auto stored = storedJsonObject(post.event); stored && shipinhaoHasText(*stored, "eventTopicId"))
        selections.event.push_back({shipinhaoText(*stored, "eventTopicId"), shipinhaoEventLabel(*stored), *stored});
    return selections;
}

std::optional<DropdownItems> shipinhaoEventItems(const Json& answer)
{
    const auto list = shipinhaoAcceptedList(answer, "eventList");
    // A refusal becomes an empty list and not none, because none makes the panel's searchItems()
    // throw.
    if (!list)
        return DropdownItems {};
    DropdownItems items;
    for (const Json& event : *list) {
        // Also discards the events gathered before this one.
        if (!shipinhaoHasText(event, "eventTopicId"))
            return std::nullopt;
        items.push_back({shipinhaoText(event, "eventTopicId"), shipinhaoEventLabel(event), event});
    }
    return items;
}

std::optional<DropdownItems> shipinhaoLocationItems(const Json& answer)
{
    const auto list = shipinhaoAcceptedList(answer, "list");
    if (!list)
        return DropdownItems {};
    DropdownItems items;
    for (const Json& place : *list) {
        const QString uid = shipinhaoText(place, "uid");
        const QString name = shipinhaoText(place, "name");
        // Of three places whose second has no name, the first and third are returned, in that
        // order.
        if (uid.isEmpty() || name.isEmpty())
            continue;
        items.push_back({uid, name, place});
    }
    return items;
}

} // namespace ltt::publish
