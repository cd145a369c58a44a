#pragma once

// The object-storage service's header signature as the stand-ins recompute it: HMAC-SHA1 of the
// string to sign keyed with the secret, in Base64, and the service's 15-minute bound on the date.

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cmath>
#include <ctime>
#include <string>

namespace ltt::backend {

inline std::string hmacSha1Base64(const std::string& secret, const std::string& text)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int macLength = 0;
    if (!HMAC(EVP_sha1(), secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac,
              &macLength))
        return {};
    std::string encoded(4 * ((macLength + 2) / 3), '\0');
    EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), mac, int(macLength));
    return encoded;
}

// MD5 of the bytes as 32 lower-case hexadecimal digits (the sites' picture hashes and ids).
inline std::string md5Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0xF];
    }
    return out;
}

// The service refuses a date more than 15 minutes away from its own clock.
inline bool dateIsRecent(const std::string& date)
{
    std::tm parsed {};
    if (!strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed))
        return false;
    const std::time_t sent = timegm(&parsed);
    return std::abs(std::difftime(std::time(nullptr), sent)) < 15 * 60;
}

} // namespace ltt::backend
