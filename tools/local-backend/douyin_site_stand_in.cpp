/*
 * Answers the HTTP requests of a Douyin publishing client from memory and refuses those that
 * differ from the expected form. A publish runs through it in order: creator() issues upload keys,
 * service() checks requests signed with them and opens an upload session, uploadHost() takes the
 * bytes, service() commits the session, and creator() accepts the create form naming the committed
 * video and cover. Each step leaves state in members that the next one looks up, so a skipped or
 * failed step shows as a refusal further on. creator(), service() and uploadHost() take m_mutex
 * themselves. The setters change how later requests are answered, and the getters return copies of
 * what was received.
 */
#include "local-backend/douyin_site_stand_in.h"
#include "local-backend/video_signature.h"

#include "local-backend/body_shape.h"
#include "local-backend/creator_data_stand_in.h"

#include "local-backend/local_backend.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <ctime>
#include <regex>

namespace ltt::backend {

namespace {

using DouyinJson = DouyinSiteStandIn::Json;
using DouyinAnswer = DouyinSiteStandIn::Answer;
using DouyinHeaders = DouyinSiteStandIn::Headers;

// Written without a trailing slash: the referer check appends a path to it, while the origin
// checks append a single "/".
constexpr const char* kDouyinOrigin = "https://creator.douyin.com";
// Compared as a whole, query included, with the referer of the upload auth and create requests.
constexpr const char* kDouyinPublishPage = "https://creator.douyin.com/creator-micro/content/publish?enter_from=publish_page";

// The reason goes out twice, in the body's status_msg and in the answer's fourth field, which
// douyinReply leaves empty.
DouyinAnswer douyinRefuse(int status, const std::string& why)
{
    return {status, DouyinJson {{"status_code", status}, {"status_msg", why}}.dump(), "application/json; charset=utf-8", why, {}};
}

// The HTTP status is 200 even when the body reports an error, as it does for a failed video commit
// or a mismatched part list.
DouyinAnswer douyinReply(const DouyinJson& body)
{
    return {200, body.dump(), "application/json; charset=utf-8", {}, {}};
}

// Writes the high four bits first, so the byte 0x0F becomes "0f" and each byte gives exactly two
// lowercase digits. Signatures and checksums are compared as text, so the case matters.
std::string douyinHexOf(const unsigned char* bytes, unsigned length)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < length; ++i) {
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 0xF];
    }
    return out;
}

// Gives 64 lowercase hex digits. Several callers cut a prefix from it to get values that look
// random but repeat for the same input.
std::string douyinSha256Hex(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return douyinHexOf(digest, length);
}

// Returns the 32 raw bytes, not hex, because the signing steps feed each result in as the next
// key. The length is passed to the string explicitly since the bytes may include zeros.
std::string douyinHmacSha256(const std::string& key, const std::string& text)
{
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &length);
    return std::string(reinterpret_cast<const char*>(mac), length);
}

