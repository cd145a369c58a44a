#pragma once

// The signatures of the local deployment's signing scripts, which the creator sites' stand-in
// recomputes from what it received: the tests' deterministic signer, the scripts `make run`
// configures (tools/local-backend/signing) and the stand-in all compute these.
//
// FNV-1a (32 bits) over the UTF-8 bytes of the inputs joined by line feeds, as 8 lower-case
// hexadecimal digits.

#include <cstdint>
#include <string>

namespace ltt::backend {

inline std::string standInDigest(const std::string& text)
{
    std::uint32_t hash = 0x811c9dc5u;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x01000193u;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(8, '0');
    for (int i = 7; i >= 0; --i) {
        out[std::size_t(i)] = kHex[hash & 0xF];
        hash >>= 4;
    }
    return out;
}

// Toutiao's "a_bogus" of a request: its full address (query without a_bogus), its form body and
// its user agent.
inline std::string standInToutiaoSignature(const std::string& address, const std::string& body, const std::string& userAgent)
{
    return "ltt-" + standInDigest(address + "\n" + body + "\n" + userAgent);
}

// Xiaohongshu's "X-s" of a request: its path and the JSON text of its data.
inline std::string standInXhsSignature(const std::string& path, const std::string& data)
{
    return "XYS_" + standInDigest(path + "\n" + data);
}

} // namespace ltt::backend
