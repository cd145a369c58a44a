/*
 * Derives text, hashes and changed copies of value types from one list of their members. The
 * macros give a type its name and a tuple of references to its fields; textForm and hashValue walk
 * that tuple and hand each field to valueText or hashOf. Those two choose a branch by type at
 * compile time and return to the record functions for nested records, so containers, optionals and
 * unions of records work at any depth. A type with no matching branch fails to compile.
 */
#pragma once

// Value semantics for records, events and states, written once.
//
// A record lists its fields with LTT_FIELDS(TypeName, a, b, c); equality is the defaulted
// operator==, and from the field list it gets:
//   textForm(r)   "TypeName(a: 1, b: text, c: [x, y])"
//   hashValue(r)  a hash over the type name and the fields
//   copyWith(r, [](auto& c) { c.b = "new"; })
// A kind of a closed union names itself "Union.kind" (LTT_FIELDS_NAMED) and prints
// "ViewsEvent.loadViews()".

#include "models/enum_codec.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

namespace ltt {

namespace detail {
// Splits the stringised field list of LTT_FIELDS ("a, b, c") into names.
std::vector<std::string_view> splitFieldNames(std::string_view list);
// Built on std::hash, whose results need only agree within one run of the program, so hashes must
// not be stored or sent.
std::size_t hashBytes(std::string_view bytes);
// The shifted seed makes the result depend on order, so the same two values swapped between two
// fields will generally hash differently.
inline std::size_t hashCombine(std::size_t seed, std::size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}
} // namespace detail

// The name list and the tuple come from the same arguments, so the nth name belongs to the nth
// reference. The tuple refers to the record's own members and must not outlive the record.
#define LTT_FIELDS_NAMED(NameText, ...)                                                 \
    static constexpr std::string_view kTypeName = NameText;                            \
    static constexpr std::string_view kFieldList = #__VA_ARGS__;                       \
    auto fieldRefs() const { return std::tie(__VA_ARGS__); }                           \
    auto fieldRefs() { return std::tie(__VA_ARGS__); }

#define LTT_FIELDS(Type, ...) LTT_FIELDS_NAMED(#Type, __VA_ARGS__)

// Fields of the list above that hold secrets (login tokens): text forms end up in log lines, so
// they print "***" for a value that is set.
#define LTT_SECRET_FIELDS(...) static constexpr std::string_view kSecretFieldList = #__VA_ARGS__;

// Matches by shape, without a base class. The field list is not required here, because a record
// with a column table takes its names from there.
template <typename T>
concept ValueRecord = requires(const T& t) {
    { T::kTypeName } -> std::convertible_to<std::string_view>;
    t.fieldRefs();
};

// Matches std::optional itself only, not a const or reference form of it; callers strip those with
// remove_cvref_t first.
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsVariant : std::false_type {};
template <typename... Ts>
struct IsVariant<std::variant<Ts...>> : std::true_type {};

// --- text form of single values ---------------------------------------------------------

QString doubleText(double value);

// Declared early because the container helpers below call it. For elements such as int or QString,
// argument-dependent lookup would not find a later declaration in this namespace.
template <typename T>
QString valueText(const T& value);

namespace detail {
template <typename Seq>
QString sequenceText(const Seq& seq)
{
    QString out = QStringLiteral("[");
    bool first = true;
    for (const auto& item : seq) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        out += valueText(item);
    }
    return out + QLatin1Char(']');
}
template <typename Map>
QString mapText(const Map& map)
{
    QString out = QStringLiteral("{");
    bool first = true;
    // An explicit iterator loop, since a range-for over a Qt map yields only the values and loses
    // the keys.
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (!first)
            out += QStringLiteral(", ");
        first = false;
        // Qt map iterators offer key() and value(); those of the standard maps point to a pair.
        if constexpr (requires { it.key(); })
            out += valueText(it.key()) + QStringLiteral(": ") + valueText(it.value());
        else
            out += valueText(it->first) + QStringLiteral(": ") + valueText(it->second);
    }
    return out + QLatin1Char('}');
}
} // namespace detail

template <ValueRecord T>
QString textForm(const T& record);

