#pragma once

// The Toutiao creator site a publish reaches, as the creator sites' stand-in serves it: the
// article requests (draft and publish, each checked for the "a_bogus" the local signing script
// computes over the full address, the form body and the user agent) and the picture uploads of
// covers and article images.
//
// Every request is checked as the site checks it (path, query, headers, the form's keys in their
// order); one that does not pass is refused with the reason. State lives in memory: the articles
// with their form, covers and publication, the uploaded pictures.

#include <nlohmann/json.hpp>

#include <mutex>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

class ToutiaoSiteStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kHost = "mp.toutiao.com";
    // The settings panel's city list, asked with the page's headers and without cookies.
    static constexpr const char* kCityPath = "/toutiao/normandy/mp/city_district/";

    struct Upload {
        std::string field;
        std::string fileName;
        std::string content;
    };
    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        std::string refusal;
    };

    static bool serves(const std::string& host, const std::string& path);
    Answer handle(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                  const std::string& body, const std::vector<Upload>& uploads);

    // What the next draft (save 0) or publish (save 1) request answers instead (none: as usual).
    void setDraftAnswer(std::optional<Json> answer);
    void setPublishAnswer(std::optional<Json> answer);
    // The n-th cover upload (from 1) answers a code other than 0.
    void refuseCoverUpload(int nth);

    // The articles: {"pgc_id", "title", "content", "form", "covers", "published"}.
    std::vector<Json> articles() const;
    // The forms of every article request, in arrival order, each as {key: value text}.
    std::vector<Json> forms() const;
    int coverUploads() const;

private:
    Answer article(const std::string& rawQuery, const Headers& headers, const std::string& body);
    Answer picture(const std::string& rawQuery, const std::vector<Upload>& uploads);

    mutable std::mutex m_mutex;
    std::optional<Json> m_draftAnswer;
    std::optional<Json> m_publishAnswer;
    std::set<int> m_refusedCovers;
    int m_coverUploads = 0;
    long long m_serial = 7300000000000000000LL;
    std::map<std::string, Json> m_articles;
    std::vector<Json> m_forms;
    std::set<std::string> m_pictures; // image uris
};

} // namespace ltt::backend
