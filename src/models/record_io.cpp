/*
 * Holds the non-template half of record reading and writing: the failure wordings, the path lookup
 * and the conversions of single values. Each reader tests the kind of one JSON value under the
 * column's flags and answers false, or a list status, when it does not fit; the templates that
 * call it then choose between a default and a failure. The readers assign the field just on
 * success, and the callers rely on this to keep a default. The leafJson overloads do the reverse
 * and cannot refuse a value.
 */
#include "models/record_io.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace ltt::record {

namespace {

// Integer and real share one wording here, and so do a list and its items, so the message alone
// does not tell them apart.
const char* strictWord(Expect expected)
{
    switch (expected) {
    case Expect::Text: return "a text";
    case Expect::Integer:
    case Expect::Real: return "a number";
    case Expect::Boolean: return "a boolean";
    case Expect::TextList:
    case Expect::TextListItem: return "a list of texts";
    case Expect::Map:
    case Expect::Object: return "an object";
    case Expect::List: return "a list";
    case Expect::ObjectList: return "a list of objects";
    case Expect::Time: return "an ISO 8601 time";
    case Expect::JsonText: return "JSON text";
    }
    return "a value";
}

const char* lenientWord(Expect expected)
{
    switch (expected) {
    case Expect::Text: return "a string";
    case Expect::Integer: return "an integer";
    case Expect::Real: return "a number";
    case Expect::Boolean: return "a boolean";
    case Expect::TextList:
    case Expect::TextListItem: return "a list of strings";
    case Expect::Map: return "a map";
    case Expect::Object: return "an object";
    case Expect::List: return "a list";
    case Expect::ObjectList: return "a list of objects";
    case Expect::Time: return "an ISO 8601 time";
    case Expect::JsonText: return "JSON text";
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
    // A nullable text column "name" gives: "name" must be a text or null.
    return quoted(key) + " must be " + strictWord(expected) + (orNull ? " or null" : "");
}

std::string Strict::notAnObject(std::string_view typeName)
{
    return std::string(typeName) + ": not a JSON object";
}

// The nullability is left out of this wording, so an optional column fails with the same text as a
// plain one.
std::string Lenient::failure(std::string_view key, Expect expected, bool)
{
    return quoted(key) + " is not " + lenientWord(expected);
}

std::string Lenient::notAnObject(std::string_view typeName)
{
    // The type name stands in for the key, which gives: Studio: "Studio" is not an object.
    return std::string(typeName) + ": " + failure(typeName, Expect::Object, false);
}

namespace detail {

const Json* present(const Json& object, std::string_view key)
{
    return member(object, key);
}

const Json* atPath(const Json& object, std::string_view path)
{
    const Json* current = &object;
    std::size_t start = 0;
    while (current) {
        const std::size_t dot = path.find('.', start);
        // On the last step dot is npos and the length runs past the end, which substr cuts to the
        // rest of the path. For "a.b" the steps take "a", then "b".
        current = present(*current, path.substr(start, dot - start));
        if (dot == std::string_view::npos)
            return current;
        start = dot + 1;
    }
    return nullptr;
}

namespace {

// Cuts a number toward zero, 3.9 to 3 and -3.9 to -3. A value outside the range of qint64 gives
// none instead of wrapping or being converted with an undefined result.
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

std::optional<Json> jsonHeldInText(const Json& value)
{
    // The value must be a text, since get would throw for another kind; the callers test this
    // first.
    return parseJson(toQString(value.get<std::string>()));
}

bool isEmptyText(const Json& value)
{
    return value.is_string() && value.get_ref<const std::string&>().empty();
}

bool readLeaf(const Json& value, unsigned flags, QString& field)
{
    // Tested first because it takes a value of any kind, which makes the narrower rules below
    // irrelevant.
    if (flags & AnyValueAsText) {
        field = valueText(value);
    } else if (value.is_string()) {
        field = toQString(value.get<std::string>());
    } else if ((flags & NumberAsText) && value.is_number_integer()) {
        field = QString::number(value.get<qint64>());
    } else if ((flags & NumberAsText) && value.is_number_float()) {
        // 7.9 becomes "7", while a float too large for qint64 counts as unfit.
        const std::optional<qint64> cut = cutInteger(value);
        if (!cut)
            return false;
        field = QString::number(*cut);
    } else {
        return false;
    }
    return true;
}

bool readLeaf(const Json& value, unsigned flags, qint64& field)
{
    // The flags are tried from the most to the least tolerant. A list must be counted before
    // AnyValueAsCount is looked at, which would otherwise read it as 0.
    if ((flags & ListAsCount) && value.is_array()) {
        field = qint64(value.size());
        return true;
    }
    if (flags & AnyValueAsCount) {
        // This branch cannot fail: "12" gives 12, while "x", true, null and an out-of-range float
        // give 0.
        bool ok = true;
        if (value.is_number_integer())
            field = value.get<qint64>();
        else if (value.is_number_float())
            field = cutInteger(value).value_or(0);
        else if (value.is_string())
            field = toQString(value.get<std::string>()).toLongLong(&ok);
        else
            field = 0;
        if (!ok)
            field = 0;
        return true;
    }
    if (flags & kCutFloats) {
        const std::optional<qint64> cut = cutInteger(value);
        if (!cut)
            return false;
        field = *cut;
        return true;
    }
    // Without the cutting flag even 3.0 is refused, because it is stored as a float.
    if (!value.is_number_integer())
        return false;
    field = value.get<qint64>();
    return true;
}

bool readLeaf(const Json& value, unsigned, double& field)
{
    // An integer is accepted as well, so 8 reads as 8.0.
    if (!value.is_number())
        return false;
    field = value.get<double>();
    return true;
}

bool readLeaf(const Json& value, unsigned, bool& field)
{
    if (!value.is_boolean())
        return false;
    field = value.get<bool>();
    return true;
}

namespace {

// A text that stands for the JSON it holds, in a column that takes values as their JSON text.
bool isJsonText(const Json& value, unsigned flags)
{
    return (flags & JsonInText) && value.is_string();
}

} // namespace

TextListRead readTextList(const Json& value, unsigned flags, QStringList& field)
{
    std::optional<Json> held;
    if (isJsonText(value, flags)) {
        held = jsonHeldInText(value);
        // A text taken for JSON must hold a list; OtherKindAsDefault is not consulted for it.
        if (!held || !held->is_array())
            return TextListRead::NotAList;
    } else if (!value.is_array()) {
        // Answering Read without touching the field is how the default survives a value of another
        // kind.
        return (flags & OtherKindAsDefault) ? TextListRead::Read : TextListRead::NotAList;
    }
    // Collected aside so that a bad item leaves the field as it was: ["a", 1] without
    // AnyValueAsText fails and does not leave "a" behind.
    QStringList texts;
    for (const Json& item : held ? *held : value) {
        // Null comes before the any-value rule, so it yields an empty entry, and the later texts
        // keep their positions.
        if (item.is_null() && (flags & NullItemAsDefault))
            texts << QString();
        else if (flags & AnyValueAsText)
            texts << valueText(item);
        else if (!item.is_string())
            return TextListRead::NotATextItem;
        else
            texts << toQString(item.get<std::string>());
    }
    field = std::move(texts);
    return TextListRead::Read;
}

bool readLeaf(const Json& value, unsigned flags, Json& field)
{
    // A list column is settled here, so a text holding a list is not decoded for it.
    if (flags & ListValue) {
        if (!value.is_array())
            return false;
        field = value;
        return true;
    }
    if (isJsonText(value, flags)) {
        std::optional<Json> held = jsonHeldInText(value);
        // The held value must be an object unless AnyValue is set: the text "[1]" is refused for a
        // plain map column.
        if (!held || (!held->is_object() && !(flags & AnyValue)))
            return false;
        field = std::move(*held);
        return true;
    }
    if (!value.is_object() && !(flags & AnyValue))
        return false;
    field = value;
    return true;
}

bool readLeaf(const Json& value, unsigned, std::vector<Json>& field)
{
    if (!value.is_array())
        return false;
    // The items are copied whatever their kind; checking them is left to the code that uses them.
    field.assign(value.begin(), value.end());
    return true;
}

bool readLeaf(const Json& value, unsigned flags, std::map<QString, qint64>& field)
{
    if (!value.is_object())
        return false;
    // Filled aside because indexing creates an entry before its count is read; one bad count
    // refuses the whole object and leaves the field unchanged.
    std::map<QString, qint64> counts;
    for (const auto& [key, count] : value.items()) {
        if (!readLeaf(count, flags, counts[toQString(key)]))
            return false;
    }
    field = std::move(counts);
    return true;
}

bool readLeaf(const Json& value, unsigned, QDateTime& field)
{
    // A value that is no text becomes an invalid time, so one test covers it and a text that does
    // not parse.
    const QDateTime time = value.is_string() ? isoTime(toQString(value.get<std::string>())) : QDateTime();
    if (!time.isValid())
        return false;
    // A time that names a zone is kept in UTC, one without stays local.
    field = time.timeSpec() == Qt::LocalTime ? time : time.toUTC();
    return true;
}

Json leafJson(const QString& field)
{
    return toStd(field);
}

Json leafJson(qint64 field)
{
    return field;
}

Json leafJson(double field)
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

Json leafJson(const std::vector<Json>& field)
{
    return Json(field);
}

Json leafJson(const QDateTime& field)
{
    return timeJson(field);
}

Json leafJson(const std::map<QString, qint64>& field)
{
    // An empty map is written as {} and not as null. The keys come out in the map's sorted order,
    // not in the order they were read.
    Json counts = Json::object();
    for (const auto& [key, count] : field)
        counts[toStd(key)] = count;
    return counts;
}

} // namespace detail

} // namespace ltt::record
