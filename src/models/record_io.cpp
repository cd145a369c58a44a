#include "models/record_io.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ltt::record {

namespace {

const char* strictWord(Expect expected)
{
    switch (expected) {
    case Expect::Text: return "a text";
    case Expect::Integer: return "a number";
    case Expect::Boolean: return "a boolean";
    case Expect::TextList: return "a list of texts";
    case Expect::Map:
    case Expect::Object: return "an object";
    case Expect::List: return "a list";
    case Expect::ObjectList: return "a list of objects";
    case Expect::Time: return "an ISO 8601 time";
    }
    return "a value";
}

const char* lenientWord(Expect expected)
{
    switch (expected) {
    case Expect::Text: return "a string";
    case Expect::Integer: return "an integer";
    case Expect::Boolean: return "a boolean";
    case Expect::TextList: return "a list of strings";
    case Expect::Map: return "a map";
    case Expect::Object: return "an object";
    case Expect::List: return "a list";
    case Expect::ObjectList: return "a list of objects";
    case Expect::Time: return "an ISO 8601 time";
    }
    return "a value";
}

std::string quoted(std::string_view key)
{
    return "\"" + std::string(key) + "\"";
}

} // namespace

std::string Strict::failure(std::string_view key, Expect expected, bool orNull)
{
    return quoted(key) + " must be " + strictWord(expected) + (orNull ? " or null" : "");
}

std::string Strict::notAnObject(std::string_view)
{
    return "not a JSON object";
}

std::string Lenient::failure(std::string_view key, Expect expected, bool)
{
    return quoted(key) + " is not " + lenientWord(expected);
}

std::string Lenient::notAnObject(std::string_view typeName)
{
    return failure(typeName, Expect::Object, false);
}

namespace detail {

const Json* present(const Json& object, std::string_view key)
{
    return member(object, key);
}

namespace {

std::optional<qint64> cutInteger(const Json& value)
{
    if (value.is_number_integer())
        return value.is_number_unsigned() && value.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<qint64>::max())
            ? std::nullopt
            : std::optional<qint64>(value.get<qint64>());
    if (!value.is_number_float())
        return std::nullopt;
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is the first double past the range; NaN fails both comparisons.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
        return std::nullopt;
    return qint64(truncated);
}

} // namespace

std::optional<QString> wireText(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    return toQString(value.get<std::string>());
}

template <typename Rules>
void readLeaf(const Json& value, std::string_view key, unsigned flags, QString& field, bool orNull)
{
    if (flags & AnyValueAsText)
        field = valueText(value);
    else if (value.is_string())
        field = toQString(value.get<std::string>());
    else
        fails<Rules>(key, Expect::Text, orNull);
}

template <typename Rules>
void readLeaf(const Json& value, std::string_view key, unsigned, qint64& field, bool orNull)
{
    if constexpr (Rules::kCutFloats) {
        const std::optional<qint64> cut = cutInteger(value);
        if (!cut)
            fails<Rules>(key, Expect::Integer, orNull);
        field = *cut;
    } else {
        if (!value.is_number_integer())
            fails<Rules>(key, Expect::Integer, orNull);
        field = value.get<qint64>();
    }
}

template <typename Rules>
void readLeaf(const Json& value, std::string_view key, unsigned, bool& field, bool orNull)
{
    if (!value.is_boolean())
        fails<Rules>(key, Expect::Boolean, orNull);
    field = value.get<bool>();
}

template <typename Rules>
void readLeaf(const Json& value, std::string_view key, unsigned, QStringList& field, bool orNull)
{
    if (!value.is_array())
        fails<Rules>(key, Expect::TextList, orNull);
    QStringList texts;
    for (const Json& item : value) {
        if (!item.is_string())
            fails<Rules>(key, Expect::TextList, orNull);
        texts << toQString(item.get<std::string>());
    }
    field = std::move(texts);
}

template <typename Rules>
void readLeaf(const Json& value, std::string_view key, unsigned, Json& field, bool orNull)
{
    if (!value.is_object())
        fails<Rules>(key, Expect::Map, orNull);
    field = value;
}

template <typename Rules>
void readLeaf(const Json& value, std::string_view key, unsigned, QDateTime& field, bool orNull)
{
    const QDateTime time = value.is_string() ? isoTime(toQString(value.get<std::string>())) : QDateTime();
    if (!time.isValid())
        fails<Rules>(key, Expect::Time, orNull);
    // A time that names a zone is kept in UTC, one without stays local.
    field = time.timeSpec() == Qt::LocalTime ? time : time.toUTC();
}

#define LTT_READ_LEAVES(Rules)                                                                       \
    template void readLeaf<Rules>(const Json&, std::string_view, unsigned, QString&, bool);          \
    template void readLeaf<Rules>(const Json&, std::string_view, unsigned, qint64&, bool);           \
    template void readLeaf<Rules>(const Json&, std::string_view, unsigned, bool&, bool);             \
    template void readLeaf<Rules>(const Json&, std::string_view, unsigned, QStringList&, bool);      \
    template void readLeaf<Rules>(const Json&, std::string_view, unsigned, Json&, bool);             \
    template void readLeaf<Rules>(const Json&, std::string_view, unsigned, QDateTime&, bool);
LTT_READ_LEAVES(Strict)
LTT_READ_LEAVES(Lenient)
#undef LTT_READ_LEAVES

Json leafJson(const QString& field)
{
    return toStd(field);
}

Json leafJson(qint64 field)
{
    return field;
}

Json leafJson(bool field)
{
    return field;
}

Json leafJson(const QStringList& field)
{
    return jsonStringArray(field);
}

Json leafJson(const Json& field)
{
    return field;
}

Json leafJson(const QDateTime& field)
{
    return timeJson(field);
}

} // namespace detail

} // namespace ltt::record
