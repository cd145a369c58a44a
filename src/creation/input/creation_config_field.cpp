/*
 * Turns the option fields of the creation card from JSON into records and offers the lookups that
 * work on them. Parsing goes through the record table, which takes its error wording from
 * ConfigFieldRules, and a list of fields fails at its first unreadable entry.
 */
#include "creation/input/creation_config_field.h"

#include "models/record_io.h"

namespace ltt::creation {

namespace {

std::string quotedConfigKey(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

} // namespace

// Only the three texts are read with no way to be null; the optional values say what they lack.
std::string ConfigFieldRules::failure(std::string_view key, record::Expect expected, bool orNull)
{
    switch (expected) {
    case record::Expect::Text:
        return orNull ? quotedConfigKey(key) + " is not a text" : "a config field lacks its title, key or type";
    case record::Expect::JsonText: return quotedConfigKey(key) + " holds no JSON";
    case record::Expect::TextList: return quotedConfigKey(key) + " is not a list";
    default: return quotedConfigKey(key) + " is not an object";
    }
}

std::string ConfigFieldRules::notAnObject(std::string_view)
{
    return "a config field is not an object";
}

Result<CreationConfigField> CreationConfigField::fromJson(const Json& json)
{
    return record::read<CreationConfigField>(json);
}

QStringList CreationConfigField::categories() const
{
    QStringList names;
    if (multiOptions)
        for (auto it = multiOptions->begin(); it != multiOptions->end(); ++it)
            names.push_back(toQString(it.key()));
    return names;
}

// A field without categories, an unknown category and a category whose value is no array all give
// an empty list, so check for that before taking the first item.
std::vector<Json> CreationConfigField::categoryItems(const QString& category) const
{
    std::vector<Json> items;
    if (!multiOptions)
        return items;
    const auto it = multiOptions->find(toStd(category));
    if (it == multiOptions->end())
        return items;
    if (it->is_array())
        items.assign(it->begin(), it->end());
    return items;
}

Result<CreationConfigFields> creationConfigFieldsFromJson(const Json& json)
{
    return recordsFromJsonList<CreationConfigField>(json, "config");
}

// A `map` that is no object, such as null, is replaced by an empty one, so the first choice needs
// no prepared map.
Json withOption(const Json& map, const QString& key, Json value)
{
    Json copy = map.is_object() ? map : Json::object();
    copy[toStd(key)] = std::move(value);
    return copy;
}

// The result points into `fields` and is valid only while that vector is neither changed nor
// destroyed. If two fields share a key, the first one is found.
const CreationConfigField* findConfigField(const CreationConfigFields& fields, const QString& key)
{
    for (const CreationConfigField& field : fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

} // namespace ltt::creation