// The first matching branch wins, so the order counts: exact types stand before the general tests
// they would also pass, as QString does before the sequence branch. Text is neither quoted nor
// escaped: a list holding the single string "a, b" prints as [a, b], just like a list of two. The
// result is for people to read, not for parsing back.
template <typename T>
QString valueText(const T& value)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, QString>) {
        return value;
    } else if constexpr (std::is_same_v<V, std::string> || std::is_same_v<V, std::string_view>) {
        // The size is passed on because a string_view need not end in a null character.
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
        return value ? QString::fromUtf8(value) : QStringLiteral("null");
    } else if constexpr (std::is_same_v<V, QByteArray>) {
        return QString::fromUtf8(value);
    } else if constexpr (std::is_same_v<V, bool>) {
        // Must stay before the integral branch: bool is an integral type too and would print as 1
        // or 0.
        return value ? QStringLiteral("true") : QStringLiteral("false");
    } else if constexpr (std::is_enum_v<V>) {
        return enumTextForm(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        return doubleText(double(value));
    } else if constexpr (std::is_integral_v<V>) {
        return QString::number(value);
    } else if constexpr (std::is_same_v<V, std::nullptr_t> || std::is_same_v<V, std::monostate>) {
        return QStringLiteral("null");
    } else if constexpr (IsOptional<V>::value) {
        return value ? valueText(*value) : QStringLiteral("null");
    } else if constexpr (requires { value.get(); value.operator bool(); }) { // smart pointers
        // Prints the object pointed to, not the address.
        return value ? valueText(*value) : QStringLiteral("null");
    } else if constexpr (IsVariant<V>::value) {
        return std::visit([](const auto& alt) { return valueText(alt); }, value);
    } else if constexpr (std::is_same_v<V, nlohmann::ordered_json> || std::is_same_v<V, nlohmann::json>) {
        // Returned raw, since dump() would add quotes and escapes.
        if (value.is_string())
            return QString::fromStdString(value.template get<std::string>());
        // dump() throws on strings that are not valid UTF-8, so the JSON must hold valid text.
        return QString::fromStdString(value.dump());
    } else if constexpr (std::is_same_v<V, QDateTime>) {
        // Must stay before the toString() branch, which would drop the milliseconds and print an
        // invalid time as empty text.
        return value.isValid() ? value.toString(Qt::ISODateWithMs) : QStringLiteral("null");
    } else if constexpr (ValueRecord<V>) {
        return textForm(value);
    } else if constexpr (requires { value.toString(); }) {
        return value.toString();
    } else if constexpr (requires { value.begin()->first; value.begin()->second; }
                         || requires { value.begin().key(); value.begin().value(); }) {
        return detail::mapText(value);
    } else if constexpr (requires { value.begin(); value.end(); }) {
        return detail::sequenceText(value);
    } else {
        // The condition depends on V, so it fails only when a type really reaches this branch, and
        // the error names that type.
        static_assert(sizeof(V) == 0, "valueText: no text form for this type");
    }
}

namespace detail {
// The names of a record's fields: from its column table, or from the list of LTT_FIELDS.
template <typename T>
std::vector<std::string_view> fieldNamesOf()
{
    // The names must come in the order of fieldRefs(), because textForm pairs names with values by
    // position.
    if constexpr (requires { typename T::RecordRules; }) {
        return T::withColumns([](const auto&... column) { return std::vector<std::string_view> {column.name...}; });
    } else {
        return splitFieldNames(T::kFieldList);
    }
}
} // namespace detail

template <ValueRecord T>
QString textForm(const T& record)
{
    static const auto names = detail::fieldNamesOf<T>();
    // Built once per record type; the views point into the type's static text and therefore stay
    // valid.
    static const auto secrets = [] {
        if constexpr (requires { T::kSecretFieldList; })
            return detail::splitFieldNames(T::kSecretFieldList);
        else
            return std::vector<std::string_view> {};
    }();
    const auto shown = [](std::string_view name, const auto& field) {
        QString text = valueText(field);
        // Empty text stays empty, so a log line still shows that a login token is missing. The
        // list covers this record's own fields; a nested record masks its secrets in its own
        // textForm call.
        if (!text.isEmpty() && std::find(secrets.begin(), secrets.end(), name) != secrets.end())
            return QStringLiteral("***");
        return text;
    };
    QString out = QString::fromUtf8(T::kTypeName.data(), qsizetype(T::kTypeName.size()));
    out += QLatin1Char('(');
    std::size_t index = 0;
    // A fold over the comma operator runs from left to right, so index moves in step with the
    // fields. It is also what leaves out the separator before the first field.
    std::apply(
        [&](const auto&... field) {
            ((out += (index ? QStringLiteral(", ") : QString())
                     + QString::fromUtf8(names[index].data(), qsizetype(names[index].size()))
                     + QStringLiteral(": ") + shown(names[index], field),
              ++index),
             ...);
        },
        record.fieldRefs());
    return out + QLatin1Char(')');
}

