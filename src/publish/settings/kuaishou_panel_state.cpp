/*
 * Reads the collection, location and domain path that a Kuaishou post stores as JSON text, and
 * works out the updates for a changed domain path. The domain functions keep nothing between
 * calls: each parses the stored text it is given, edits that map and returns the whole map as an
 * update, or none when the edit would change nothing. The caller therefore has to pass the text
 * that is current at the time of the edit.
 */
#include "publish/settings/kuaishou_panel_state.h"

#include "publish/settings/stored_json_object.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace ltt::publish {

namespace {

// The site sends its ids as numbers, sometimes with a fraction part of zero.
std::optional<qint64> kuaishouWholeNumber(const Json& object, const char* key)
{
    if (!object.contains(key) || !object[key].is_number())
        return std::nullopt;
    const double value = object[key].get<double>();
    // Integers are returned directly, since a double cannot hold every whole number above 2^53
    // exactly.
    if (object[key].is_number_integer())
        return object[key].get<qint64>();
    // 12.0 goes on as 12, while 12.5 gives none.
    if (std::trunc(value) != value)
        return std::nullopt;
    return qint64(value);
}

QString kuaishouText(const Json& object, const char* key)
{
    // A missing key, a value of another type and an empty text all come out as "", so a caller
    // that must tell them apart has to test the key itself, as the readers of "title" below do.
    return object.contains(key) && object[key].is_string() ? QString::fromStdString(object[key].get<std::string>()) : QString();
}

Json kuaishouStoredDomain(const std::optional<QString>& domain)
{
    // An absent or unreadable path counts as an empty map, so a first choice can be written onto
    // it.
    return storedJsonObject(domain).value_or(Json::object());
}

Json kuaishouDomainUpdate(const Json& map)
{
    // The map is sent as text inside the update and not as a nested object, the same form
    // kuaishouStoredDomain() parses.
    return Json {{"domain", map.dump()}};
}

} // namespace

KuaishouInitialEntries readKuaishouInitialEntries(const ViewKuaishouEntity& post)
{
    KuaishouInitialEntries entries;
    if (const auto stored = storedJsonObject(post.collection)) {
        const auto id = kuaishouWholeNumber(*stored, "collectionId");
        const auto size = kuaishouWholeNumber(*stored, "photoSize");
        if (id && size && stored->contains("title") && (*stored)["title"].is_string()) {
            const QString title = kuaishouText(*stored, "title");
            // The data is rebuilt from the three checked values, so an id stored as 12.0 is
            // carried as 12 and other keys are dropped.
            entries.collection.push_back(
                {QString::number(*id), title, Json {{"collectionId", *id}, {"photoSize", *size}, {"title", title.toStdString()}}});
        }
    }
    if (const auto stored = storedJsonObject(post.location)) {
        // A missing id becomes null, which matches neither branch below; the id then stays empty
        // and no entry is made.
        const Json& idValue = stored->contains("id") ? (*stored)["id"] : Json();
        QString id;
        if (idValue.is_number_integer())
            id = QString::number(idValue.get<qint64>());
        else if (idValue.is_string())
            id = QString::fromStdString(idValue.get<std::string>());
        if (!id.isEmpty() && stored->contains("title") && (*stored)["title"].is_string())
            entries.location.push_back({id, kuaishouText(*stored, "title"), *stored});
    }
    return entries;
}

SelectChoices kuaishouDomainSelection(const std::optional<QString>& domain)
{
    SelectChoices choices;
    const Json map = kuaishouStoredDomain(domain);
    const QString first = kuaishouText(map, "firstDomain");
    const QString second = kuaishouText(map, "secondDomain");
    if (!first.isEmpty())
        choices[0] = SelectOption {Json(first.toStdString()), first, std::nullopt};
    // A second level stored as null reads as empty text and so leaves this level without a choice.
    if (!second.isEmpty())
        choices[1] = SelectOption {Json(second.toStdString()), second, std::nullopt};
    return choices;
}

std::optional<Json> kuaishouDomainChoice(const std::optional<QString>& domain, const QString& value, int level)
{
    Json map = kuaishouStoredDomain(domain);
    const Json chosen = value.toStdString();
    if (level != 0) {
        if (map.contains("secondDomain") && map["secondDomain"] == chosen)
            return std::nullopt;
        map["secondDomain"] = chosen;
    } else {
        // Choosing the same first level again ends here and so keeps the second level.
        if (map.contains("firstDomain") && map["firstDomain"] == chosen)
            return std::nullopt;
        map["firstDomain"] = chosen;
        // The old second level belonged to the old first one. With A and B stored, choosing C at
        // level 0 sends C and null.
        map["secondDomain"] = nullptr;
    }
    return kuaishouDomainUpdate(map);
}

std::optional<Json> kuaishouDomainReset(const std::optional<QString>& domain, int level)
{
    Json map = kuaishouStoredDomain(domain);
    if (level != 0) {
        // The test is for the key and not its value: a second level stored as null still counts as
        // something to clear, and the update then removes the key.
        if (!map.contains("secondDomain"))
            return std::nullopt;
    } else {
        if (!map.contains("firstDomain") && !map.contains("secondDomain"))
            return std::nullopt;
        map.erase("firstDomain");
    }
    // Clearing either level removes the second; erasing a key that is not there does nothing.
    map.erase("secondDomain");
    return kuaishouDomainUpdate(map);
}

} // namespace ltt::publish
