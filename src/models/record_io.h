/*
 * Turns a record's column table into its JSON reader and writer at compile time. read() starts
 * from a default record and readColumns walks the table; readColumn finds each member and settles
 * absence, and readValue converts by the field's type, going through readNested and readElement
 * for records inside records. A value that does not fit is thrown as ReadFailure and turned into a
 * failed result in read(), so callers of read() see no exception for it. write() goes the other
 * way through writeColumn and valueJson, under the same flags and rules.
 */
#pragma once

// Reading and writing of the records that carry a column table (models/record_table.h). Meant
// for the .cpp files that define a record's fromJson and toJson:
//   Result<Media> Media::fromJson(const Json& json) { return record::read<Media>(json); }
//   Json Media::toJson() const { return record::write(*this); }

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/json.h"
#include "models/record_reading.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace ltt::record {

// Naming RecordRules is what marks a record as table-read; reading and writing it also need its
// withColumns and kTypeName.
template <typename T>
concept TableRecord = requires { typename T::RecordRules; };

// A record of its own reading, with fromJson answering a result (a bound account) or the
// record itself, throwing for a failure (a call record).
template <typename T>
concept ForeignRecord = !TableRecord<T> && requires(const Json& json) { T::fromJson(json); } && (std::is_same_v<std::remove_cvref_t<decltype(T::fromJson(std::declval<const Json&>()))>, T> || requires(const Json& json) {
    { T::fromJson(json).ok() } -> std::convertible_to<bool>;
});

// std::optional, or a holder of one nested record: empty or holding one value.
template <typename T>
concept OptionalLike = requires(const T& value) {
    // This requirement keeps raw and shared pointers out: they can be dereferenced but have no
    // has_value().
    value.has_value();
    *value;
};

template <typename T>
struct IsVector : std::false_type {};
// Matches std::vector<Json> too, so code that handles that list as a leaf must test kIsLeaf before
// this.
template <typename E>
struct IsVector<std::vector<E>> : std::true_type {};

// An element of a list that holds its records by shared pointer.
template <typename T>
struct IsShared : std::false_type {};
// Matches pointers to const records alone; a pointer to a mutable one is no known field type.
template <typename E>
struct IsShared<std::shared_ptr<const E>> : std::true_type {};

// Declared ahead because nested columns call read and write from inside detail, while both are
// defined on top of detail.
template <TableRecord Record>
Result<Record> read(const Json& json);
template <TableRecord Record>
Json write(const Record& record);