// --- hash ----------------------------------------------------------------------------------

template <typename T>
std::size_t hashOf(const T& value);

template <ValueRecord T>
std::size_t hashValue(const T& record)
{
    // Starting from the type name keeps two record types with equal field values apart.
    std::size_t seed = detail::hashBytes(T::kTypeName);
    std::apply([&](const auto&... field) { ((seed = detail::hashCombine(seed, hashOf(field))), ...); },
               record.fieldRefs());
    return seed;
}

// Equal values must give equal hashes, or lookups in hashed containers miss. A new branch
// therefore has to follow the == of its type, and an exact type has to stand before the general
// container tests.
template <typename T>
std::size_t hashOf(const T& value)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (ValueRecord<V>) {
        return hashValue(value);
    } else if constexpr (std::is_same_v<V, QString>) {
        return std::size_t(qHash(value));
    } else if constexpr (std::is_same_v<V, QByteArray>) {
        return std::size_t(qHash(value));
    } else if constexpr (std::is_same_v<V, std::string>) {
        return detail::hashBytes(value);
    } else if constexpr (std::is_enum_v<V>) {
        return std::hash<std::underlying_type_t<V>>{}(std::underlying_type_t<V>(value));
    } else if constexpr (std::is_arithmetic_v<V>) {
        return std::hash<V>{}(value);
    } else if constexpr (IsOptional<V>::value) {
        // The extra combine keeps an optional whose value hashes to 0 apart from an empty one.
        return value ? detail::hashCombine(1, hashOf(*value)) : 0;
    } else if constexpr (IsVariant<V>::value) {
        // The index is mixed in so that two alternatives with the same content hash apart.
        return detail::hashCombine(value.index(), std::visit([](const auto& a) { return hashOf(a); }, value));
    } else if constexpr (std::is_same_v<V, std::monostate>) {
        return 0;
    } else if constexpr (std::is_same_v<V, nlohmann::ordered_json> || std::is_same_v<V, nlohmann::json>) {
        return detail::hashBytes(value.dump());
    } else if constexpr (std::is_same_v<V, QDateTime>) {
        // Uses the instant, as QDateTime's == does: 12:00 UTC and 14:00 at UTC+2 are equal and
        // hash alike.
        return std::hash<qint64>{}(value.toMSecsSinceEpoch());
    } else if constexpr (requires { value.get(); }) {
        // Hashes the address, not the object, which matches the == of smart pointers. Two pointers
        // to equal objects can thus print the same text and still hash differently.
        return std::hash<const void*>{}(value.get());
    } else if constexpr (requires { value.begin()->first; }) {
        // Folds the entries in iteration order, so equal maps must iterate alike, as the sorted
        // std::map and QMap do.
        std::size_t seed = 7;
        for (const auto& [k, v] : value)
            seed = detail::hashCombine(detail::hashCombine(seed, hashOf(k)), hashOf(v));
        return seed;
    } else if constexpr (requires { value.begin().key(); }) {
        std::size_t seed = 7;
        for (auto it = value.begin(); it != value.end(); ++it)
            seed = detail::hashCombine(detail::hashCombine(seed, hashOf(it.key())), hashOf(it.value()));
        return seed;
    } else if constexpr (requires { value.begin(); }) {
        // Differs from the 7 of maps and the 0 of an empty optional, so an empty list hashes apart
        // from both.
        std::size_t seed = 3;
        for (const auto& item : value)
            seed = detail::hashCombine(seed, hashOf(item));
        return seed;
    } else {
        static_assert(sizeof(V) == 0, "hashOf: no hash for this type");
    }
}

// --- copy with changes ---------------------------------------------------------------------

template <typename T, typename Change>
[[nodiscard]] T copyWith(T record, Change&& change)
{
    // Changes the by-value parameter, so the caller's record stays as it was; pass an rvalue to
    // avoid the copy. Whatever change returns is ignored.
    std::forward<Change>(change)(record);
    return record;
}

// The text form of whichever kind a closed union holds.
template <typename... Ts>
QString textForm(const std::variant<Ts...>& value)
{
    return std::visit([](const auto& alt) { return valueText(alt); }, value);
}

} // namespace ltt

// Lets a record that also has operator== be a key in std::unordered_map or std::unordered_set.
template <ltt::ValueRecord T>
struct std::hash<T> {
    std::size_t operator()(const T& value) const { return ltt::hashValue(value); }
};
