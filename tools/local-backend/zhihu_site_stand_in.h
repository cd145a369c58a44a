#pragma once

// The Zhihu sites a publish reaches, as the creator sites' stand-in serves them: the column site
// (drafts, content, cover, topics, publish), the image service (hash lookup, upload token,
// uploading status, the status read), the picture store (a PUT signed as the object-storage
// service signs, recomputed here from what arrived, the bytes checked against the announced
// hash), and on the main site the topic lookup and the answer to a question.
//
// Every request is checked as the site checks it (path, query, headers, the body's keys in their
// order and their values); one that does not pass is refused with the reason. State lives in
// memory: the drafts with their content, cover, topics and publication, the pictures, the answers.

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

class ZhihuSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kColumnHost = "zhuanlan.zhihu.com";
    static constexpr const char* kMainHost = "www.zhihu.com";
    static constexpr const char* kImageHost = "api.zhihu.com";
    static constexpr const char* kPictureHost = "zhihu-pics-upload.zhimg.com";
    // The topic lookup the back end's Zhihu configuration names.
    // The settings panel's question search on the main site.
    static constexpr const char* kQuestionSearchPath = "/api/v4/creators/search/query";
    static constexpr const char* kTopicLookupTemplate =
        "https://www.zhihu.com/api/v4/topics/autocomplete?token=%s&max_matches=5&use_similar=0";

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json;charset=UTF-8";
        std::string refusal; // why the request did not pass, empty when it did
    };

    ZhihuSiteStandIn();

    // Whether a request for `host` and `path` is one of these sites'.
    static bool serves(const std::string& host, const std::string& path);
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers, const std::string& body);

    // What the next draft requests answer instead of a new draft (none: drafts as usual).
    void setDraftAnswer(std::optional<Json> answer);
    // The column site answers the requests of one step of a publish ("content", "cover", "topics"
    // or "publish") with a busy error instead of doing them; none: every step as usual.
    void setBusyStep(std::optional<std::string> step);
    // Pictures never leave "processing".
    void setImagesStayProcessing(bool on);
    void addTopic(const std::string& id, const std::string& name);

    // The drafts by id: {"id", "title", "content", "titleImage", "topics", "published"}.
    std::vector<Json> articles() const;
    // The answers given to questions: {"question", "body"}.
    std::vector<Json> answers() const;
    // How often the status of the picture `imageId` was read.
    int statusReads(const std::string& imageId) const;
    // The bytes the picture store holds under `objectKey`.
    std::optional<std::string> picture(const std::string& objectKey) const;

    // The keywords of the question searches, decoded, in order.
    std::vector<std::string> questionQueries() const;

private:
    Answer questionSearch(const std::string& method, const std::string& rawQuery, const Headers& headers);
    struct Picture {
        std::string hash;
        std::string objectKey;
        std::string accessId;
        std::string accessKey;
        std::string token;
        bool stored = false;
        std::string status = "init";
        int processingReads = 0;
        int reads = 0;
    };

    Answer column(const std::string& method, const std::string& path, const Headers& headers, const std::string& body);
    Answer images(const std::string& method, const std::string& path, const std::string& body);
    Answer store(const std::string& method, const std::string& path, const Headers& headers, const std::string& body);
    Answer main(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                const std::string& body);
    Json* articleLocked(const std::string& id);
    std::string nextSerial();

    mutable std::mutex m_mutex;
    std::optional<Json> m_draftAnswer;
    std::optional<std::string> m_busyStep;
    bool m_staysProcessing = false;
    long long m_serial = 1700000000;
    std::map<std::string, Json> m_articles;
    std::map<std::string, Picture> m_pictures; // by image id
    std::map<std::string, std::string> m_objects; // object key -> bytes
    std::vector<std::pair<std::string, std::string>> m_topics; // id, name
    std::vector<std::string> m_questionQueries;
    std::vector<Json> m_answers;
};

} // namespace ltt::backend
