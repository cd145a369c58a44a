/*
 * Turns JSON objects into record structs and back by walking a record's fieldRefs() and its kKeys
 * in step, so the two must list the same fields in the same order. readRecord feeds each pair to
 * one RecordReader, which picks the conversion from the field's type at compile time and keeps the
 * first error. That error decides whether the caller gets the record or an ApiError. writeRecord
 * makes the same walk through fieldJson and cannot report failure.
 */
#pragma once

// The one strict reader and writer of the publishing records, driven by each record's field list
// and its parallel list of wire keys. The kind of a key comes from its field's type:
//   QString                          required text
//   std::optional<QString>           optional text (missing and null are absent)
//   qint64 / std::optional<qint64>   required / optional number, cut toward zero
//   bool / std::optional<bool>       required / optional boolean
//   std::optional<std::vector<R>>    optional list of objects, each read as R
//   std::optional<PlatformEntity>    optional bound account (an object when not null)
// Private to the publishing model.

#include "models/api_result.h"
#include "models/json.h"
#include "platforms/platform_entity.h"
#include "publish/model/pending_post_records.h"

#include <cmath>
#include <limits>
#include <tuple>
#include <type_traits>

namespace ltt::publish::detail {

template <typename T>
struct IsRecordList : std::false_type {};
// Matches only an optional vector and exposes its element type, which readList needs to call the
// right fromJson.
template <typename R>
struct IsRecordList<std::optional<std::vector<R>>> : std::true_type {
    using Element = R;
};

// Serves one JSON object. It keeps a reference to the JSON and a view of the type name, so both
// must outlive it.
class RecordReader {
public:
    RecordReader(const Json& json, std::string_view typeName) : m_json(json), m_typeName(typeName) {}

    template <typename Field>
    void read(const WireKey& key, Field& field)
    {
        // After the first failure the remaining fields keep their defaults; readRecord then
        // discards the whole record.
        if (!m_error.isEmpty())
            return;
        const Json& value = jsonMember(m_json, key.name);
        if constexpr (std::is_same_v<Field, QString> || std::is_same_v<Field, qint64> || std::is_same_v<Field, bool>) {
            if constexpr (std::is_same_v<Field, QString>) {
                // Must come before the strict text check, which would reject null. With the flag
                // set, a missing or null key reads as the text "{}", while a number still fails.
                if (key.missingAsEmptyObject && value.is_null()) {
                    field = QStringLiteral("{}");
                    return;
                }
            }
            if (auto scalar = scalarOf<Field>(value))
                field = std::move(*scalar);
            else
                fail(key, kindName<Field>());
        } else {
            using Inner = typename Field::value_type;
            // Resetting matters for fields whose default is not empty: an absent key must not
            // leave that default standing.
            if (value.is_null()) {
                field.reset();
            } else if constexpr (std::is_same_v<Inner, QString> || std::is_same_v<Inner, qint64> || std::is_same_v<Inner, bool>) {
                if (auto scalar = scalarOf<Inner>(value))
                    field = std::move(*scalar);
                else
                    fail(key, kindName<Inner>() + QStringLiteral(" or null"));
            } else if constexpr (std::is_same_v<Inner, platforms::PlatformEntity>) {
                // The entity's own message becomes the reason, placed after this record's type
                // name and key.
                auto entity = platforms::PlatformEntity::fromJson(value);
                if (entity.ok())
                    field = std::move(entity).value();
                else
                    failWith(key, entity.error().message);
            } else {
                static_assert(IsRecordList<Field>::value, "RecordReader: no reading for this field type");
                readList(key, value, field);
            }
        }
    }

