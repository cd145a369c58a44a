#pragma once

// The WeChat Channels post list of the statistics collection, as the creator sites' stand-in
// serves it (the finder data and upload parameters it asks first are the publisher's requests,
// served by ShipinhaoSiteStandIn). A request is checked as the site checks it: the login cookie,
// the list page's headers with the account's uin as "X-WECHAT-UIN" and a device fingerprint that
// no earlier request sent, and the body byte for byte (keys in order, the page, twenty a page,
// a 13-digit text timestamp, the finder id). Posts are dated relative to the moment of the
// request; tests queue answers of their own.

#include <nlohmann/json.hpp>

#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ltt::backend {

class ShipinhaoDataStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kHost = "channels.weixin.qq.com";
    static constexpr const char* kPostListPath = "/cgi-bin/mmfinderassistant-bin/post/post_list";
    static constexpr int kPageSize = 20;
    static constexpr int kDemoPostCount = 32;
    // The demo finder account's figures, which the finder data carries.
    static constexpr long long kFans = 730;
    static constexpr long long kFeeds = 58;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        std::string refusal;
    };

    // The publisher's works lookup asks the same path without the uin header.
    static bool serves(const std::string& host, const std::string& path, const Headers& headers);
    Answer handle(const std::string& method, const Headers& headers, const std::string& body);

    // The next post list request that passes the checks gets this answer.
    void queueAnswer(int status, std::string body);
    void queueAnswer(const Json& body) { queueAnswer(200, body.dump()); }

    // The fingerprints received, in order.
    std::vector<std::string> fingerprints() const;

private:
    mutable std::mutex m_mutex;
    std::deque<Answer> m_queued;
    std::vector<std::string> m_fingerprints;
    std::set<std::string> m_seen;
};

} // namespace ltt::backend
