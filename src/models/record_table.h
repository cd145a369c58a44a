#pragma once

// A record's fields named once: one table of columns (member, JSON key, options) that drives
// reading in the record's rules and writing in key order (models/record_io.h, included where
// the record's fromJson and toJson are defined), and, through fieldRefs(), the text form, hash
// and copy of value_record.h. Equality stays the defaulted operator==.
//
//   struct Media {
//       QString id;
//       qint64 sortOrder = 0;
//       QString extra = QStringLiteral("{}");
//       LTT_RECORD(Media, record::Strict,
//                  LTT_COLUMN(id, "id"),
//                  LTT_COLUMN(sortOrder, "sort_order"),
//                  LTT_COLUMN(extra, "extra", record::keepDefault))
//       friend bool operator==(const Media&, const Media&) = default;
//   };
//
// How a value reads and writes follows from its member's type (text, integer, boolean, list of
// texts, JSON object, counts by text, wire enumeration, ISO time, a nested record or a list of
// them, also held by shared pointer, an optional of any of these); the options carry what the
// type cannot say.

#include <string>
#include <string_view>
#include <tuple>

namespace ltt::record {

enum ColumnFlag : unsigned {
    // Missing or null keeps the member's initial value, also under rules that want a value.
    KeepDefault = 1u << 0,
    // An empty optional, or a JSON member that holds null, is left out when writing instead of
    // written as null.
    OmitWhenAbsent = 1u << 1,
    // Read, never written.
    NotWritten = 1u << 2,
    // Missing or null fails the record, also under rules that keep defaults.
    Required = 1u << 3,
    // Any JSON value reads as its text form (ids the back end sends as numbers or texts); in a
    // list of texts, every element does.
    AnyValueAsText = 1u << 4,
    // A missing or null time reads as the moment of reading.
    NowWhenAbsent = 1u << 5,
    // A missing or null nested record reads as an empty object: its keys that want a value fail.
    EmptyWhenAbsent = 1u << 6,
    // A JSON member keeps any value, not only an object.
    AnyValue = 1u << 7,
    // A value of another kind keeps the member's initial value instead of failing.
    OtherKindAsDefault = 1u << 8,
    // A JSON object, or a list of texts, may also arrive as the JSON text of one; a text that
    // holds none fails.
    JsonInText = 1u << 9,
    // Written, never read: the key under which a member read by another column is written back.
    NotRead = 1u << 10,
    // A null element of a list reads as the element's initial value (an empty text, an empty record).
    NullItemAsDefault = 1u << 11,
    // A nested record may also arrive as JSON text that holds it; text that is no JSON fails.
    ObjectOrJsonText = 1u << 12,
    // A JSON member that holds no object is written as an empty one.
    WrittenAsObject = 1u << 13,
    // Any value reads as a count: an integer, a number cut toward zero, a text of an integer;
    // anything else is 0.
    AnyValueAsCount = 1u << 14,
    // An empty text reads as no value.
    EmptyTextAsAbsent = 1u << 15,
    // The value arrives only as a text that holds its JSON: a value of another kind fails as no
    // text would, an empty text is no value, a text that holds no JSON fails.
    JsonTextOnly = 1u << 16,
    // A number reads as the decimal text of its integer, cut toward zero (an id the back end sends
    // as a number or a text); any other value fails, or keeps the initial text with
    // OtherKindAsDefault.
    NumberAsText = 1u << 17,
    // A value that does not read counts as none: an optional stays empty, and an element of a
    // list takes the element's initial value (a stored record read by a reader that never fails).
    OtherKindAsAbsent = 1u << 18,
    // Read after the columns without it, so that a failure names the keys a back end checks
    // first before these.
    ReadLast = 1u << 19,
    // A JSON member holds a list, not an object.
    ListValue = 1u << 20,
    // A list reads as the number of its elements, where an integer could also stand.
    ListAsCount = 1u << 21,
};

struct ColumnOption {
    unsigned flags = 0;
    // The key of an object that holds this column's key, when the member is not at the top.
    std::string_view group {};
};

inline constexpr ColumnOption keepDefault {KeepDefault};
inline constexpr ColumnOption omitWhenAbsent {OmitWhenAbsent};
inline constexpr ColumnOption notWritten {NotWritten};
inline constexpr ColumnOption required {Required};
inline constexpr ColumnOption anyValueAsText {AnyValueAsText};
inline constexpr ColumnOption nowWhenAbsent {NowWhenAbsent};
inline constexpr ColumnOption emptyWhenAbsent {EmptyWhenAbsent};
inline constexpr ColumnOption anyValue {AnyValue};
inline constexpr ColumnOption otherKindAsDefault {OtherKindAsDefault};
inline constexpr ColumnOption jsonInText {JsonInText};
inline constexpr ColumnOption notRead {NotRead};
inline constexpr ColumnOption nullItemAsDefault {NullItemAsDefault};
inline constexpr ColumnOption objectOrJsonText {ObjectOrJsonText};
inline constexpr ColumnOption writtenAsObject {WrittenAsObject};
inline constexpr ColumnOption anyValueAsCount {AnyValueAsCount};
inline constexpr ColumnOption emptyTextAsAbsent {EmptyTextAsAbsent};
inline constexpr ColumnOption jsonTextOnly {JsonTextOnly};
inline constexpr ColumnOption numberAsText {NumberAsText};
inline constexpr ColumnOption otherKindAsAbsent {OtherKindAsAbsent};
inline constexpr ColumnOption readLast {ReadLast};
inline constexpr ColumnOption listValue {ListValue};
inline constexpr ColumnOption listAsCount {ListAsCount};
constexpr ColumnOption inside(std::string_view group)
{
    return {0, group};
}

// What a key should have held, for the message of a record that fails.
// TextListItem: a list whose element is not a text, for rules that word it apart from no list.
// JsonText: a text that should have held JSON (ObjectOrJsonText).
enum class Expect {
    Text, Integer, Real, Boolean, TextList, TextListItem, Map, Object, List, ObjectList, Time, JsonText
};

// A record's rules say how a key without a value reads, how integers read, how a nested record
// reads, and how a failure reads: failure() for a key (the record's name goes before it),
// notAnObject() whole. A family whose back end has rules of its own declares a struct of the
// same members beside its records, and may add:
//   kNestedFailurePassesOn  a nested record's failure is passed on whole, without the outer
//                           record's name and key;
//   kRecordNamed = false    a failure is not prefixed with the record's name;
//   missing(key, expected)  the failure of a key that must hold a value and has none;
//   time(key, value)        the reading of a time, throwing for a value that is none;
//   timeJson(time)          the writing of a time;
//   kAbsentAnyValueText     what a column that reads any value as text holds when it is absent;
//   absentAnyValueText()    the same, made afresh for every read (an id made on the device);
//   kPathKeys               a key or group with dots names a member of nested objects
//                           ("videos.large.url"), and a level that is missing or no object
//                           leaves the key without a value (for records that are only read);
//   nestedFailure(key, listed, message)
//                           the failure of a nested record (an element of a list when `listed`)
//                           whose own message is `message`, put after the outer record's name;
//   kNotAnObjectNamed       notAnObject() is put after the record's name like any other failure;
//   realJson(number)        the writing of a real number (a whole one as an integer);
//   enumJson(value)         the writing of a wire enumeration (in its text form).
// A record may name itself for notAnObject() in the family's words (kReadName, "a creation");
// otherwise its type name is used.
//
// The publishing records' rules: a key of a member that is not optional must hold a value, an
// integer may arrive as a float and is cut toward zero, and a nested record fails in its own
// name: "Post: \"media\" Media: \"media_url\" must be a text".
struct Strict {
    static constexpr bool kValuesRequired = true;
    static constexpr bool kCutFloats = true;
    static constexpr bool kNestedNamed = true;
    static std::string failure(std::string_view key, Expect expected, bool orNull);
    static std::string notAnObject(std::string_view typeName);
};

// The studio records' rules: a missing or null key gives the member's initial value, a present
// value of another kind fails the whole record, named after the outermost one:
// "Studio: \"name\" is not a string".
struct Lenient {
    static constexpr bool kValuesRequired = false;
    static constexpr bool kCutFloats = false;
    static constexpr bool kNestedNamed = false;
    static std::string failure(std::string_view key, Expect expected, bool orNull);
    static std::string notAnObject(std::string_view typeName);
};

template <typename Record, typename Field>
struct Column {
    using FieldType = Field;
    Field Record::*member;
    std::string_view name; // the member's name, for text forms
    std::string_view key;
    unsigned flags = 0;
    std::string_view group {};

