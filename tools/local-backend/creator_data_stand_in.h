#pragma once

// The creator-site requests of the statistics collection, as the creator sites' stand-in serves
// them: Baijiahao's home figures, total income and works pages, and Douyin's works pages. Each
// request is checked as the site checks it (the login cookie, the referer and the other headers
// it expects, the query in its order) and answered from demo works dated relative to the moment
// of the request, so that `make run` always finds some of the last six days. Tests queue answers
// of their own per path; an empty queue answers from the demo works again.

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace ltt::backend {

class CreatorDataStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kBjhHost = "baijiahao.baidu.com";
    static constexpr const char* kDouyinHost = "creator.douyin.com";
    static constexpr const char* kBjhHomePath = "/pcui/home/index";
    static constexpr const char* kBjhIncomePath = "/author/eco/income2/newtotalincome";
    static constexpr const char* kBjhWorksPath = "/pcui/article/lists";
    static constexpr const char* kDouyinWorksPath = "/web/api/media/aweme/post/";
    // Served here only while answers are queued for it; else the publishing stand-in answers.
    static constexpr const char* kDouyinUserInfoPath = "/web/api/media/user/info";
    // The demo account's figures.
    static constexpr long long kBjhFans = 2345;
    static constexpr const char* kBjhTotalIncome = "88.50";
    static constexpr long long kDouyinFollowers = 5000;
    static constexpr const char* kDouyinFavorited = "1200";
    static constexpr long long kDouyinWorks = 42;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json;charset=UTF-8";
        std::string refusal;
    };

    bool serves(const std::string& host, const std::string& path) const;
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers);

    // The next request of `path` (one of the four above) gets this answer, after the site's
    // checks passed.
    void queueAnswer(const std::string& path, int status, std::string body);
    void queueAnswer(const std::string& path, const Json& body) { queueAnswer(path, 200, body.dump()); }
    void clear();

    // The Douyin user of the media user information, with the demo figures.
    static Json douyinDemoUser(const std::string& uid);

private:
    Answer bjh(const std::string& path, const std::string& rawQuery, const Headers& headers);
    Answer douyin(const std::string& rawQuery, const Headers& headers);

    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Answer>> m_queued;
};

} // namespace ltt::backend
