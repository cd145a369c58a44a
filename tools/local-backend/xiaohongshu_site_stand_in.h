#pragma once

// The Xiaohongshu sites a publish reaches, as the creator sites' stand-in serves them: the
// creator site's upload permits, the upload host a permit names (a PUT carrying exactly the six
// headers the host takes and the permit's token) and the API host's note submission, whose
// "X-s" must be the one the local signing script computes over the path and the body.
//
// Every request is checked as the site checks it; one that does not pass is refused with the
// reason. State lives in memory: the permits, the uploaded images, the notes.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ltt::backend {

class XiaohongshuSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kCreatorHost = "creator.xiaohongshu.com";
    static constexpr const char* kApiHost = "edith.xiaohongshu.com";
    static constexpr const char* kUploadHost = "ros-upload.xiaohongshu.com";
    static constexpr const char* kMainHost = "www.xiaohongshu.com";

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json;charset=UTF-8";
        std::string refusal;
        Headers headers; // extra answer headers
    };

    static bool serves(const std::string& host, const std::string& path);
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers, const std::string& body);

    // The settings panels' user and topic searches on the API host (xiaohongshu_lookup_routes.cpp):
    // the page's headers with the login cookie, unsigned, the body in the page's key order; and
    // the panel's place search on the main site (unsigned as well, the body {"keyword"}).
    static bool servesLookup(const std::string& host, const std::string& path);
    Answer lookup(const std::string& method, const std::string& rawQuery, const std::string& path, const std::string& body);

    // The next `count` permit requests answer 503.
    void refusePermits(int count);
    // The next `count` uploads answer 500.
    void failUploads(int count);
    // What the next note submissions answer instead (none: as usual).
    void setNoteAnswer(std::optional<Json> answer);

    // The notes: {"id", "form"}.
    std::vector<Json> notes() const;
    int permitRequests() const;
    // The bytes stored under `fileId`.
    std::optional<std::string> image(const std::string& fileId) const;

private:
    Answer permit(const std::string& rawQuery, const Headers& headers);
    Answer upload(const std::string& method, const std::string& path, const Headers& headers, const std::string& body);
    Answer note(const std::string& method, const std::string& path, const Headers& headers, const std::string& body);

    mutable std::mutex m_mutex;
    int m_refusedPermits = 0;
    int m_failedUploads = 0;
    int m_permitRequests = 0;
    std::optional<Json> m_noteAnswer;
    long long m_serial = 1040000000;
    std::map<std::string, std::string> m_tokens; // file id -> token
    std::map<std::string, std::string> m_images; // file id -> bytes
    std::vector<Json> m_notes;
};

} // namespace ltt::backend
