#pragma once

// Small text helpers shared by the stand-in's routes.

#include <algorithm>
#include <cctype>
#include <string>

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

} // namespace ltt::backend
