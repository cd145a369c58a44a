#pragma once

// The one JSON type of the code base. It keeps key order (signed request bodies, displays and
// exports depend on it), indents by 2 and prints a double 8 as "8.0".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace ltt {

using Json = nlohmann::ordered_json;

inline QString toQString(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}
inline std::string toStd(const QString& text)
{
    return text.toStdString();
}

// The most containers a parsed text may nest. The deepest document the editor reads back
// (Node's 512 block levels, each an object and its "children" list, the innermost with its data,
// delta, operation and attributes) stays well inside it; an answer past it is refused whole
// rather than read by recursions that could exhaust the stack.
inline constexpr int kMaxJsonDepth = 1280;

// Parses UTF-8 JSON text; nullopt for anything malformed or nested deeper than kMaxJsonDepth
// (never throws).
std::optional<Json> parseJson(const QByteArray& text);
std::optional<Json> parseJson(const QString& text);

// Compact text of a value (the wire form), and its 2-space indented form.
QByteArray jsonBytes(const Json& value);
QString jsonText(const Json& value, int indent = -1);
// The console's map form of an object: {key: value, ...}, a string member as its bare text.
QString jsonMapText(const Json& object);

// Typed reads with defaults. A key that is absent, null or of another kind gives the default;
// numbers read as integers are cut toward zero ("total" 3.9 -> 3).
QString jsonString(const Json& object, std::string_view key, const QString& fallback = {});
std::optional<QString> jsonOptString(const Json& object, std::string_view key);
qint64 jsonInt(const Json& object, std::string_view key, qint64 fallback = 0);
std::optional<qint64> jsonOptInt(const Json& object, std::string_view key);
double jsonDouble(const Json& object, std::string_view key, double fallback = 0.0);
bool jsonBool(const Json& object, std::string_view key, bool fallback = false);
std::optional<bool> jsonOptBool(const Json& object, std::string_view key);
QStringList jsonStringList(const Json& object, std::string_view key);
// The texts as a JSON array of strings.
Json jsonStringArray(const QStringList& texts);
// One shared null value, for readers that answer a reference when a member is absent.
const Json& nullJson();
// The member, or null when absent or when `object` is no object.
const Json& jsonMember(const Json& object, std::string_view key);

// A stored id may arrive as a number or as text; both read as text.
QString jsonIdText(const Json& object, std::string_view key, const QString& fallback = {});

} // namespace ltt
