#pragma once

// One option field of the creation card as GET "/api/v1/rag/get-config" lists it, and the two
// value maps the option views show: `selectedOptions` (field key -> chosen value: a text, a
// number or a boolean) and `selectedCategories` (multi_tag field key -> chosen category name),
// both JSON objects so that they keep the order in which keys were set.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace ltt::creation {

// A field whose title, key or type is missing or no text fails whole in one message, a value held
// as JSON text names its key ("\"options\" holds no JSON"); a number of another kind is none.
struct ConfigFieldRules {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = true;
    static constexpr bool kNestedNamed = false;
    static constexpr bool kRecordNamed = false;
    static std::string failure(std::string_view key, record::Expect expected, bool orNull);
    static std::string notAnObject(std::string_view readName);
};

struct CreationConfigField {
    QString id;
    QString title;
    QString key;
    QString type; // "dropdown", "slider", "switch", "tag" or "multi_tag"
    std::optional<QStringList> options;
    // Category name -> JSON array of values, in the order the back end wrote the categories.
    std::optional<Json> multiOptions;
    std::optional<QString> defaultValue;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<qint64> divisions;

    // `title`, `key` and `type` must be texts; "options" and "multi_options" hold JSON text
    // that is decoded a second time (absent or empty: none).
    static Result<CreationConfigField> fromJson(const Json& json);

    LTT_RECORD_TABLE(CreationConfigField, ConfigFieldRules,
                     LTT_COLUMN(id, "id", record::anyValueAsText),
                     LTT_COLUMN(title, "title", record::required),
                     LTT_COLUMN(key, "key", record::required),
                     LTT_COLUMN(type, "type", record::required),
                     LTT_COLUMN(options, "options", record::jsonTextOnly, record::anyValueAsText),
                     LTT_COLUMN(multiOptions, "multi_options", record::jsonTextOnly),
                     LTT_COLUMN(defaultValue, "default_value", record::anyValueAsText, record::emptyTextAsAbsent),
                     LTT_COLUMN(min, "min", record::otherKindAsAbsent),
                     LTT_COLUMN(max, "max", record::otherKindAsAbsent),
                     LTT_COLUMN(divisions, "divisions", record::otherKindAsAbsent))

    // The categories of multiOptions in order; the values of one category (empty when unknown).
    [[nodiscard]] QStringList categories() const;
    [[nodiscard]] std::vector<Json> categoryItems(const QString& category) const;

    friend bool operator==(const CreationConfigField&, const CreationConfigField&) = default;
};

using CreationConfigFields = std::vector<CreationConfigField>;

// Every entry of a JSON list read with T::fromJson; a value that is no list (`what` names it)
// or an unreadable entry fails the list.
template <typename T>
Result<std::vector<T>> recordsFromJsonList(const Json& json, const char* what)
{
    if (!json.is_array())
        return ApiError(ErrorCode::Internal, QStringLiteral("%1: not a list").arg(QLatin1String(what)));
    std::vector<T> records;
    for (const Json& entry : json) {
        Result<T> record = T::fromJson(entry);
        if (!record.ok())
            return record.error();
        records.push_back(std::move(record).value());
    }
    return records;
}

// Every entry of a "config" list; an unreadable entry fails the list.
Result<CreationConfigFields> creationConfigFieldsFromJson(const Json& json);

// A copy of `map` with `key` set to `value`.
[[nodiscard]] Json withOption(const Json& map, const QString& key, Json value);
// The field whose key is `key`; none when no field has it.
[[nodiscard]] const CreationConfigField* findConfigField(const CreationConfigFields& fields, const QString& key);

} // namespace ltt::creation
