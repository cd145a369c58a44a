#pragma once

// What the publishing stand-ins read off a request the same way: a header by its lower-case
// name, a raw query value, percent-decoding, the digests they recompute, and the checks of the
// settings panels' lookups (the headers a lookup sends, the key order of its JSON body).

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ltt::backend {

using LowerCaseHeaders = std::vector<std::pair<std::string, std::string>>;

inline std::string headerOf(const LowerCaseHeaders& headers, const std::string& name)
{
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

// The raw (still encoded) value of `name` in a query; none when absent.
inline std::optional<std::string> queryValueOf(const std::string& query, const std::string& name)
{
    std::size_t at = 0;
    while (at <= query.size()) {
        const std::size_t end = std::min(query.find('&', at), query.size());
        const std::string pair = query.substr(at, end - at);
        if (pair.rfind(name + "=", 0) == 0)
            return pair.substr(name.size() + 1);
        at = end + 1;
    }
    return std::nullopt;
}

inline std::string percentDecoded(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

inline std::string digestBytes(const std::string& bytes, const EVP_MD* type)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, type, nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

inline std::string digestHex(const std::string& bytes, const EVP_MD* type)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : digestBytes(bytes, type)) {
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    return out;
}

inline std::string digestBase64(const std::string& bytes, const EVP_MD* type)
{
    const std::string digest = digestBytes(bytes, type);
    unsigned char encoded[4 * EVP_MAX_MD_SIZE / 3 + 4];
    const int written = EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(digest.data()), int(digest.size()));
    return std::string(reinterpret_cast<const char*>(encoded), std::size_t(written));
}

// Why the headers are not the expected ones (an empty value: any non-empty one) or carry a
// forbidden one; empty when they pass.
inline std::string lookupHeaderProblem(const LowerCaseHeaders& headers, const std::vector<std::pair<std::string, std::string>>& expected,
                                       const std::vector<std::string>& forbidden = {})
{
    for (const auto& [name, value] : expected) {
        const std::string got = headerOf(headers, name);
        if (value.empty() ? got.empty() : got != value)
            return "header " + name + " is \"" + got + "\"";
    }
    for (const std::string& name : forbidden) {
        if (!headerOf(headers, name).empty())
            return "unexpected header " + name;
    }
    return {};
}

// Why the body is not a JSON object with exactly these keys in this order; empty when it is.
inline std::string jsonKeyOrderProblem(const nlohmann::ordered_json& body, const std::vector<std::string>& keys)
{
    if (!body.is_object())
        return "the body is no JSON object";
    std::vector<std::string> got;
    for (const auto& item : body.items())
        got.push_back(item.key());
    if (got == keys)
        return {};
    std::string listed;
    for (const std::string& key : got)
        listed += (listed.empty() ? "" : ",") + key;
    return "body keys are " + listed;
}

} // namespace ltt::backend
