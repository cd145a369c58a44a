/*
 * Parses and prints JSON and reads typed members out of parsed objects without throwing on a
 * missing or unfitting one. The typed readers go through jsonMember, which answers a shared null
 * for an absent key or a value that is no object, so each of them has to test just the kind it
 * wants. Where a fallback variant and an optional variant exist for text, integer and boolean, the
 * first is built on the second.
 */
#include "models/json.h"

#include <cmath>

namespace ltt {

const Json& nullJson()
{
    // Built on the first call and alive until the program ends, so a reference to it stays valid
    // after the caller returns.
    static const Json null;
    return null;
}

namespace {

// Builds the value as the library's own reader does, but stops the whole parse at the first
// container past the bound: a callback that only refused the deep value would drop it and read
// on, and every later dump() of what it kept recurses once per level.
class DepthBoundReader : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    explicit DepthBoundReader(Json& root) : Base(root, /*allow_exceptions=*/false) {}

    // The depth is tested before the base sees the container. Returning false ends sax_parse, so
    // nothing past the bound is built.
    bool start_object(std::size_t elements) { return enter() && Base::start_object(elements); }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t elements) { return enter() && Base::start_array(elements); }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

private:
    // Counts the container being opened: with the bound at 1280 the 1280th open level passes and
    // the 1281st is refused. Closing a container gives its level back, so siblings do not add up.
    bool enter() { return ++m_depth <= kMaxJsonDepth; }

    int m_depth = 0;
};

} // namespace

std::optional<Json> parseJson(const QByteArray& text)
{
    Json value;
    DepthBoundReader reader(value);
    // Strict reading refuses text after the value, so "1 2" fails instead of reading as 1.
    const bool read = Json::sax_parse(text.begin(), text.end(), &reader, nlohmann::detail::input_format_t::json,
                                      /*strict=*/true);
    if (!read || reader.is_errored() || value.is_discarded())
        return std::nullopt;
    return value;
}

std::optional<Json> parseJson(const QString& text)
{
    return parseJson(text.toUtf8());
}

QByteArray jsonBytes(const Json& value)
{
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
    // An indent of -1 keeps everything on one line.
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString jsonText(const Json& value, int indent)
{
    return toQString(value.dump(indent, ' ', false, Json::error_handler_t::replace));
}

QString jsonMapText(const Json& object)
{
    QStringList entries;
    // Just the object's own string members lose their quotes; strings deeper down keep them, so
    // {"a":"x","b":["y"]} gives {a: x, b: ["y"]}.
    for (const auto& [key, value] : object.items())
        entries << toQString(key) + QStringLiteral(": ")
                       + (value.is_string() ? toQString(value.get<std::string>()) : toQString(value.dump()));
    return QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}');
}

const Json& jsonMember(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return nullJson();
    // The reference points into the object, so it must not outlive it or a change to it.
    auto it = object.find(key);
    return it == object.end() ? nullJson() : *it;
}

QString jsonString(const Json& object, std::string_view key, const QString& fallback)
{
    return jsonOptString(object, key).value_or(fallback);
}

std::optional<QString> jsonOptString(const Json& object, std::string_view key)
{
    const Json& v = jsonMember(object, key);
    if (v.is_string())
        return toQString(v.get_ref<const std::string&>());
    return std::nullopt;
}

std::optional<qint64> jsonOptInt(const Json& object, std::string_view key)
{
    const Json& v = jsonMember(object, key);
    // Covers signed and unsigned integers; a float is cut instead, -3.9 to -3, and a NaN or
    // infinity gives no value.
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isfinite(d))
            return qint64(std::trunc(d));
    }
    return std::nullopt;
}

qint64 jsonInt(const Json& object, std::string_view key, qint64 fallback)
{
    return jsonOptInt(object, key).value_or(fallback);
}

double jsonDouble(const Json& object, std::string_view key, double fallback)
{
    const Json& v = jsonMember(object, key);
    return v.is_number() ? v.get<double>() : fallback;
}

std::optional<bool> jsonOptBool(const Json& object, std::string_view key)
{
    const Json& v = jsonMember(object, key);
    if (v.is_boolean())
        return v.get<bool>();
    return std::nullopt;
}

bool jsonBool(const Json& object, std::string_view key, bool fallback)
{
    return jsonOptBool(object, key).value_or(fallback);
}

Json jsonStringArray(const QStringList& texts)
{
    // Starting as an array makes an empty list print as [] and not as null.
    Json out = Json::array();
    for (const QString& text : texts)
        out.push_back(text.toStdString());
    return out;
}

QStringList jsonStringList(const Json& object, std::string_view key)
{
    QStringList out;
    const Json& v = jsonMember(object, key);
    if (v.is_array()) {
        for (const auto& item : v) {
            // Items of other kinds are dropped, not reported: ["a", 1, "b"] reads as a and b.
            if (item.is_string())
                out << toQString(item.get_ref<const std::string&>());
        }
    }
    return out;
}

QString jsonIdText(const Json& object, std::string_view key, const QString& fallback)
{
    const Json& v = jsonMember(object, key);
    if (v.is_string())
        return toQString(v.get_ref<const std::string&>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    // A float id loses its fraction, so 42.0 reads as "42" like the integer 42.
    if (v.is_number_float())
        return QString::number(qint64(v.get<double>()));
    return fallback;
}

} // namespace ltt
