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

} // namespace ltt::backend