    constexpr bool has(ColumnFlag flag) const { return (flags & flag) != 0; }
};

template <typename Record, typename Field, typename... Options>
constexpr Column<Record, Field> column(Field Record::*member, std::string_view name, std::string_view key,
                                       Options... options)
{
    Column<Record, Field> c {member, name, key};
    ((c.flags |= ColumnOption(options).flags,
      c.group = ColumnOption(options).group.empty() ? c.group : ColumnOption(options).group),
     ...);
    return c;
}

} // namespace ltt::record

// The table alone: reading and writing, without the value semantics (records that compare by
// identity). withColumns(visit) calls visit with every column; the members are templates only
// so that a file that merely includes the record does not compile its table.
#define LTT_RECORD_TABLE(Type, Rules, ...) LTT_RECORD_TABLE_NAMED(#Type, Type, Rules, __VA_ARGS__)

// A table whose record is named otherwise than its type (the kinds of a class template).
#define LTT_RECORD_TABLE_NAMED(NameText, Type, Rules, ...)                                           \
    static constexpr std::string_view kTypeName = NameText;                                          \
    using RecordRules = Rules;                                                                       \
    template <typename Self = Type, typename Visit>                                                  \
    static constexpr decltype(auto) withColumns(Visit&& visit)                                       \
    {                                                                                                \
        return static_cast<Visit&&>(visit)(__VA_ARGS__);                                             \
    }

// The table and, from it, the fields that value_record.h prints, hashes and copies.
#define LTT_RECORD(Type, Rules, ...) LTT_RECORD_NAMED(#Type, Type, Rules, __VA_ARGS__)

#define LTT_RECORD_NAMED(NameText, Type, Rules, ...)                                                 \
    LTT_RECORD_TABLE_NAMED(NameText, Type, Rules, __VA_ARGS__)                                       \
    template <typename Self = Type>                                                                  \
    auto fieldRefs() const                                                                           \
    {                                                                                                \
        const Self& self = *this;                                                                    \
        return withColumns<Self>([&](const auto&... c) { return std::tie(self.*(c.member)...); });   \
    }                                                                                                \
    template <typename Self = Type>                                                                  \
    auto fieldRefs()                                                                                 \
    {                                                                                                \
        Self& self = *this;                                                                          \
        return withColumns<Self>([&](const auto&... c) { return std::tie(self.*(c.member)...); });   \
    }

// One column of LTT_RECORD: the member, its JSON key, then any options.
#define LTT_COLUMN(member, ...) ::ltt::record::column(&Self::member, #member, __VA_ARGS__)
