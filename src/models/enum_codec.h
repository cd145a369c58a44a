#pragma once

// Enumerations with wire names.
//
//   LTT_ENUM(TaskState, scheduled, inProgress, done)
//
// declares the enumeration and its name table. On the wire a value travels as the snake_case
// form of its name ("in_progress"); an unknown wire text reads as the default, the first value
// unless LTT_ENUM_DEFAULT names another. LTT_ENUM_WIRE switches an enumeration to its plain name
// (camelCase) or to its text form ("Type.value") on the wire. Values may carry explicit integers
// ("single = 1"); the codec reads them from the declaration.

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

namespace ltt {

enum class WireStyle { snakeCase, plainName, textForm };

namespace detail {
struct EnumEntry {
    QString name;
    long long value;
};
// Parses "a, b = 3, c" into names and values (implicit values continue from the last one).
std::vector<EnumEntry> parseEnumDeclaration(std::string_view list);
} // namespace detail

// Fallbacks found by ordinary lookup; LTT_ENUM_WIRE and LTT_ENUM_DEFAULT add exact overloads
// that ADL prefers.
constexpr WireStyle ltt_enumWireStyle(...) { return WireStyle::snakeCase; }
constexpr std::nullptr_t ltt_enumDefault(...) { return nullptr; }

#define LTT_ENUM(Name, ...)                                                                  \
    enum class Name { __VA_ARGS__ };                                                         \
    [[maybe_unused]] constexpr std::string_view ltt_enumDeclaration(Name) { return #__VA_ARGS__; } \
    [[maybe_unused]] constexpr std::string_view ltt_enumTypeName(Name) { return #Name; }

#define LTT_ENUM_WIRE(Name, Style)                                                           \
    [[maybe_unused]] constexpr ::ltt::WireStyle ltt_enumWireStyle(Name) { return ::ltt::WireStyle::Style; }

#define LTT_ENUM_DEFAULT(Name, Value)                                                        \
    [[maybe_unused]] constexpr Name ltt_enumDefault(Name) { return Name::Value; }

QString toSnakeCase(const QString& name);

template <typename E>
const std::vector<detail::EnumEntry>& enumEntries()
{
    static const auto entries = detail::parseEnumDeclaration(ltt_enumDeclaration(E {}));
    return entries;
}

template <typename E>
std::vector<E> enumValues()
{
    std::vector<E> out;
    for (const auto& entry : enumEntries<E>())
        out.push_back(E(entry.value));
    return out;
}

template <typename E>
QString enumName(E value)
{
    for (const auto& entry : enumEntries<E>()) {
        if (entry.value == (long long)value)
            return entry.name;
    }
    return QString::number((long long)value);
}

template <typename E>
QString enumTypeName()
{
    const auto name = ltt_enumTypeName(E {});
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// "ImageEngine.stepsCipher"
template <typename E>
QString enumTextForm(E value)
{
    return enumTypeName<E>() + QLatin1Char('.') + enumName(value);
}

template <typename E>
E enumDefault()
{
    if constexpr (std::is_same_v<decltype(ltt_enumDefault(E {})), E>)
        return ltt_enumDefault(E {});
    else
        return E(enumEntries<E>().front().value);
}

template <typename E>
QString toWire(E value)
{
    switch (ltt_enumWireStyle(value)) {
    case WireStyle::plainName:
        return enumName(value);
    case WireStyle::textForm:
        return enumTextForm(value);
    case WireStyle::snakeCase:
        break;
    }
    return toSnakeCase(enumName(value));
}

template <typename E>
std::optional<E> tryFromWire(const QString& text)
{
    for (E value : enumValues<E>()) {
        if (toWire(value) == text)
            return value;
    }
    return std::nullopt;
}

template <typename E>
E fromWire(const QString& text, E fallback)
{
    return tryFromWire<E>(text).value_or(fallback);
}

template <typename E>
E fromWire(const QString& text)
{
    return fromWire<E>(text, enumDefault<E>());
}

// Reads a value by its declared name ("inProgress"), for stored settings that keep names.
template <typename E>
std::optional<E> enumFromName(const QString& name)
{
    for (const auto& entry : enumEntries<E>()) {
        if (entry.name == name)
            return E(entry.value);
    }
    return std::nullopt;
}

} // namespace ltt
