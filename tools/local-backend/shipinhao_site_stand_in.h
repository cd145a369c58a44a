#pragma once

// The WeChat Channels sites a publish reaches, as the creator sites' stand-in serves them: the
// creator site's finder data (JSON body), upload parameters, clip registration, post and works
// list; the upload service's upload ids, parts, part listing and completion.
//
// It checks what it receives (the login cookie, the auth key as "Authorization", "X-Arguments"
// against the announced file, the block layout, every part's size and the cover's "Content-MD5",
// the post's media addresses) and refuses with the reason what does not pass. A post becomes a
// work in the list, its thumbnail carrying the cover's encfilekey.
//
// The settings panels' lookups (collections, activities, places, finder accounts) are checked
// for the envelope of the assistant API: the operation's fields, then the envelope's, in order,
// a 13-digit text "timestamp", the finder id each operation names and the headers it sends.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ltt::backend {

class ShipinhaoSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kCreatorHost = "channels.weixin.qq.com";
    static constexpr const char* kUploadHost = "finderassistancea.video.qq.com";
    static constexpr const char* kDownloadHost = "finderdl.video.qq.com";
    static constexpr const char* kAuthKey = "sph-auth-key-77f1";
    static constexpr long long kUin = 3080012345LL;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string refusal;
    };

    static bool serves(const std::string& host, const std::string& path, const std::string& body);
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers, const std::string& body);

    // What a creator-site path answers instead ("auth/auth_data", "helper/helper_upload_params",
    // "post/post_clip_video", "post/post_create"); none: as usual.
    void setAnswer(const std::string& api, std::optional<Json> answer);
    // The number of list requests before the posted work shows up (-1: never).
    void setListingsBeforeWorkShows(int count);
    // The video part of this number answers without "ETag" (0: none does).
    void setPartWithoutETag(long long part);

    // The settings panels' lookups (shipinhao_lookup_routes.cpp); none for another operation.
    static bool servesLookup(const std::string& api);

    std::vector<Json> posts() const;
    // The part sizes received per upload, in part order.
    std::vector<std::vector<long long>> partSizes() const;
    std::vector<Json> blockLayouts() const;
    int listings() const;
    int completions() const;

private:
    struct Upload {
        std::string arguments;
        long long size = 0;
        std::map<long long, long long> parts; // part -> bytes
        bool cover = false;
        bool startsAsVideo = false; // part 1 begins a video file
    };
    Answer creator(const std::string& api, const Headers& headers, const std::string& body);
    Answer lookup(const std::string& api, const Headers& headers, const Json& request);
    Answer uploads(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                   const std::string& body);

    mutable std::mutex m_mutex;
    std::map<std::string, Json> m_answers;
    int m_listingsBeforeWorkShows = 0;
    int m_listings = 0;
    long long m_partWithoutETag = 0;
    int m_completions = 0;
    long long m_serial = 1;
    std::map<std::string, Upload> m_uploads; // by upload id
    std::vector<std::string> m_uploadOrder;
    std::vector<Json> m_layouts;
    std::vector<Json> m_posts;
    std::vector<Json> m_works;
};

} // namespace ltt::backend
