#include "creation/input/creation_config_field.h"

#include "models/value_record.h"

namespace ltt::creation {

namespace {

const Json* presentMember(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> requiredText(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return toQString(value->get<std::string>());
}

// The JSON held as text under `key`; none for an absent or empty text.
Result<std::optional<Json>> embeddedJson(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    if (!value)
        return std::optional<Json> {};
    if (!value->is_string())
        return ApiError(ErrorCode::Internal, QStringLiteral("\"%1\" is not a text").arg(QString::fromLatin1(key.data(), qsizetype(key.size()))));
    const std::string text = value->get<std::string>();
    if (text.empty())
        return std::optional<Json> {};
    std::optional<Json> decoded = parseJson(QByteArray::fromStdString(text));
    if (!decoded)
        return ApiError(ErrorCode::Internal, QStringLiteral("\"%1\" holds no JSON").arg(QString::fromLatin1(key.data(), qsizetype(key.size()))));
    return decoded;
}

std::optional<double> optionalNumber(const Json& object, std::string_view key)
{
    const Json* value = presentMember(object, key);
    return value && value->is_number() ? std::optional<double>(value->get<double>()) : std::nullopt;
}

} // namespace

Result<CreationConfigField> CreationConfigField::fromJson(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("a config field is not an object"));
    CreationConfigField field;
    const std::optional<QString> title = requiredText(json, "title");
    const std::optional<QString> key = requiredText(json, "key");
    const std::optional<QString> type = requiredText(json, "type");
    if (!title || !key || !type)
        return ApiError(ErrorCode::Internal, QStringLiteral("a config field lacks its title, key or type"));
    field.title = *title;
    field.key = *key;
    field.type = *type;
    if (const Json* id = presentMember(json, "id"))
        field.id = valueText(*id);

    const Result<std::optional<Json>> options = embeddedJson(json, "options");
    if (!options.ok())
        return options.error();
    if (const std::optional<Json>& list = options.value()) {
        if (!list->is_array())
            return ApiError(ErrorCode::Internal, QStringLiteral("\"options\" is not a list"));
        QStringList texts;
        for (const Json& item : *list)
            texts.push_back(valueText(item));
        field.options = texts;
    }
    const Result<std::optional<Json>> multi = embeddedJson(json, "multi_options");
    if (!multi.ok())
        return multi.error();
    if (const std::optional<Json>& categories = multi.value()) {
        if (!categories->is_object())
            return ApiError(ErrorCode::Internal, QStringLiteral("\"multi_options\" is not an object"));
        field.multiOptions = *categories;
    }

    if (const Json* value = presentMember(json, "default_value")) {
        const QString text = valueText(*value);
        if (!text.isEmpty())
            field.defaultValue = text;
    }
    field.min = optionalNumber(json, "min");
    field.max = optionalNumber(json, "max");
    if (const Json* divisions = presentMember(json, "divisions"); divisions && divisions->is_number())
        field.divisions = divisions->get<qint64>();
    return field;
}

QStringList CreationConfigField::categories() const
{
    QStringList names;
    if (multiOptions)
        for (auto it = multiOptions->begin(); it != multiOptions->end(); ++it)
            names.push_back(toQString(it.key()));
    return names;
}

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

Json withOption(const Json& map, const QString& key, Json value)
{
    Json copy = map.is_object() ? map : Json::object();
    copy[toStd(key)] = std::move(value);
    return copy;
}

const CreationConfigField* findConfigField(const CreationConfigFields& fields, const QString& key)
{
    for (const CreationConfigField& field : fields)
        if (field.key == key)
            return &field;
    return nullptr;
}

} // namespace ltt::creation