namespace detail {

// A failure whose message is already whole: not prefixed again with the record's name.
struct CompleteFailure : ReadFailure {
    using ReadFailure::ReadFailure;
};

const Json* present(const Json& object, std::string_view key);

template <typename Rules>
[[noreturn]] void fails(std::string_view key, Expect expected, bool orNull)
{
    throw ReadFailure(Rules::failure(key, expected, orNull));
}

// Rules may word a missing key on their own; without that it is reported as a value of the wrong
// kind.
template <typename Rules>
[[noreturn]] void failsMissing(std::string_view key, Expect expected)
{
    if constexpr (requires { Rules::missing(key, expected); })
        throw ReadFailure(Rules::missing(key, expected));
    else
        fails<Rules>(key, expected, false);
}

// Used when the whole value is no object. The prefix that read() puts before other failures comes
// from kTypeName, so the two names can differ.
template <typename Record>
constexpr std::string_view readName()
{
    if constexpr (requires { Record::kReadName; })
        return Record::kReadName;
    else
        return Record::kTypeName;
}

// The switches from here on are optional in the rules, and the fallback given is what applies when
// the rules do not name them. This one decides whether failures start with the record's name.
template <typename Rules>
constexpr bool recordNamed()
{
    if constexpr (requires { Rules::kRecordNamed; })
        return Rules::kRecordNamed;
    else
        return true;
}

// When on, a dot in a key or group steps into a nested object; when off, the dot is part of the
// key.
template <typename Rules>
constexpr bool pathKeys()
{
    if constexpr (requires { Rules::kPathKeys; })
        return Rules::kPathKeys;
    else
        return false;
}

// Off by default, since a not-an-object wording may hold the type name already and a prefix would
// repeat it.
template <typename Rules>
constexpr bool notAnObjectNamed()
{
    if constexpr (requires { Rules::kNotAnObjectNamed; })
        return Rules::kNotAnObjectNamed;
    else
        return false;
}

// The member at a dotted path of nested objects; none when a level is missing, null or no object.
const Json* atPath(const Json& object, std::string_view path);

// The readers of single values: false for a value of another kind.
bool readLeaf(const Json& value, unsigned flags, QString& field);
bool readLeaf(const Json& value, unsigned flags, qint64& field);
bool readLeaf(const Json& value, unsigned flags, double& field);
bool readLeaf(const Json& value, unsigned flags, bool& field);
// The text list's leaf says which way it failed: no list, or an element that is no text.
enum class TextListRead { Read, NotAList, NotATextItem };
// Has its own name and result because the caller words a bad list and a bad item differently,
// which a bool could not carry.
TextListRead readTextList(const Json& value, unsigned flags, QStringList& field);
bool readLeaf(const Json& value, unsigned flags, Json& field);
bool readLeaf(const Json& value, unsigned flags, std::vector<Json>& field);
bool readLeaf(const Json& value, unsigned flags, QDateTime& field);
// An object of counts, each read as an integer column with the same flags reads.
bool readLeaf(const Json& value, unsigned flags, std::map<QString, qint64>& field);
// A wire text, or none when the value is of another kind.
std::optional<QString> wireText(const Json& value);
// The JSON that a text value holds, or none when it holds none.
std::optional<Json> jsonHeldInText(const Json& value);
bool isEmptyText(const Json& value);
// The rules' integer reading, passed to the leaves with the column's flags.
inline constexpr unsigned kCutFloats = 1u << 30;

Json leafJson(const QString& field);
Json leafJson(qint64 field);
Json leafJson(double field);
Json leafJson(bool field);
Json leafJson(const QStringList& field);
Json leafJson(const Json& field);
Json leafJson(const std::vector<Json>& field);
Json leafJson(const QDateTime& field);
Json leafJson(const std::map<QString, qint64>& field);

// Chooses the kind named in a failure and has no say in what is accepted. An enum counts as text
// because it travels as one, and an optional counts as what it holds, so an optional qint64 is
// reported as an integer.
template <typename Field>
constexpr Expect expectOf()
{
    if constexpr (std::is_same_v<Field, QString> || std::is_enum_v<Field>)
        return Expect::Text;
    else if constexpr (std::is_same_v<Field, qint64>)
        return Expect::Integer;
    else if constexpr (std::is_same_v<Field, double>)
        return Expect::Real;
    else if constexpr (std::is_same_v<Field, bool>)
        return Expect::Boolean;
    else if constexpr (std::is_same_v<Field, QStringList>)
        return Expect::TextList;
    else if constexpr (std::is_same_v<Field, Json> || std::is_same_v<Field, std::map<QString, qint64>>)
        return Expect::Map;
    else if constexpr (std::is_same_v<Field, QDateTime>)
        return Expect::Time;
    else if constexpr (IsVector<Field>::value)
        return Expect::List;
    else if constexpr (OptionalLike<Field>)
        return expectOf<std::remove_cvref_t<decltype(*std::declval<const Field&>())>>();
    else
        return Expect::Object;
}

// Text lists and enums are left out on purpose of dispatch: readValue has separate branches for
// them, the first for its three-way result, the second for the wire conversion.
template <typename Field>
constexpr bool kIsLeaf = std::is_same_v<Field, QString> || std::is_same_v<Field, qint64>
    || std::is_same_v<Field, double> || std::is_same_v<Field, bool>
    || std::is_same_v<Field, Json> || std::is_same_v<Field, std::vector<Json>> || std::is_same_v<Field, QDateTime>
    || std::is_same_v<Field, std::map<QString, qint64>>;

// Declared ahead because a nested record read in place comes back to it.
template <typename Rules, typename Record>
void readColumns(const Json& object, Record& record);

// A nested record: under named rules read whole, its failure named after its record (and after
// the key, unless the rules pass it on as it is); otherwise read in place.
template <typename Rules, typename Nested>
void readNested(const Json& value, std::string_view key, Nested& nested, Expect notObject, bool orNull, bool listed)
{
    // A foreign record has no columns to walk, so it is read whole even under rules that would
    // read a table record in place.
    if constexpr (Rules::kNestedNamed || ForeignRecord<Nested>) {
        if constexpr (TableRecord<Nested> || !Rules::kNestedNamed) {
            // Testing the shape here lets the failure name the key. A list item skips the test,
            // and its own reader reports the wrong shape.
            if (!listed && !value.is_object())
                fails<Rules>(key, notObject, orNull);
        }
        // The lambda gives both kinds of reader one result type to branch on: a Result, or the
        // record itself.
        auto read = [&] {
            if constexpr (TableRecord<Nested>)
                return record::read<Nested>(value);
            else
                return Nested::fromJson(value);
        }();
        if constexpr (std::is_same_v<decltype(read), Nested>) {
            // A reader that throws: its message is the failure, under the outer record's rules.
            nested = std::move(read);
        } else {
            // The inner message is passed on whole, worded by the rules, or put after the key. In
            // the last case an inner message M under "cover" becomes "cover" M, and read() then
            // adds the outer record's name if the rules ask for it.
            if (!read.ok()) {
                if constexpr (requires { Rules::kNestedFailurePassesOn; })
                    throw CompleteFailure(read.error().message.toStdString());
                else if constexpr (requires { Rules::nestedFailure(key, listed, key); })
                    throw ReadFailure(Rules::nestedFailure(key, listed, read.error().message.toStdString()));
                else
                    throw ReadFailure("\"" + std::string(key) + "\" " + read.error().message.toStdString());
            }
            nested = std::move(read).value();
        }
    } else {
        if (!value.is_object())
            fails<Rules>(key, notObject, orNull);
        // The nested record's own rules apply from here on, and a failure names the inner key
        // without the outer one.
        readColumns<typename Nested::RecordRules>(value, nested);
    }
}

template <typename Rules, typename Element>
void readElement(const Json& item, std::string_view key, Element& element, bool orNull)
{
    if constexpr (IsShared<Element>::value) {
        // Filled as a mutable record first, because the list's pointer gives const access and
        // could not be read into afterwards.
        std::remove_const_t<typename Element::element_type> record {};
        readNested<Rules>(item, key, record, Expect::ObjectList, orNull, true);
        element = std::make_shared<const decltype(record)>(std::move(record));
    } else {
        readNested<Rules>(item, key, element, Expect::ObjectList, orNull, true);
    }
}

template <typename Rules, typename Field>
void readValue(const Json& value, std::string_view key, unsigned flags, Field& field, bool orNull = false)
{
    // The order of the branches matters: rules that bring their own time reading come before the
    // general one, and leaves before lists, since a vector of Json is both. A time read by the
    // rules ignores the column's flags.
    if constexpr (std::is_same_v<Field, QDateTime> && requires { Rules::time(key, value); }) {
        field = Rules::time(key, value);
    } else if constexpr (kIsLeaf<Field>) {
        // The leaf leaves the field alone when it fails, so OtherKindAsDefault has nothing to
        // restore. A Json field is named a list in the failure when its column asks for one.
        if (!readLeaf(value, flags | (Rules::kCutFloats ? kCutFloats : 0u), field) && !(flags & OtherKindAsDefault))
            fails<Rules>(key, std::is_same_v<Field, Json> && (flags & ListValue) ? Expect::List : expectOf<Field>(), orNull);
    } else if constexpr (std::is_same_v<Field, QStringList>) {
        const TextListRead read = readTextList(value, flags, field);
        // OtherKindAsDefault has been applied inside readTextList, so a status other than Read is
        // a failure here, a wrong item included.
        if (read != TextListRead::Read)
            fails<Rules>(key, read == TextListRead::NotAList ? Expect::TextList : Expect::TextListItem, orNull);
    } else if constexpr (OptionalLike<Field>) {
        using Inner = std::remove_cvref_t<decltype(*field)>;
        // The value is read into a fresh default and not into what the field holds, so nothing of
        // an earlier value mixes in. The last argument lets the failure say that null would do.
        Inner inner {};
        if (flags & OtherKindAsAbsent) {
            // A value that does not fit empties the field instead of failing the record.
            // CompleteFailure is caught as well, being a ReadFailure; other exception types pass
            // through.
            try {
                readValue<Rules>(value, key, flags, inner, true);
            } catch (const ReadFailure&) {
                field = Field();
                return;
            }
        } else {
            readValue<Rules>(value, key, flags, inner, true);
        }
        field = Field(std::move(inner));
    } else if constexpr (std::is_enum_v<Field>) {
        const std::optional<QString> text = wireText(value);
        // A value that is no text fails here. The text itself is left to fromWire, which is also
        // given the field's present value.
        if (!text)
            fails<Rules>(key, Expect::Text, orNull);
        field = fromWire<Field>(*text, field);
    } else if constexpr (IsVector<Field>::value) {
        if (!value.is_array()) {
            if (flags & OtherKindAsDefault)
                return;
            fails<Rules>(key, Expect::List, orNull);
        }
        // Built aside, so a failing element leaves the field's former list in place.
        Field list;
        list.reserve(value.size());
        for (const Json& item : value) {
            typename Field::value_type element {};
            if (flags & OtherKindAsAbsent) {
                // An element that cannot be read stays in the list as a default one, so three
                // items with a bad second still give three elements.
                try {
                    readElement<Rules>(item, key, element, orNull);
                } catch (const ReadFailure&) {
                    // An element read in place may be half filled when the failure comes, so it is
                    // reset.
                    element = {};
                }
            } else if (!item.is_null() || !(flags & NullItemAsDefault)) {
                readElement<Rules>(item, key, element, orNull);
            }
            list.push_back(std::move(element));
        }
        field = std::move(list);
    } else if constexpr (TableRecord<Field> || ForeignRecord<Field>) {
        readNested<Rules>(value, key, field, Expect::Object, orNull, false);
    } else {
        // The condition depends on the type, so it breaks the build just when a column of an
        // unsupported type is read.
        static_assert(sizeof(Field) == 0, "record::read: no reading for this member type");
    }
}

// Finds the column's member, then treats it as present or absent. A present value is converted and
// ends the method; absence then runs through the flags and rules from the most specific to the
// general, and what remains keeps the field's default or fails as missing.
template <typename Rules, typename Field>
void readColumn(const Json& object, std::string_view group, std::string_view key, unsigned flags, Field& field)
{
    if (flags & NotRead)
        return;
    const Json* source = &object;
    // With path keys a group that is missing or no object makes its columns absent. Without them a
    // missing group does the same, but a group of another kind is a failure named after the group.
    if constexpr (pathKeys<Rules>()) {
        if (!group.empty())
            source = atPath(object, group);
    } else if (!group.empty()) {
        source = present(object, group);
        if (source && !source->is_object())
            fails<Rules>(group, Expect::Object, false);
    }
    const Json* value = nullptr;
    if (source)
        value = pathKeys<Rules>() ? atPath(*source, key) : present(*source, key);
    // Has to come before the decoding below: an empty text holds no JSON and would fail there
    // instead of counting as absent.
    if (value && (flags & (EmptyTextAsAbsent | JsonTextOnly)) && isEmptyText(*value))
        value = nullptr;
    if (value) {
        if ((flags & JsonTextOnly) && !value->is_string())
            fails<Rules>(key, Expect::Text, OptionalLike<Field>);
        // The text is decoded and its content read as if it had stood there directly, so the text
        // {"a":1} reads like the object. A text that holds no JSON fails under the column's key.
        if ((flags & (ObjectOrJsonText | JsonTextOnly)) && value->is_string()) {
            const std::optional<Json> decoded = jsonHeldInText(*value);
            if (!decoded)
                fails<Rules>(key, Expect::JsonText, false);
            readValue<Rules>(*decoded, key, flags, field);
        } else {
            readValue<Rules>(*value, key, flags, field);
        }
        return;
    }
    if (flags & EmptyWhenAbsent) {
        // Reading an empty object lets a nested record apply its own rules for absent keys, so a
        // column required inside it still fails.
        readValue<Rules>(Json::object(), key, flags, field);
        return;
    }
    // An absent any-value text takes the text the rules name, as a constant or, failing that, from
    // a function. Both come before the required test, so such a column does not fail as missing.
    if constexpr (std::is_same_v<Field, QString> && requires { Rules::kAbsentAnyValueText; }) {
        if (flags & AnyValueAsText) {
            field = QString::fromUtf8(Rules::kAbsentAnyValueText);
            return;
        }
    } else if constexpr (std::is_same_v<Field, QString> && requires { Rules::absentAnyValueText(); }) {
        if (flags & AnyValueAsText) {
            field = Rules::absentAnyValueText();
            return;
        }
    }
    if constexpr (OptionalLike<Field>) {
        // An absent optional is emptied and does not fail; the required tests below are for the
        // other field types.
        field = Field();
    } else {
        if constexpr (std::is_same_v<Field, QDateTime>) {
            // The current time does not satisfy the test below: a column that is also required
            // still fails.
            if (flags & NowWhenAbsent)
                field = QDateTime::currentDateTime();
        }
        // KeepDefault lifts the requirement that the rules put on all values, but not a Required
        // set on the column itself.
        if ((flags & Required) || (Rules::kValuesRequired && !(flags & KeepDefault)))
            failsMissing<Rules>(key, expectOf<Field>());
    }
}

// Reads the table in two passes. The first failure thrown is the one reported, so moving a column
// to the second pass changes which key is named without changing the written order: a page with
// both "last" and "visible" wrong is reported for "visible".
template <typename Rules, typename Record>
void readColumns(const Json& object, Record& record)
{
    Record::withColumns([&](const auto&... c) {
        const auto readIn = [&](const auto& column, bool late) {
            if (column.has(ReadLast) == late)
                readColumn<Rules>(object, column.group, column.key, column.flags, record.*column.member);
        };
        (readIn(c, false), ...);
        // The second pass is skipped when no column asks for it.
        if ((c.has(ReadLast) || ...))
            (readIn(c, true), ...);
    });
}

// Picks the written form by type, with the rules' own forms for times, reals and enums tried
// first. Optionals, pointers and lists call back into it, so those forms also reach the values
// they hold.
template <typename Rules, typename Field>
Json valueJson(const Field& field)
{
    if constexpr (std::is_same_v<Field, QDateTime> && requires { Rules::timeJson(field); }) {
        return Rules::timeJson(field);
    } else if constexpr (std::is_same_v<Field, double> && requires { Rules::realJson(field); }) {
        return Rules::realJson(field);
    } else if constexpr (std::is_enum_v<Field> && requires { Rules::enumJson(field); }) {
        return Rules::enumJson(field);
    } else if constexpr (kIsLeaf<Field> || std::is_same_v<Field, QStringList>) {
        return leafJson(field);
    } else if constexpr (OptionalLike<Field>) {
        // An empty optional gets here just when its column is not omitted when absent, and is then
        // written as null.
        return field.has_value() ? valueJson<Rules>(*field) : Json(nullptr);
    } else if constexpr (IsShared<Field>::value) {
        return field ? valueJson<Rules>(*field) : Json(nullptr);
    } else if constexpr (std::is_enum_v<Field>) {
        return leafJson(toWire(field));
    } else if constexpr (IsVector<Field>::value) {
        // Starting as an array writes an empty list as [] and not as null.
        Json list = Json::array();
        for (const auto& element : field)
            list.push_back(valueJson<Rules>(element));
        return list;
    } else if constexpr (TableRecord<Field>) {
        // A nested record is written by its own rules, not by those of the record around it.
        return record::write(field);
    } else if constexpr (ForeignRecord<Field>) {
        return field.toJson();
    } else {
        static_assert(sizeof(Field) == 0, "record::write: no writing for this member type");
    }
}

template <typename Rules, typename Field>
void writeColumn(Json& json, std::string_view group, std::string_view key, unsigned flags, const Field& field)
{
    if (flags & NotWritten)
        return;
    // Omission is settled before the group is looked up, so a group whose columns are all omitted
    // does not appear as an empty object.
    if constexpr (OptionalLike<Field>) {
        if ((flags & OmitWhenAbsent) && !field.has_value())
            return;
    } else if constexpr (std::is_same_v<Field, Json>) {
        if ((flags & OmitWhenAbsent) && field.is_null())
            return;
    }
    // Indexing creates the group on its first written column and finds it again for later ones. As
    // key order is kept, the group stands where that first column put it.
    Json& target = group.empty() ? json : json[std::string(group)];
    if constexpr (std::is_same_v<Field, Json>) {
        // Writes {} for a null, a list or another value that is no object, for columns whose
        // reader expects an object.
        if ((flags & WrittenAsObject) && !field.is_object()) {
            target[std::string(key)] = Json::object();
            return;
        }
    }
    target[std::string(key)] = valueJson<Rules>(field);
}

} // namespace detail

