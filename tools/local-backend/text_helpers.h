#pragma once

// Small text helpers shared by the stand-in's routes.

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

namespace ltt::backend {

inline std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// Characters, not bytes, of UTF-8 text.
inline std::size_t utf8Length(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// UTF-8 text in pieces of `size` characters (the last one shorter), never splitting one.
inline std::vector<std::string> utf8Pieces(const std::string& text, std::size_t size)
{
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t characters = 0;
    for (char c : text) {
        const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (starts && characters == size) {
            pieces.push_back(piece);
            piece.clear();
            characters = 0;
        }
        characters += starts ? 1 : 0;
        piece.push_back(c);
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

// The text without the white space around it.
inline std::string trimmedText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

inline long long epochSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The time now in UTC as "2024-05-01T10:00:00Z".
inline std::string utcIsoNow()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc {};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The time `secondsAgo` before now in UTC, as utcIsoNow writes it (a negative count is ahead).
inline std::string utcIsoAgo(long long secondsAgo)
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - std::time_t(secondsAgo);
    std::tm utc {};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// Text safe to stand inside HTML, attribute values included.
inline std::string htmlEscape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// An id or text as the client sends it: a text as it is, a number in its JSON form, else "".
inline std::string wireText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number())
        return value.dump();
    return {};
}

// The value of header `name` (lower case) among a request's headers, empty when it is absent.
inline std::string requestHeader(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name)
{
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

// The value of cookie `name` in a Cookie header, empty when it is absent.
inline std::string cookieValue(const std::string& header, const std::string& name)
{
    std::size_t at = 0;
    while (at < header.size()) {
        const std::size_t end = std::min(header.find(';', at), header.size());
        std::string pair = header.substr(at, end - at);
        pair.erase(0, pair.find_first_not_of(' '));
        const std::size_t eq = pair.find('=');
        if (eq != std::string::npos && pair.substr(0, eq) == name)
            return pair.substr(eq + 1);
        at = end + 1;
    }
    return {};
}

// Now in local time, by default as "yyyy-MM-ddTHH:mm:ss" (how the service writes creation times).
inline std::string localTimeText(const char* format = "%Y-%m-%dT%H:%M:%S")
{
    const std::time_t time = std::time(nullptr);
    std::tm local {};
    localtime_r(&time, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// The value of `name` among headers with lower-case names; empty when absent.
inline std::string headerNamed(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name)
{
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

inline bool hasHeaderNamed(const std::vector<std::pair<std::string, std::string>>& headers, const std::string& name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return header.first == name; });
}

} // namespace ltt::backend
