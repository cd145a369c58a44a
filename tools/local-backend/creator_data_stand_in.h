#pragma once

// The creator-site requests of the statistics collection, as the creator sites' stand-in serves
// them: Baijiahao's home figures, total income and works pages, Douyin's works pages, Toutiao's
// home statistics and content list, Xiaohongshu's profile and notes, and Zhihu's account record,
// creations, realtime figures, income and homepage cards. Each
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

// The answers tests queue per path: each goes to the next request of its path that passed the
// site's checks, and with none queued the stand-in's own answer stands.
template <typename Answer>
class QueuedAnswers {
public:
    void push(const std::string& path, Answer answer)
    {
        std::lock_guard lock(m_mutex);
        m_queued[path].push_back(std::move(answer));
    }
    bool has(const std::string& path) const
    {
        std::lock_guard lock(m_mutex);
        const auto queued = m_queued.find(path);
        return queued != m_queued.end() && !queued->second.empty();
    }
    Answer takeOr(const std::string& path, Answer own)
    {
        std::lock_guard lock(m_mutex);
        auto queued = m_queued.find(path);
        if (queued == m_queued.end() || queued->second.empty())
            return own;
        Answer answer = std::move(queued->second.front());
        queued->second.pop_front();
        return answer;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_queued.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<Answer>> m_queued;
};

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
    static constexpr const char* kToutiaoHost = "mp.toutiao.com";
    static constexpr const char* kToutiaoHomePath = "/mp/fe_api/home/merge_v2";
    static constexpr const char* kToutiaoContentsPath = "/mp/agw/creator_center/list";
    static constexpr const char* kXhsHost = "creator.xiaohongshu.com";
    static constexpr const char* kXhsProfilePath = "/api/galaxy/creator/home/personal_info";
    static constexpr const char* kXhsNotesPath = "/api/galaxy/creator/note/user/posted";
    static constexpr const char* kZhihuHost = "www.zhihu.com";
    static constexpr const char* kZhihuMePath = "/api/v4/me";
    static constexpr const char* kZhihuCreationsPath = "/api/v4/creators/creations/v2/article";
    static constexpr const char* kZhihuRealtimePath = "/api/v4/creators/analysis/realtime/member/aggr";
    static constexpr const char* kZhihuIncomePath = "/api/v4/creators/money/card";
    static constexpr const char* kZhihuHomepagePath = "/api/v4/creators/new_task/homepage_card";
    // Served here only while answers are queued for it; else the publishing stand-in answers.
    static constexpr const char* kDouyinUserInfoPath = "/web/api/media/user/info";
    // The demo account's figures.
    static constexpr long long kBjhFans = 2345;
    static constexpr const char* kBjhTotalIncome = "88.50";
    static constexpr long long kDouyinFollowers = 5000;
    static constexpr const char* kDouyinFavorited = "1200";
    static constexpr long long kDouyinWorks = 42;
    static constexpr const char* kToutiaoSubscribers = "3456";
    static constexpr long long kToutiaoIncome = 128;
    static constexpr long long kXhsFans = 6789;
    static constexpr long long kZhihuFollowers = 4321;
    static constexpr long long kZhihuIncomeTotal = 960;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json;charset=UTF-8";
        std::string refusal;
    };

    bool serves(const std::string& host, const std::string& path, const std::string& rawQuery = {}) const;
    // The platform key a served host belongs to.
    static std::string platformOf(const std::string& host);
    Answer handle(const std::string& method, const std::string& host, const std::string& path, const std::string& rawQuery,
                  const Headers& headers);

    // The next request of `path` (one of the paths above) gets this answer, after the site's
    // checks passed.
    void queueAnswer(const std::string& path, int status, std::string body);
    void queueAnswer(const std::string& path, const Json& body) { queueAnswer(path, 200, body.dump()); }
    void clear();

    // The Douyin user of the media user information, with the demo figures.
    static Json douyinDemoUser(const std::string& uid);

private:
    Answer bjh(const std::string& path, const std::string& rawQuery, const Headers& headers);
    Answer douyin(const std::string& rawQuery, const Headers& headers);
    Answer toutiao(const std::string& path, const std::string& rawQuery, const Headers& headers);
    Answer xhs(const std::string& path, const std::string& rawQuery, const Headers& headers);
    Answer zhihu(const std::string& path, const std::string& rawQuery, const Headers& headers);

    QueuedAnswers<Answer> m_queued;
};

} // namespace ltt::backend