// The record read by its table and rules; a failed result names the record and the key:
// "Studio: \"name\" is not a string".
template <TableRecord Record>
Result<Record> read(const Json& json)
{
    using Rules = typename Record::RecordRules;
    // Put before the failures caught below; it is empty when the rules do not want the record
    // named.
    const QString name = detail::recordNamed<Rules>()
        ? QString::fromUtf8(Record::kTypeName.data(), qsizetype(Record::kTypeName.size())) + QStringLiteral(": ")
        : QString();
    if (!json.is_object()) {
        const QString message = QString::fromStdString(Rules::notAnObject(detail::readName<Record>()));
        return ApiError(ErrorCode::Internal, detail::notAnObjectNamed<Rules>() ? name + message : message);
    }
    try {
        // The default record supplies the value of each column that is absent and allowed to be.
        // After a failure it is dropped, so no half-read record gets out.
        Record record;
        detail::readColumns<Rules>(json, record);
        return record;
    } catch (const detail::CompleteFailure& e) {
        return ApiError(ErrorCode::Internal, QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal, name + QString::fromUtf8(e.what()));
    }
}

// Every column that is written, in the table's order.
template <TableRecord Record>
Json write(const Record& record)
{
    // A record that writes no column still gives {} and not null.
    Json json = Json::object();
    using Rules = typename Record::RecordRules;
    Record::withColumns([&](const auto&... c) {
        (detail::writeColumn<Rules>(json, c.group, c.key, c.flags, record.*c.member), ...);
    });
    return json;
}

// One key read as a column of `Rules` would read it, for the parts of a record read by hand;
// throws ReadFailure with the rules' message.
template <typename Rules, typename Field>
void readKey(const Json& object, std::string_view key, Field& field, unsigned flags = 0)
{
    // The empty group makes the key count from the object itself. No record name is added to the
    // failure, since read() does that and is not involved unless it is the caller further up.
    detail::readColumn<Rules>(object, {}, key, flags, field);
}

} // namespace ltt::record
