#pragma once

// The Douyin sites a publish reaches, as the creator sites' stand-in serves them: the creator
// site (CSRF token, user info, upload credentials, the create request), the video and image
// upload services (every request's AWS Signature Version 4 recomputed from what arrived, with the
// credentials handed out) and the upload host (each part's CRC-32 checked against its bytes, the
// part list checked against the parts received, the cover checked likewise).
//
// The settings panels' lookups (collections a page at a time, places, users and topics) are
// checked the same way: the exact query with the browser's description, whose user agent must
// be the one the request names, and the headers each lookup sends.
//
// State lives in memory: the uploads (part sizes and checksums, not the bytes, so that a large
// file costs nothing here), the covers and the created posts.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

class DouyinSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kCreatorHost = "creator.douyin.com";
    static constexpr const char* kVideoServiceHost = "vod.bytedanceapi.com";
    static constexpr const char* kImageServiceHost = "imagex.bytedanceapi.com";
    static constexpr const char* kUploadHost = "tos-upload.douyin.test";
    static constexpr const char* kDemoUid = "71000000001";

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        std::string refusal;
        Headers headers;
    };

    struct Part {
        int number = 0;
        long long offset = 0;
        long long size = 0;
        std::string crc32;
    };

    static bool serves(const std::string& host, const std::string& path, const Headers& headers);
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers, const std::string& body);

    // The settings panels' lookups (douyin_lookup_routes.cpp).
    static bool servesLookup(const std::string& path);
    Answer lookup(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers);
    // The cursors the collection pages were asked from, in order.
    std::vector<long long> collectionCursors() const;

    // The part with this number is answered 500.
    void setFailingPart(int partNumber);
    // The apply answers list a first node without an upload host before the usable one.
    void setFirstNodeWithoutHost(bool on);
    // The next create requests get this answer (status, body) instead of a new post.
    void setCreateAnswer(std::optional<std::pair<int, std::string>> answer);
    // The csrf header values the HEAD requests get, in turn; empty: one standard token.
    void setCsrfValues(std::vector<std::optional<std::string>> values);
    void setUserInfoWithoutUid(bool on);

    // The parts of the last video upload in part order, the finish bodies, the posts' forms.
    std::vector<Part> parts() const;
    std::vector<std::string> finishBodies() const;
    std::vector<std::string> createdForms() const;
    std::vector<std::string> coverUploadHosts() const;
    int maxPartsInFlight() const;
    void clear();

private:
    struct Upload {
        std::string storeUri;
        std::string auth;
        long long fileSize = 0;
        std::map<int, Part> parts;
        bool finished = false;
        bool committed = false;
        std::string vid;
        bool startsAsVideo = false; // the part at offset 0 begins a video file
    };

    Answer creator(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                   const std::string& body);
    Answer service(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                   const Headers& headers, const std::string& body);
    Answer uploadHost(const std::string& path, const std::string& rawQuery, const Headers& headers, const std::string& body);
    std::string signatureProblem(const std::string& method, const std::string& serviceName, const std::string& path,
                                 const std::string& rawQuery, const Headers& headers, const std::string& body) const;
    std::string nextSerial();

    mutable std::mutex m_mutex;
    long long m_serial = 1000;
    std::string m_accessKey, m_secret, m_sessionToken;
    std::map<std::string, Upload> m_uploads;     // by session key
    std::map<std::string, Upload> m_coverStores; // by session key
    std::vector<Part> m_lastParts;
    std::vector<std::string> m_finishBodies;
    std::vector<std::string> m_forms;
    std::vector<std::string> m_coverHosts;
    std::set<std::string> m_committedVids;
    std::set<std::string> m_committedUris;
    int m_failingPart = 0;
    bool m_firstNodeWithoutHost = false;
    bool m_userWithoutUid = false;
    std::optional<std::pair<int, std::string>> m_createAnswer;
    std::vector<std::optional<std::string>> m_csrfValues;
    std::size_t m_csrfServed = 0;
    std::vector<long long> m_collectionCursors;
    int m_inFlight = 0;
    int m_maxInFlight = 0;
};

} // namespace ltt::backend
