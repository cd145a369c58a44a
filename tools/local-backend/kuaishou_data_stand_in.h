#pragma once

// The Kuaishou creator-site requests of the statistics collection, as the creator sites' stand-in
// serves them: the current account, the home figures and the account overview, and the works
// list pages. Each request is checked as the site checks it: the login cookie, the headers the
// page sends, the body byte for byte (its keys in order, the account's api_ph, the works query's
// local-midnight start and open end) and "__NS_sig3" against what the signing service issues for
// the body's MD5. Works are dated relative to the moment of the request, so that `make run`
// always finds some of the last six days; tests queue answers of their own per path.

#include "local-backend/creator_data_stand_in.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace ltt::backend {

class KuaishouDataStandIn {
public:
    using Json = nlohmann::ordered_json;
    using Headers = std::vector<std::pair<std::string, std::string>>; // lower-case names

    static constexpr const char* kHost = "cp.kuaishou.com";
    static constexpr const char* kCurrentAccountPath = "/rest/v2/creator/pc/authority/account/current";
    static constexpr const char* kHomeInfoPath = "/rest/cp/creator/pc/home/infoV2";
    static constexpr const char* kOverviewPath = "/rest/cp/creator/pc/home/account/overviewV2";
    static constexpr const char* kWorksPath = "/rest/cp/works/v2/video/pc/photo/list";
    // The demo account's figures.
    static constexpr long long kFans = 1860;
    static constexpr long long kLikes = 3200;
    static constexpr double kIncomes = 36.5;
    static constexpr int kPageSize = 10;

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json;charset=UTF-8";
        std::string refusal;
    };

    // The account check shares its path with the connectors' profile request, which sends a
    // form; the works list shares its path with the publisher's pending works ("queryType" "2").
    bool serves(const std::string& host, const std::string& path, const Headers& headers, const std::string& body) const;
    Answer handle(const std::string& method, const std::string& path, const std::string& rawQuery, const Headers& headers,
                  const std::string& body);

    // The next request of `path` that passes the checks gets this answer.
    void queueAnswer(const std::string& path, int status, std::string body);
    void queueAnswer(const std::string& path, const Json& body) { queueAnswer(path, 200, body.dump()); }
    void clear();

    // The api_ph a body must carry for this Cookie header; empty when any fresh value will do.
    static std::string apiPhOf(const std::string& cookieHeader);

private:
    Answer works(const std::string& body, const std::string& cookie);

    QueuedAnswers<Answer> m_queued;
};

} // namespace ltt::backend
