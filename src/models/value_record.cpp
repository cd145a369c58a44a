/*
 * Holds the text helpers behind the record templates: they split the stringised macro lists into
 * names and enum entries, hash bytes, and format numbers and names. The lists are parsed at run
 * time from the macro's own source text.
 */
#include "models/value_record.h"

#include <charconv>

namespace ltt {

namespace {
// Returns a view into the caller's text, so that text must outlive the result.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}
} // namespace

namespace detail {

std::vector<std::string_view> splitFieldNames(std::string_view list)
{
    std::vector<std::string_view> names;
    // Testing the rest after each comma lets a trailing comma pass: "a, b," gives a and b, and a
    // blank list gives no names.
    while (!trimmed(list).empty()) {
        const auto comma = list.find(',');
        names.push_back(trimmed(list.substr(0, comma)));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
    }
    return names;
}

std::size_t hashBytes(std::string_view bytes)
{
    return std::hash<std::string_view> {}(bytes);
}

std::vector<EnumEntry> parseEnumDeclaration(std::string_view list)
{
    std::vector<EnumEntry> entries;
    long long next = 0;
    for (auto item : splitFieldNames(list)) {
        const auto eq = item.find('=');
        auto name = trimmed(item.substr(0, eq));
        // A trailing underscore only dodges a keyword (delete_): it is no part of the name.
        if (name.size() > 1 && name.back() == '_')
            name.remove_suffix(1);
        long long value = next;
        if (eq != std::string_view::npos) {
            auto number = trimmed(item.substr(eq + 1));
            // Reads a plain decimal number; from_chars leaves value at next when it finds no
            // digits.
            std::from_chars(number.data(), number.data() + number.size(), value);
        }
        entries.push_back({QString::fromLatin1(name.data(), qsizetype(name.size())), value});
        // Counts on as C++ does: "a, b = 5, c" gives 0, 5 and 6.
        next = value + 1;
    }
    return entries;
}

} // namespace detail

QString doubleText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, end - buffer);
    // Keeps doubles apart from integers: 1.0 comes out of to_chars as "1" and becomes "1.0", while
    // "1e+20" stays.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString toSnakeCase(const QString& name)
{
    QString out;
    out.reserve(name.size() + 4);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // Each capital starts a new word, even within a run: "userId" gives "user_id", "HTTPCode"
        // gives "h_t_t_p_code". An underscore already there is not doubled.
        if (c.isUpper()) {
            if (i > 0 && name.at(i - 1) != QLatin1Char('_'))
                out += QLatin1Char('_');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace ltt
