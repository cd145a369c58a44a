/*
 * Prepares the data behind the creation card: it reads the fields and price rules from an answer,
 * drops saved options whose field is gone and fills the gaps with defaults. Pruning looks only at
 * the key, and the defaults pass over a key that is present, so a saved value that no longer suits
 * its field survives both steps.
 */
#include "creation/input/creation_option_defaults.h"

#include "models/value_record.h"

#include <algorithm>

namespace ltt::creation {

Result<CreationCardConfig> creationCardConfigFromJson(const Json& data)
{
    // Both members are checked before either is parsed, so a missing list is reported under its
    // own name. An empty list passes.
    for (const char* key : {"config", "fee_rate_rules"})
        if (!jsonMember(data, key).is_array())
            return ApiError(ErrorCode::Internal, QStringLiteral("the configuration has no %1 list").arg(QLatin1String(key)));
    Result<CreationConfigFields> fields = creationConfigFieldsFromJson(jsonMember(data, "config"));
    if (!fields.ok())
        return fields.error();
    Result<CreationFeeRules> rules = creationFeeRulesFromJson(jsonMember(data, "fee_rate_rules"));
    if (!rules.ok())
        return rules.error();
    return CreationCardConfig {std::move(fields).value(), std::move(rules).value()};
}

// With no fields at all the result is an empty object, whatever `options` held.
Json pruneCreationOptions(const CreationConfigFields& fields, const Json& options)
{
    Json kept = Json::object();
    if (!options.is_object())
        return kept;
    for (auto it = options.begin(); it != options.end(); ++it)
        if (findConfigField(fields, toQString(it.key())))
            kept[it.key()] = it.value();
    return kept;
}

void applyCreationOptionDefaults(const CreationConfigFields& fields, Json& options, Json& categories)
{
    if (!options.is_object())
        options = Json::object();
    if (!categories.is_object())
        categories = Json::object();
    for (const CreationConfigField& field : fields) {
        const std::string key = toStd(field.key);
        // Only `options` is asked, and a key holding null counts as present. A multi_tag field
        // with a stored category but no stored value therefore gets here, and its category is
        // replaced below.
        if (options.contains(key))
            continue;
        if (field.type == QLatin1String("dropdown") || field.type == QLatin1String("tag")) {
            if (!field.options || field.options->isEmpty())
                continue;
            const QStringList& entries = *field.options;
            const bool defaultIsEntry = field.defaultValue && entries.contains(*field.defaultValue);
            options[key] = toStd(defaultIsEntry ? *field.defaultValue : entries.first());
        } else if (field.type == QLatin1String("slider")) {
            if (!field.min)
                continue;
            bool readsAsNumber = false;
            // A default of " 800 " gives 800. With "many", or no default, readsAsNumber stays
            // false and the minimum is used.
            const double fromDefault = field.defaultValue ? field.defaultValue->trimmed().toDouble(&readsAsNumber) : 0;
            options[key] = readsAsNumber ? fromDefault : *field.min;
        } else if (field.type == QLatin1String("switch")) {
            // A missing default compares unequal to the text, so the switch is stored as false
            // rather than left out.
            options[key] = field.defaultValue == QStringLiteral("true");
        } else if (field.type == QLatin1String("multi_tag")) {
            const QStringList names = field.categories();
            if (names.isEmpty())
                continue;
            QString category = names.first();
            std::vector<Json> items = field.categoryItems(category);
            // The fallback pair comes first: the first category and its first value, if it has
            // one. The search below replaces both together, so the value stored belongs to the
            // category stored.
            std::optional<Json> value = items.empty() ? std::nullopt : std::optional<Json>(items.front());
            if (field.defaultValue) {
                for (const QString& name : names) {
                    // The default is kept as text while the items may be of other JSON kinds,
                    // hence the comparison through valueText; the item itself is what gets stored.
                    // With A holding "x" and B holding "y" and "z", a default of "z" selects B and
                    // "z", while an unknown default leaves A and "x".
                    const std::vector<Json> candidates = field.categoryItems(name);
                    const auto match = std::find_if(candidates.begin(), candidates.end(),
                                                    [&](const Json& item) { return valueText(item) == *field.defaultValue; });
                    if (match != candidates.end()) {
                        category = name;
                        value = *match;
                        break;
                    }
                }
            }
            // The category is stored even if it has no values; the key is then still missing from
            // `options`.
            categories[key] = toStd(category);
            if (value)
                options[key] = *value;
        }
    }
}

} // namespace ltt::creation