// CRC-32 (ISO-HDLC) computed here on its own, not with the application's library.
std::string douyinCrc32Hex(const std::string& bytes)
{
    // Built once, on the first call. Initialization of a local static is thread-safe, which
    // matters because uploadHost() calls this function without holding the mutex.
    static const auto table = [] {
        std::vector<unsigned> t(256);
        for (unsigned i = 0; i < 256; ++i) {
            // Each entry is the remainder of one byte value after eight shifts of the bit-reversed
            // polynomial, lowest bit first.
            unsigned c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end. An empty body therefore
    // gives "00000000", and the text "123456789" gives "cbf43926".
    unsigned crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    crc ^= 0xFFFFFFFFu;
    // Eight digits and the terminator. The zero padding keeps leading zeros, without which a small
    // checksum would not match the header's text.
    char text[9];
    std::snprintf(text, sizeof text, "%08x", crc);
    return text;
}

// Percent-encodes as AWS Signature Version 4 wants it: letters, digits and "-_.~" stay, other
// bytes become uppercase escapes. "a b/c" gives "a%20b/c" with keepSlash, as for a path, and
// "a%20b%2Fc" without it, as for a query. A UTF-8 character is escaped byte by byte.
std::string douyinUriEncode(const std::string& text, bool keepSlash)
{
    std::string out;
    for (const char byte : text) {
        // The cast comes first because std::isalnum is undefined for negative values, which a
        // plain char can hold for bytes above 0x7F.
        const auto c = static_cast<unsigned char>(byte);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/'))
            out += byte;
        else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

// The first pair with the name wins. A missing name and an empty value both return an empty
// string, so callers cannot tell them apart. It also reads fields from the create form, whose body
// has the same pair syntax.
std::string douyinQueryValue(const std::string& rawQuery, const std::string& name)
{
    for (const auto& [key, value] : queryPairs(rawQuery)) {
        if (key == name)
            return value;
    }
    return {};
}

// Why the request's headers are not those the part's table names, empty when they are.
std::string douyinExpectHeaders(const DouyinHeaders& headers, const std::vector<std::pair<const char*, std::string>>& expected)
{
    // An empty expected value asks for the header's presence alone, with any content; the create
    // request uses this for x-secsdk-csrf-token. Checking stops at the first difference, so the
    // refusal names one header.
    for (const auto& [name, value] : expected) {
        if (!hasHeaderNamed(headers, name))
            return std::string("missing header ") + name;
        if (!value.empty() && headerNamed(headers, name) != value)
            return std::string("header ") + name + " is \"" + headerNamed(headers, name) + "\"";
    }
    return {};
}

using Kind = BodyField::Kind;

// The create form as the publish page sends it; the place, the collection and the timing only
// when the post has them.
const BodyShape& douyinCreateShape()
{
    // Entries of text_extra come in two forms told apart by type: 1 carries a hashtag's id and
    // name with an empty user_id, 0 carries a user_id with an empty hashtag_name.
    static const BodyShape shape {{
        BodyField::of("video_id", Kind::text),
        BodyField::fixedAt("ifLongTitle", "true"),
        BodyField::of("poster", Kind::text),
        BodyField::of("cover_optimized_uri", Kind::text),
        BodyField::fixedAt("cover_text_uri", ""),
        BodyField::fixedAt("cover_text", ""),
        BodyField::fixedAt("poster_delay", "0"),
        BodyField::of("challenges", Kind::array).inText(),
        BodyField::of("hashtag_source", Kind::text),
        BodyField::of("mentions", Kind::array).inText(),
        BodyField::listOfEither("text_extra",
                                {{BodyField::of("start", Kind::integer), BodyField::of("end", Kind::integer), BodyField::fixedAt("type", 1),
                                  BodyField::fixedAt("user_id", ""), BodyField::of("hashtag_id", Kind::integer),
                                  BodyField::of("hashtag_name", Kind::text)},
                                 {BodyField::of("start", Kind::integer), BodyField::fixedAt("type", 0), BodyField::of("user_id", Kind::text),
                                  BodyField::of("end", Kind::integer), BodyField::fixedAt("hashtag_name", "")}})
            .inText(),
        BodyField::of("should_sync", Kind::decimalText),
        BodyField::of("poi_id", Kind::text).leftOutOr(),
        BodyField::of("poi_name", Kind::text).leftOutOr(),
        BodyField::of("text", Kind::text),
        BodyField::fixedAt("record", "null"),
        BodyField::fixedAt("source_info", ""),
        BodyField::fixedAt("music_source", "0"),
        BodyField::fixedAt("music_id", ""),
        BodyField::of("visibility_type", Kind::decimalText),
        BodyField::of("download", Kind::decimalText),
        BodyField::fixedAt("upload_source", "1"),
        BodyField::fixedAt("is_preview", "0"),
        BodyField::of("mix_id", Kind::text).leftOutOr(),
        // A collection without its episode count is written as the word null.
        BodyField::of("mix_order", Kind::decimalText).orText("null").leftOutOr(),
        BodyField::of("timing", Kind::decimalText).leftOutOr(),
    }};
    return shape;
}

// One upload address as both apply actions return it. The client takes the store URI for the path,
// Auth for the authorization header and SessionKey for the commit.
DouyinJson douyinUploadNode(const std::string& host, const std::string& storeUri, const std::string& auth, const std::string& sessionKey,
                      const std::string& vid)
{
    DouyinJson node {{"StoreInfos", DouyinJson::array({DouyinJson {{"StoreUri", storeUri}, {"Auth", auth}, {"UploadID", "u-" + sessionKey}}})},
                     {"UploadHost", host},
                     {"SessionKey", sessionKey}};
    // Left out rather than sent empty: cover nodes pass no vid and so have no such field.
    if (!vid.empty())
        node["Vid"] = vid;
    return node;
}

} // namespace

// Decides which requests belong here: everything on the three service hosts, but on the creator
// host just the listed paths and the lookups.
bool DouyinSiteStandIn::serves(const std::string& host, const std::string& path, const Headers& headers)
{
    if (host == kVideoServiceHost || host == kImageServiceHost || host == kUploadHost)
        return true;
    if (host != kCreatorHost)
        return false;
    if (servesLookup(path))
        return true;
    // The connector asks for the user info from the site's own pages (with a referer); the
    // publisher asks without one.
    if (path == "/web/api/media/user/info")
        return !hasHeaderNamed(headers, "referer");
    // creator() treats a path it has no branch for as the create request, so a path added here
    // needs its own branch there.
    return path == "/web/api/media/anchor/search" || path == "/web/api/media/upload/auth/v5/" || path == "/web/api/media/aweme/create/";
}

// Takes no lock of its own; creator() and service() call it while holding m_mutex. The number is
// shared by keys, request ids, sessions and post ids, so consecutive sessions need not have
// consecutive numbers.
std::string DouyinSiteStandIn::nextSerial()
{
    return std::to_string(++m_serial);
}

// Picks the handler by host. Lookups are split off first, so they do not pass through creator()'s
// cookie and user-agent checks. An unrecognized host would end up in service(), so callers are
// expected to ask serves() first.
DouyinSiteStandIn::Answer DouyinSiteStandIn::handle(const std::string& method, const std::string& host, const std::string& path,
                                                    const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    if (host == kCreatorHost && servesLookup(path))
        return lookup(method, path, rawQuery, headers);
    if (host == kCreatorHost)
        return creator(method, path, rawQuery, headers, body);
    if (host == kUploadHost)
        return uploadHost(path, rawQuery, headers, body);
    return service(method, host, path, rawQuery, headers, body);
}

// Serves the token, user info, upload auth and create requests under one lock. The session cookie
// is checked before anything else, so a request without it gets 401 whatever else is wrong with
// it.
DouyinSiteStandIn::Answer DouyinSiteStandIn::creator(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                     const Headers& headers, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    if (cookieValue(headerNamed(headers, "cookie"), "sessionid_ss").empty())
        return douyinRefuse(401, "用户未登录");
    if (headerNamed(headers, "user-agent").empty())
        return douyinRefuse(400, "missing header user-agent");
    if (path == "/web/api/media/anchor/search") {
        if (method != "HEAD" && method != "GET")
            return douyinRefuse(405, "unexpected method");
        // The parameter must be there with an empty value and nothing beside it.
        if (rawQuery != "_signature=")
            return douyinRefuse(400, "unexpected query \"" + rawQuery + "\"");
        if (const std::string problem = douyinExpectHeaders(headers, {{"accept", "application/json, text/plain, */*"},
                                                                {"referer", std::string(kDouyinOrigin) + "/creator-micro/home"},
                                                                {"x-secsdk-csrf-request", "1"},
                                                                {"x-secsdk-csrf-version", "1.2.16"}});
            !problem.empty())
            return douyinRefuse(400, problem);
        // Without configured values each request gets a different token, derived from the running
        // count, so a client that reuses an old one can be told from one that asks again.
        std::optional<std::string> value = "0001000000000001," + douyinSha256Hex("csrf" + std::to_string(m_csrfServed)).substr(0, 32);
        // Configured values are handed out in order and the last one repeats. With {"a", nullopt}
        // the first answer carries "a", and the second and later ones carry no token header.
        // Subtracting 1 from the size is sound because the list is not empty here.
        if (!m_csrfValues.empty())
            value = m_csrfValues[std::min(m_csrfServed, m_csrfValues.size() - 1)];
        ++m_csrfServed;
        Answer answer {200, "", "application/json; charset=utf-8", {}, {}};
        // An empty optional still answers 200, just without the header, so the client has to
        // notice the absence itself.
        if (value)
            answer.headers.emplace_back("x-ware-csrf-token", *value);
        return answer;
    }
    if (path == "/web/api/media/user/info") {
        // An accept header is refused here, although the token and upload auth requests must send
        // one.
        if (method != "GET" || hasHeaderNamed(headers, "accept"))
            return douyinRefuse(400, "unexpected user info request");
        const DouyinJson user = CreatorDataStandIn::douyinDemoUser(m_userWithoutUid ? "" : kDemoUid);
        return douyinReply(DouyinJson {{"status_code", 0}, {"status_msg", nullptr}, {"user", user}});
    }
    if (path == "/web/api/media/upload/auth/v5/") {
        if (const std::string problem = douyinExpectHeaders(headers, {{"accept", "application/json, text/plain, */*"}, {"referer", kDouyinPublishPage}});
            !problem.empty())
            return douyinRefuse(400, problem);
        // Every auth request replaces the whole key set. Requests signed with the earlier access
        // key are then refused with InvalidAccessKeyId, even if the expiry they were given has not
        // passed.
        const std::string serial = nextSerial();
        m_accessKey = "AKLTstandin" + serial;
        m_secret = "stand-in-secret-" + douyinSha256Hex(serial).substr(0, 24);
        m_sessionToken = "stand-in-session-" + serial;
        const DouyinJson auth {{"AccessKeyID", m_accessKey}, {"SecretAccessKey", m_secret}, {"SessionToken", m_sessionToken},
                               {"ExpiredTime", epochSeconds() + 3600}};
        // The auth object is sent as JSON text inside the JSON answer, so the client has to parse
        // twice.
        return douyinReply(DouyinJson {{"ak", m_accessKey}, {"auth", auth.dump()}, {"status_code", 0}, {"status_msg", ""}});
    }
    // The create request.
    if (method != "POST")
        return douyinRefuse(405, "unexpected method");
    // regex_match needs the entire query to fit, so the order of parameters counts as well as
    // their values. Language, platform and browser version may vary, the version not being empty,
    // and msToken must be empty.
    static const std::regex query("cookie_enabled=true&screen_width=1920&screen_height=1080&browser_language=[^&]*&browser_platform=[^&]*"
                                  "&browser_name=Mozilla&browser_version=[^&]+&browser_online=true&timezone_name=Asia%2FShanghai"
                                  "&aid=1128&msToken=");
    if (!std::regex_match(rawQuery, query))
        return douyinRefuse(400, "unexpected query \"" + rawQuery + "\"");
    if (const std::string problem = douyinExpectHeaders(headers, {{"content-type", "application/x-www-form-urlencoded;charset=UTF-8"},
                                                            {"x-secsdk-csrf-request", "1"},
                                                            {"x-secsdk-csrf-token", ""},
                                                            {"bd-ticket-guard-web-version", "1"},
                                                            {"bd-ticket-guard-version", "2"},
                                                            {"bd-ticket-guard-iteration-version", "1"},
                                                            {"referer", kDouyinPublishPage},
                                                            {"origin", std::string(kDouyinOrigin) + "/"}});
        !problem.empty())
        return douyinRefuse(400, problem);
    if (const std::string difference = formDifference(queryPairs(body), douyinCreateShape()); !difference.empty())
        return douyinRefuse(400, difference);
    // A configured answer replaces the outcome only after the query, headers and form have passed.
    // It comes before the commit checks and the recording, so such a request does not appear in
    // createdForms().
    if (m_createAnswer)
        return {m_createAnswer->first, m_createAnswer->second, "application/json; charset=utf-8", {}, {}};
    const std::string vid = douyinQueryValue(body, "video_id");
    const std::string poster = douyinQueryValue(body, "poster");
    // video_id has to be a vid from a committed video, and poster the store URI of a committed
    // cover. Applying or uploading alone does not put them in these sets.
    if (!m_committedVids.count(vid) || !m_committedUris.count(poster))
        return douyinRefuse(400, "the video or the cover was never committed");
    if (douyinQueryValue(body, "text").empty())
        return douyinRefuse(400, "empty text");
    m_forms.push_back(body);
    // Built as text, so serial 12 gives "7312000000". The same id is returned in both places of
    // the answer.
    const std::string id = "73" + nextSerial() + "000000";
    return douyinReply(DouyinJson {{"status_code", 0}, {"status_msg", ""}, {"aweme", {{"aweme_id", id}}}, {"item_id", id}});
}

// Recomputes the AWS Signature Version 4 signature from the request as received and compares it
// with the one sent. Returns the first problem, or an empty string if the signature matches. It
// reads the current keys without locking, relying on service() to hold m_mutex.
std::string DouyinSiteStandIn::signatureProblem(const std::string& method, const std::string& serviceName, const std::string& path,
                                                const std::string& rawQuery, const Headers& headers, const std::string& body) const
{
    // The groups are, in order, the access key id, the date, the region, the service, the signed
    // header names and the signature. Later steps refer to them by number.
    static const std::regex shape("AWS4-HMAC-SHA256 Credential=([^/]+)/([0-9]{8})/([^/]+)/([^/]+)/aws4_request, "
                                  "SignedHeaders=([^,]+), Signature=([0-9a-f]{64})");
    std::smatch match;
    const std::string authorization = headerNamed(headers, "authorization");
    // The quoted header is cut to 40 characters to keep the message short.
    if (!std::regex_match(authorization, match, shape))
        return "unexpected authorization \"" + authorization.substr(0, 40) + "\"";
    // An empty key means no upload auth was requested yet. Without that test the reason would
    // still be a mismatch, since the pattern needs at least one character.
    if (m_accessKey.empty() || match[1].str() != m_accessKey)
        return "InvalidAccessKeyId";
    if (match[3].str() != "cn-north-1" || match[4].str() != serviceName)
        return "unexpected scope";
    if (headerNamed(headers, "x-amz-security-token") != m_sessionToken)
        return "InvalidSecurityToken";
    const std::string amzDate = headerNamed(headers, "x-amz-date");
    std::tm parsed {};
    // The date is in UTC, hence timegm and not mktime, which would apply the local zone. A
    // difference of more than 15 minutes in either direction is refused.
    if (!strptime(amzDate.c_str(), "%Y%m%dT%H%M%SZ", &parsed) || std::abs(std::difftime(std::time(nullptr), timegm(&parsed))) > 15 * 60)
        return "RequestTimeTooSkewed";
    // The day appears both in the credential scope and in the header, and the signing key is
    // derived from the former, so the two must agree.
    if (amzDate.substr(0, 8) != match[2].str())
        return "the scope's date is not the request's";
    // Hashed from the body received, so the header is checked against the actual bytes and the
    // same value then goes into the canonical request.
    const std::string payloadHash = douyinSha256Hex(body);
    if (headerNamed(headers, "x-amz-content-sha256") != payloadHash)
        return "XAmzContentSHA256Mismatch";
    std::vector<std::string> signedNames;
    std::string names = match[5].str();
    // Splits at the semicolons. When none is left, find returns npos and min clamps it to the
    // length. For "host;x-amz-date" the ranges are 0 to 4 and 5 to 15, then at becomes 16, past
    // the length of 15, and the loop ends.
    for (std::size_t at = 0; at <= names.size();) {
        const std::size_t end = std::min(names.find(';', at), names.size());
        signedNames.push_back(names.substr(at, end - at));
        at = end + 1;
    }
    // These four have to be covered by the signature; other headers may be signed too.
    for (const char* required : {"host", "x-amz-date", "x-amz-content-sha256", "x-amz-security-token"}) {
        if (std::find(signedNames.begin(), signedNames.end(), required) == signedNames.end())
            return std::string("the header ") + required + " is not signed";
    }
    std::string canonicalHeaders;
    // Follows the order the client listed and does not sort again, because the names go into the
    // canonical request in that same order.
    for (const std::string& name : signedNames) {
        if (!hasHeaderNamed(headers, name))
            return "a signed header is missing: " + name;
        canonicalHeaders += name + ":" + trimmedText(headerNamed(headers, name)) + "\n";
    }
    auto pairs = queryPairs(rawQuery);
    std::vector<std::pair<std::string, std::string>> encoded;
    for (const auto& [name, value] : pairs)
        encoded.emplace_back(douyinUriEncode(name, false), douyinUriEncode(value, false));
    // Sorted after encoding, since the standard orders the encoded names. Pairs with the same name
    // fall back to the order of their values.
    std::sort(encoded.begin(), encoded.end());
    std::string canonicalQuery;
    for (const auto& [name, value] : encoded)
        canonicalQuery += (canonicalQuery.empty() ? "" : "&") + name + "=" + value;
    // Each canonical header already ends in a newline, so the extra one produces the blank line
    // the format requires before the signed names. An empty path is signed as "/".
    const std::string request = method + "\n" + douyinUriEncode(path.empty() ? "/" : path, true) + "\n" + canonicalQuery + "\n" + canonicalHeaders
        + "\n" + names + "\n" + payloadHash;
    const std::string scope = match[2].str() + "/cn-north-1/" + serviceName + "/aws4_request";
    const std::string toSign = "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + douyinSha256Hex(request);
    // The key is narrowed step by step to day, region, service and the closing word. Each step
    // uses the previous raw result as its key, so changing the order changes the signature.
    std::string key = douyinHmacSha256("AWS4" + m_secret, match[2].str());
    key = douyinHmacSha256(key, "cn-north-1");
    key = douyinHmacSha256(key, serviceName);
    key = douyinHmacSha256(key, "aws4_request");
    const std::string mac = douyinHmacSha256(key, toSign);
    if (douyinHexOf(reinterpret_cast<const unsigned char*>(mac.data()), unsigned(mac.size())) != match[6].str())
        return "SignatureDoesNotMatch";
    return {};
}

// Handles the signed apply and commit calls for videos and covers. The signature comes first, so
// an unsigned request gets 403 before its action is even read.
DouyinSiteStandIn::Answer DouyinSiteStandIn::service(const std::string& method, const std::string& host, const std::string& path,
                                                     const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    // Any host other than the video one is treated as the image service, including its name in the
    // signing scope.
    const bool video = host == kVideoServiceHost;
    if (const std::string problem = signatureProblem(method, video ? "vod" : "imagex", path, rawQuery, headers, body); !problem.empty())
        return douyinRefuse(403, problem);
    const std::string action = douyinQueryValue(rawQuery, "Action");
    const std::string userId = douyinQueryValue(rawQuery, "user_id");
    // Built before the user check and takes a serial, so a request refused below still advances
    // the counter.
    const DouyinJson metadata {{"RequestId", nextSerial()}, {"Action", action}, {"Version", video ? "2020-11-19" : "2018-08-01"},
                               {"Service", video ? "vod" : "imagex"}, {"Region", "cn-north-1"}};
    if (userId.empty() || douyinQueryValue(rawQuery, "app_id") != "2906")
        return douyinRefuse(400, "unexpected user or app");
    if (video && method == "GET" && action == "ApplyUploadInner") {
        if (douyinQueryValue(rawQuery, "SpaceName") != "aweme" || douyinQueryValue(rawQuery, "FileType") != "video" || douyinQueryValue(rawQuery, "s").empty())
            return douyinRefuse(400, "unexpected apply query");
        // With serial 7 the session is "vsk-7", the store "tos-cn-v-0015/vsk-7" and the vid
        // "v0d00fg10000vsk-7". uploadHost() later finds the entry by the store URI, and the commit
        // finds it by the session.
        const std::string session = "vsk-" + nextSerial();
        Upload upload;
        upload.storeUri = "tos-cn-v-0015/" + session;
        upload.auth = "SpaceKey/aweme/0/:version:v2:" + douyinSha256Hex(session).substr(0, 40);
        // A missing or non-numeric size becomes 0, and the commit then reports the file as no
        // video.
        upload.fileSize = std::atoll(douyinQueryValue(rawQuery, "FileSize").c_str());
        upload.vid = "v0d00fg10000" + session;
        DouyinJson nodes = DouyinJson::array();
        // Puts an extra node without a host in front of the usable one. Its store is not
        // registered, so a client that takes the first node blindly finds nothing to upload to.
        if (m_firstNodeWithoutHost)
            nodes.push_back(douyinUploadNode("", "tos-cn-v-0015/unused", "unused", "unused-" + session, "unused"));
        nodes.push_back(douyinUploadNode(kUploadHost, upload.storeUri, upload.auth, session, upload.vid));
        m_uploads[session] = upload;
        return douyinReply(DouyinJson {{"ResponseMetadata", metadata},
                                       {"Result", {{"InnerUploadAddress", {{"UploadNodes", nodes}, {"AdvanceOption", {{"EncryptionKey", ""}}}}}}}});
    }
    if (video && method == "POST" && action == "CommitUploadInner") {
        static const BodyShape commit {{BodyField::of("SessionKey", Kind::text),
                                        BodyField::fixedAt("Functions", DouyinJson::array({DouyinJson {{"name", "GetMeta"}},
                                                                                           DouyinJson {{"name", "Snapshot"}, {"input", {{"SnapshotTime", 0}}}}}))}};
        if (const std::string difference = bodyTextDifference(body, commit); !difference.empty())
            return douyinRefuse(400, difference);
        // Parsing without exceptions yields a discarded value for bad JSON, which is_object()
        // turns down, so the session stays empty in that case.
        const DouyinJson request = DouyinJson::parse(body, nullptr, false);
        const std::string session = request.is_object() ? request.value("SessionKey", std::string()) : std::string();
        const auto it = m_uploads.find(session);
        const DouyinJson functions = DouyinJson::array({DouyinJson {{"name", "GetMeta"}}, DouyinJson {{"name", "Snapshot"}, {"input", {{"SnapshotTime", 0}}}}});
        // finished is set when the upload host accepts the part list, so a commit sent before that
        // is refused even though the session exists.
        if (it == m_uploads.end() || !it->second.finished || request.value("Functions", DouyinJson()) != functions)
            return douyinRefuse(400, "nothing finished under this session");
        if (it->second.fileSize == 0 || !it->second.startsAsVideo) {
            // The video service reads the file's facts at the commit; a file that is no video has none.
            DouyinJson failed = metadata;
            // The error travels inside the metadata of a 200 answer, and there is no Result. The
            // vid is not added to the committed ones, so a create request naming it is refused.
            failed["Error"] = {{"CodeN", 100019}, {"Code", "InvalidVideo"}, {"Message", "the uploaded file is not a video"}};
            return douyinReply(DouyinJson {{"ResponseMetadata", failed}});
        }
        it->second.committed = true;
        // This is what later allows the create request to name the vid.
        m_committedVids.insert(it->second.vid);
        // Only the store URI and the size come from the upload; dimensions, duration and codec are
        // the same for any video.
        const DouyinJson meta {{"Uri", it->second.storeUri}, {"Height", 1280}, {"Width", 720}, {"OriginHeight", 1280}, {"OriginWidth", 720},
                               {"Duration", 12.5}, {"Bitrate", 1200000}, {"Md5", ""}, {"Format", "mp4"}, {"Size", it->second.fileSize},
                               {"FileType", "video"}, {"Codec", "h264"}};
        return douyinReply(DouyinJson {{"ResponseMetadata", metadata},
                                       {"Result", {{"Results", DouyinJson::array({DouyinJson {{"Vid", it->second.vid}, {"VideoMeta", meta},
                                                                                             {"PosterUri", "tos-cn-p-0015/poster"}}})}}}});
    }
    if (!video && method == "GET" && action == "ApplyImageUpload") {
        if (douyinQueryValue(rawQuery, "ServiceId") != "vt3biyp35v")
            return douyinRefuse(400, "unexpected service id");
        const std::string session = "isk-" + nextSerial();
        Upload upload;
        upload.storeUri = "tos-cn-i-vt3biyp35v/" + session;
        upload.auth = "SpaceKey/vt3biyp35v/0/:version:v2:" + douyinSha256Hex(session).substr(0, 40);
        DouyinJson nodes = DouyinJson::array();
        // Unlike the video case, the node without a host names the same store as the usable one
        // after it, so the client must choose by host and cannot tell them apart by store.
        nodes.push_back(douyinUploadNode(m_firstNodeWithoutHost ? "" : kUploadHost, upload.storeUri, upload.auth, session, ""));
        if (m_firstNodeWithoutHost)
            nodes.push_back(douyinUploadNode(kUploadHost, upload.storeUri, upload.auth, session, ""));
        m_coverStores[session] = upload;
        return douyinReply(DouyinJson {{"ResponseMetadata", metadata}, {"Result", {{"InnerUploadAddress", {{"UploadNodes", nodes}}}}}});
    }
    if (!video && method == "POST" && action == "CommitImageUpload") {
        static const BodyShape commit {{BodyField::of("SessionKey", Kind::text)}};
        if (const std::string difference = bodyTextDifference(body, commit); !difference.empty())
            return douyinRefuse(400, difference);
        // Same tolerant parsing as for the video commit: anything but an object leaves the session
        // empty.
        const DouyinJson request = DouyinJson::parse(body, nullptr, false);
        const std::string session = request.is_object() ? request.value("SessionKey", std::string()) : std::string();
        const auto it = m_coverStores.find(session);
        if (it == m_coverStores.end() || !it->second.finished)
            return douyinRefuse(400, "no cover under this session");
        // The store URI serves as the cover's id from here on, and the create form must repeat it
        // as poster.
        m_committedUris.insert(it->second.storeUri);
        const DouyinJson plugin {{"FileName", session}, {"SourceUri", it->second.storeUri}, {"ImageUri", it->second.storeUri},
                                 {"ImageWidth", 720}, {"ImageHeight", 1280}, {"ImageMd5", ""}, {"ImageFormat", "jpeg"},
                                 {"ImageSize", it->second.fileSize}, {"FrameCnt", 1}};
        return douyinReply(DouyinJson {{"ResponseMetadata", metadata},
                                       {"Result", {{"Results", DouyinJson::array({DouyinJson {{"Uri", it->second.storeUri}, {"UriStatus", 2000}}})},
                                                   {"PluginResult", DouyinJson::array({plugin})}}}});
    }
    return douyinRefuse(404, "no such action");
}

// Receives the bytes of video parts and covers, and the closing part list. Requests carry no AWS
// signature here; they are matched by store URI and must present the Auth text given out by the
// apply call.
DouyinSiteStandIn::Answer DouyinSiteStandIn::uploadHost(const std::string& path, const std::string& rawQuery, const Headers& headers,
                                                        const std::string& body)
{
    const std::string prefix = "/upload/v1/";
    if (path.rfind(prefix, 0) != 0)
        return douyinRefuse(404, "no such upload");
    // The rest of the path is the store URI, slash included: "/upload/v1/tos-cn-v-0015/vsk-7"
    // gives "tos-cn-v-0015/vsk-7".
    const std::string storeUri = path.substr(prefix.size());
    const std::string phase = douyinQueryValue(rawQuery, "phase");
    // The checksum is computed outside the lock: the parts in flight overlap here.
    std::string crc;
    {
        // The lock is held just long enough to count the request and update the peak. Covers and
        // finish requests are counted too, not just parts.
        std::lock_guard lock(m_mutex);
        ++m_inFlight;
        m_maxInFlight = std::max(m_maxInFlight, m_inFlight);
    }
    // A finish request carries the part list and no file data, so it needs no checksum.
    if (phase != "finish")
        crc = douyinCrc32Hex(body);
    std::lock_guard lock(m_mutex);
    // The matching decrement comes before any refusal below, so a refused request does not stay
    // counted.
    --m_inFlight;
    std::map<std::string, Upload>* stores[] = {&m_uploads, &m_coverStores};
    Upload* upload = nullptr;
    bool cover = false;
    // The maps are keyed by session, but the path has just the store URI, so both are searched.
    // The pointer kept from the search stays valid because the lock is held until the return.
    for (auto* store : stores) {
        for (auto& [session, entry] : *store) {
            if (entry.storeUri == storeUri) {
                upload = &entry;
                cover = store == &m_coverStores;
            }
        }
    }
    if (!upload)
        return douyinRefuse(404, "no such store");
    if (headerNamed(headers, "authorization") != upload->auth)
        return douyinRefuse(403, "unexpected authorization");
    if (headerNamed(headers, "x-storage-u").empty() || headerNamed(headers, "user-agent").empty())
        return douyinRefuse(400, "missing x-storage-u or user-agent");
    if (cover) {
        // A cover comes whole in one request without a query, so phase is empty and the checksum
        // was computed above.
        if (!rawQuery.empty() || headerNamed(headers, "content-crc32") != crc)
            return douyinRefuse(400, "the cover's checksum is not its bytes'");
        upload->fileSize = (long long)body.size();
        // No finish phase follows for a cover, so it can be committed at once.
        upload->finished = true;
        m_coverHosts.push_back(kUploadHost);
        return douyinReply(DouyinJson {{"code", 2000}, {"apiversion", "v1"}, {"message", "Success"}, {"data", {{"crc32", crc}}}});
    }
    if (phase == "transfer") {
        // A missing or non-numeric part number reads as 0.
        const int number = std::atoi(douyinQueryValue(rawQuery, "part_number").c_str());
        // Fails each attempt at this part until the setting changes. It returns before the part is
        // stored, so a later finish lacks it.
        if (number == m_failingPart)
            return {500, "{\"error\":\"busy\"}", "application/json", "a failing part", {}};
        if (headerNamed(headers, "content-crc32") != crc)
            return douyinRefuse(400, "the part's checksum is not its bytes'");
        if (headerNamed(headers, "content-type") != "application/octet-stream" || headerNamed(headers, "origin") != std::string(kDouyinOrigin) + "/")
            return douyinRefuse(400, "unexpected part headers");
        Part part {number, std::atoll(douyinQueryValue(rawQuery, "part_offset").c_str()), (long long)body.size(), crc};
        // Stored by number, so sending a part again replaces the earlier entry and does not count
        // its size twice.
        upload->parts[number] = part;
        // The file's type is judged from the part at offset 0, whatever its number and whenever it
        // arrives. The commit relies on this flag.
        if (part.offset == 0)
            upload->startsAsVideo = looksLikeVideoStart(body);
        return douyinReply(DouyinJson {{"code", 2000}, {"apiversion", "v1"}, {"message", "Success"},
                                       {"data", {{"crc32", crc}, {"part_number", std::to_string(number)}}}});
    }
    if (phase == "finish" && douyinQueryValue(rawQuery, "uploadmode") == "part") {
        if (headerNamed(headers, "content-type") != "text/plain;charset=UTF-8")
            return douyinRefuse(400, "unexpected finish headers");
        std::string expected;
        long long total = 0;
        long long nextOffset = 0;
        // Rebuilds the expected list and checks that the parts join without gaps or overlaps. With
        // part 1 at offset 0 of 5 bytes and part 2 at offset 5 of 3 bytes, nextOffset goes 0, 5,
        // 8, and the declared file size must be 8. The list reads number, colon, checksum, joined
        // by commas.
        for (const auto& [number, part] : upload->parts) {
            expected += (expected.empty() ? "" : ",") + std::to_string(number) + ":" + part.crc32;
            if (part.offset != nextOffset)
                return douyinRefuse(400, "a part is not where the previous one ended");
            nextOffset += part.size;
            total += part.size;
        }
        // Recorded before the comparison, so finishBodies() also shows lists that did not match. A
        // gap between parts returns earlier and is not recorded.
        m_finishBodies.push_back(body);
        // The mismatch is reported by code 4001 in a 200 answer, so a client looking just at the
        // HTTP status would miss it. The upload stays unfinished and can be finished again with a
        // correct list.
        if (body != expected || total != upload->fileSize)
            return douyinReply(DouyinJson {{"code", 4001}, {"apiversion", "v1"}, {"message", "part list mismatch"}});
        upload->finished = true;
        // Replaced at each successful finish, so parts() describes the latest finished video and
        // not all of them.
        m_lastParts.clear();
        for (const auto& [number, part] : upload->parts)
            m_lastParts.push_back(part);
        // The hash is taken from the part list text, not from the file's bytes.
        return douyinReply(DouyinJson {{"code", 2000}, {"apiversion", "v1"}, {"message", "Success"},
                                       {"data", {{"hash", douyinSha256Hex(expected).substr(0, 32)}, {"key", storeUri}}}});
    }
    return douyinRefuse(400, "unexpected phase");
}

// Takes effect for parts handled after the call; one still computing its checksum is affected as
// well, since the number is read afterwards.
void DouyinSiteStandIn::setFailingPart(int partNumber)
{
    std::lock_guard lock(m_mutex);
    m_failingPart = partNumber;
}

void DouyinSiteStandIn::setFirstNodeWithoutHost(bool on)
{
    std::lock_guard lock(m_mutex);
    m_firstNodeWithoutHost = on;
}

// An empty optional brings back the normal outcome, with its commit checks and recording.
void DouyinSiteStandIn::setCreateAnswer(std::optional<std::pair<int, std::string>> answer)
{
    std::lock_guard lock(m_mutex);
    m_createAnswer = std::move(answer);
}

// Starts again from the first value. An empty list returns to derived tokens, counted from 0, so
// the tokens repeat those of an earlier run.
void DouyinSiteStandIn::setCsrfValues(std::vector<std::optional<std::string>> values)
{
    std::lock_guard lock(m_mutex);
    m_csrfValues = std::move(values);
    m_csrfServed = 0;
}

void DouyinSiteStandIn::setUserInfoWithoutUid(bool on)
{
    std::lock_guard lock(m_mutex);
    m_userWithoutUid = on;
}

std::vector<DouyinSiteStandIn::Part> DouyinSiteStandIn::parts() const
{
    std::lock_guard lock(m_mutex);
    return m_lastParts;
}

std::vector<std::string> DouyinSiteStandIn::finishBodies() const
{
    std::lock_guard lock(m_mutex);
    return m_finishBodies;
}

// Holds the raw bodies of accepted create requests, in order of arrival.
std::vector<std::string> DouyinSiteStandIn::createdForms() const
{
    std::lock_guard lock(m_mutex);
    return m_forms;
}

std::vector<std::string> DouyinSiteStandIn::coverUploadHosts() const
{
    std::lock_guard lock(m_mutex);
    return m_coverHosts;
}

// The highest number of overlapping upload requests since the last clear().
int DouyinSiteStandIn::maxPartsInFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_maxInFlight;
}

// Drops the uploads and the records, so a session opened before no longer exists. The current
// keys, the committed ids, the serial and the configured behaviour stay. m_inFlight is left alone
// because requests still running will decrement it.
void DouyinSiteStandIn::clear()
{
    std::lock_guard lock(m_mutex);
    m_uploads.clear();
    m_coverStores.clear();
    m_lastParts.clear();
    m_finishBodies.clear();
    m_forms.clear();
    m_coverHosts.clear();
    m_maxInFlight = 0;
}

} // namespace ltt::backend
