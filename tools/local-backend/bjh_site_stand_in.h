#pragma once

// The Baijiahao creator site a publish reaches, as the creator sites' stand-in serves it: app
// info, the entry page with the base token, the edit token, keyword and title recommendations,
// the image chooser, placing pictures by address or upload, crop recommendation and cut, and the
// article publish. It checks each request as the site does (headers, the tokens it handed out,
// the bodies) and keeps the placed pictures and the published articles in memory.

#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

class BjhSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kHost = "baijiahao.baidu.com";
    static constexpr long long kDemoAppId = 1790000000001;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string refusal;
        Headers headers;
    };

    static bool serves(const std::string& host, const std::string& path, const Headers& headers);
    Answer handle(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                  const std::string& body);

    // The "errno" the category tree is answered with (0: the tree).
    void setCategoryErrno(int errnoValue);

    // The next publish answers with this body instead of an article.
    void setPublishAnswer(std::optional<Json> answer);
    // The site's fetch of picture addresses gives no address (the publisher then uploads).
    void setFetchFails(bool on);
    // The crop recommendation is refused.
    void setCropFails(bool on);
    // The site's fetch of picture addresses answers without the picture's width and height.
    void setFetchWithoutSize(bool on);

    // The published forms, decoded: name -> value in the order received.
    std::vector<std::vector<std::pair<std::string, std::string>>> publishedForms() const;
    std::vector<std::string> uploadedFileNames() const;
    // "title", "sync", "choose", "coord", "cut", "publish" bodies
    std::vector<std::string> raw(const std::string& what) const;

private:
    Answer categories(const std::string& method, const std::string& rawQuery, const Headers& headers);
    Answer answerLocked(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                        const std::string& body);
    std::string placed(const std::string& source);

    mutable std::mutex m_mutex;
    long long m_serial = 5000;
    std::string m_baseToken;
    std::string m_editToken;
    std::set<std::string> m_placed;
    std::optional<Json> m_publishAnswer;
    bool m_fetchFails = false;
    bool m_cropFails = false;
    bool m_fetchWithoutSize = false;
    int m_categoryErrno = 0;
    std::vector<std::vector<std::pair<std::string, std::string>>> m_forms;
    std::vector<std::string> m_fileNames;
    std::vector<std::pair<std::string, std::string>> m_bodies;
};

} // namespace ltt::backend