    const QString& error() const { return m_error; }

private:
    template <typename T>
    static QString kindName()
    {
        if constexpr (std::is_same_v<T, QString>)
            return QStringLiteral("a text");
        else if constexpr (std::is_same_v<T, qint64>)
            return QStringLiteral("a number");
        else
            return QStringLiteral("a boolean");
    }
    template <typename T>
    static std::optional<T> scalarOf(const Json& value)
    {
        if constexpr (std::is_same_v<T, QString>)
            return value.is_string() ? std::optional<T>(toQString(value.get<std::string>())) : std::nullopt;
        else if constexpr (std::is_same_v<T, qint64>)
            return integer(value);
        else
            return value.is_boolean() ? std::optional<T>(value.get<bool>()) : std::nullopt;
    }
    template <typename Field>
    void readList(const WireKey& key, const Json& value, Field& field)
    {
        using Element = typename IsRecordList<Field>::Element;
        if (!value.is_array()) {
            fail(key, QStringLiteral("a list or null"));
            return;
        }
        // Elements gather in a local list, so one bad element fails the whole read and leaves the
        // field untouched. An empty array gives a present but empty list, distinct from null.
        std::vector<Element> list;
        list.reserve(value.size());
        for (const Json& item : value) {
            auto element = Element::fromJson(item);
            if (!element.ok()) {
                failWith(key, element.error().message);
                return;
            }
            list.push_back(std::move(element).value());
        }
        field = std::move(list);
    }
    static std::optional<qint64> integer(const Json& value)
    {
        // Unsigned values count as integers here too, so those above the qint64 maximum are
        // refused before get would wrap them: 9223372036854775808 yields nothing,
        // 9223372036854775807 passes.
        if (value.is_number_integer())
            return value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())
                ? std::nullopt
                : std::optional<qint64>(value.get<qint64>());
        if (!value.is_number_float())
            return std::nullopt;
        // Truncating first means 2.9 gives 2 and -2.9 gives -2; the range check must precede the
        // cast, which is undefined for values that do not fit.
        const double truncated = std::trunc(value.get<double>());
        // 2^63 is the first double past the range; NaN fails both comparisons.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
            return std::nullopt;
        return qint64(truncated);
    }
    void fail(const WireKey& key, const QString& kind) { failWith(key, QStringLiteral("must be ") + kind); }
    void failWith(const WireKey& key, const QString& why)
    {
        // Keeps the first error only. A record type Job with a numeric "id" would give: Job: "id"
        // must be a text. The three arguments go in by one arg call, so a percent sign inside the
        // reason is not taken as a placeholder.
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1: \"%2\" %3")
                          .arg(QString::fromUtf8(m_typeName.data(), qsizetype(m_typeName.size())),
                               QLatin1String(key.name), why);
    }

    const Json& m_json;
    std::string_view m_typeName;
    QString m_error;
};

// Branch order matters: QString also has begin(), so it must be caught before the range branch. An
// optional recurses on its content and writes null when empty, so the key still appears.
template <typename Field>
Json fieldJson(const Field& field)
{
    if constexpr (std::is_same_v<Field, QString>) {
        return toStd(field);
    } else if constexpr (std::is_same_v<Field, qint64> || std::is_same_v<Field, bool>) {
        return field;
    } else if constexpr (std::is_same_v<Field, platforms::PlatformEntity>) {
        return field.toJson();
    } else if constexpr (IsOptional<Field>::value) {
        return field ? fieldJson(*field) : Json(nullptr);
    } else if constexpr (requires { field.begin(); }) {
        Json list = Json::array();
        for (const auto& element : field)
            list.push_back(element.toJson());
        return list;
    } else {
        // The condition depends on Field, so it fires only when an unsupported type is actually
        // used.
        static_assert(sizeof(Field) == 0, "fieldJson: no writing for this field type");
    }
}

template <typename Record>
Result<Record> readRecord(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QString::fromUtf8(Record::kTypeName.data()) + QStringLiteral(": not a JSON object"));
    Record record;
    // Catches a field added without its key, or the reverse, at compile time. It compares counts
    // only, so swapped entries of the same type would go unnoticed.
    static_assert(std::tuple_size_v<decltype(record.fieldRefs())> == Record::kKeys.size());
    RecordReader reader(json, Record::kTypeName);
    std::size_t index = 0;
    // The comma fold runs left to right, which is what lets index++ pair each field with its key.
    std::apply([&](auto&... field) { ((reader.read(Record::kKeys[index++], field)), ...); }, record.fieldRefs());
    if (!reader.error().isEmpty())
        return ApiError(ErrorCode::Internal, reader.error());
    return record;
}

template <typename Record>
Json writeRecord(const Record& record)
{
    Json json = Json::object();
    std::size_t index = 0;
    std::apply([&](const auto&... field) { ((json[Record::kKeys[index++].name] = fieldJson(field)), ...); },
               record.fieldRefs());
    return json;
}

} // namespace ltt::publish::detail
