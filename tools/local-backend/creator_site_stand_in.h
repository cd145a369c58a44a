#pragma once

// A stand-in for the platforms' creator sites on 127.0.0.1. The application reaches it through
// CREATOR_SITES_URL: a request for https://H/P?Q arrives as "/H/P?Q". For every profile request of
// the sixteen connectors it checks what a site checks (method, path, the headers it expects and
// those it must not get, the WeChat Channels form body, the Xiaohongshu signature and trace id)
// and answers like the site: the demo profile when the login cookie is there, the site's refusal
// when it is not, or a malformed answer when a test asks for one.
//
// It also serves each platform's login page at the address the login browser opens: a visit
// sets "ltt_site_visit", and its "登录" button (a form POST) sets the platform's login cookie
// for 30 days with Set-Cookie and leads back to the page, which then names the demo account.
//
// The sites a publish reaches are served by their own stand-ins (zhihu(), douyin(), baijiahao()), recorded here under
// their platform like the profile requests.

#include "local-backend/bjh_site_stand_in.h"
#include "local-backend/creator_data_stand_in.h"
#include "local-backend/douyin_site_stand_in.h"
#include "local-backend/kuaishou_data_stand_in.h"
#include "local-backend/kuaishou_site_stand_in.h"
#include "local-backend/raw_request_tap.h"
#include "local-backend/shipinhao_data_stand_in.h"
#include "local-backend/shipinhao_site_stand_in.h"
#include "local-backend/toutiao_site_stand_in.h"
#include "local-backend/xiaohongshu_site_stand_in.h"
#include "local-backend/zhihu_site_stand_in.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <set>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace ltt::backend {

class CreatorSiteStandIn {
public:
    enum class Mode {
        loggedIn, // the demo profile when the login cookie is there, else the refusal
        refused,  // the refusal whatever the cookies
        malformed // an answer the connector cannot read
    };

    struct Received {
        std::string method;
        std::string host; // the site's host, the first path segment
        std::string path; // the rest, from "/"
        std::string rawQuery;
        std::vector<std::pair<std::string, std::string>> headers; // names in lower case, sorted by name
        std::vector<std::string> headerNames;                     // as the client wrote them, in arrival order
        std::vector<std::string> rawHeaderLines;                  // "Name: value" as they arrived, in order
        std::string rawBody;                                      // the body as it arrived, multipart framing included
        std::string body;
        std::string platform; // the connector the request belongs to, empty when none
        int status = 0;
        std::string refusal; // why the request did not pass the site's checks, empty when it did
        bool loginPage = false; // a visit to, or the login form of, a platform's login page
        std::string header(const std::string& name) const;
        bool hasHeader(const std::string& name) const;
    };

    // Why the request's header names differ from the list its publishing or statistics request
    // carries (exactly those, in order and letter case, beside what the HTTP stack adds itself);
    // empty when they do not or the request has no such list.
    static std::string headerListProblem(const Received& received);

    CreatorSiteStandIn();
    ~CreatorSiteStandIn();
    CreatorSiteStandIn(const CreatorSiteStandIn&) = delete;
    CreatorSiteStandIn& operator=(const CreatorSiteStandIn&) = delete;

    // Listens on 127.0.0.1; port 0 picks a free one. Returns the port, or -1.
    int start(int port = 0);
    void stop();
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // The sixteen platform keys the stand-in answers for.
    static const std::vector<std::string>& platforms();
    // The login cookie (name) each site looks for.
    static std::string loginCookieName(const std::string& platform);
    // The platform's Chinese name.
    static std::string siteName(const std::string& platform);
    // The demo profile's name, avatar and id as the connector reports them.
    struct Profile {
        std::string name;
        std::string avatar;
        std::string uid;
    };
    Profile demoProfile(const std::string& platform) const;

    void setMode(const std::string& platform, Mode mode);

    // The Zhihu column site, image service, picture store and the main site's publishing calls.
    ZhihuSiteStandIn& zhihu() { return m_zhihu; }
    // The Toutiao creator site's article requests and picture uploads.
    ToutiaoSiteStandIn& toutiao() { return m_toutiao; }
    // The Xiaohongshu creator site's upload permits, the upload host and the API host's notes.
    XiaohongshuSiteStandIn& xiaohongshu() { return m_xiaohongshu; }
    // The Kuaishou creator site's publishing calls, its upload host and the signing service.
    KuaishouSiteStandIn& kuaishou() { return m_kuaishou; }
    // The statistics collection's Kuaishou requests: account check, home figures, works pages.
    KuaishouDataStandIn& kuaishouData() { return m_kuaishouData; }
    // The WeChat Channels creator site's publishing calls and its upload service.
    ShipinhaoSiteStandIn& shipinhao() { return m_shipinhao; }
    // The statistics collection's WeChat Channels post list.
    ShipinhaoDataStandIn& shipinhaoData() { return m_shipinhaoData; }
    // The Douyin creator site's publishing calls, the upload services and the upload host.
    DouyinSiteStandIn& douyin() { return m_douyin; }
    // The Baijiahao creator site's publishing calls.
    BjhSiteStandIn& baijiahao() { return m_baijiahao; }
    // The statistics collection's requests to Baijiahao and Douyin.
    CreatorDataStandIn& statistics() { return m_statistics; }

    // Requests for this site path (after the host) are held without an answer until the stall
    // is lifted or the stand-in stops: a site that accepted the connection and hangs.
    void setStalled(const std::string& path, bool on);
    // The requests a stall holds right now.
    int heldRequests() const { return m_held; }

    void setRecording(bool on);
    std::vector<Received> requests() const;
    std::vector<Received> requests(const std::string& platform) const;
    void clearRequests();
    // Called after each request is answered (outside the lock).
    void setObserver(std::function<void(const Received&)> observer);

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    bool profileRequestPasses(const Received& received) const;
    void answerLoginPage(const std::string& platform, const httplib::Request& request, Received& received,
                         httplib::Response& response);
    void record(const Received& received);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    RawRequestTap m_tap;
    std::atomic<int> m_port {-1};
    std::atomic<unsigned> m_loginSerial {0};
    std::atomic<int> m_held {0};

    mutable std::mutex m_mutex;
    std::condition_variable m_stallLifted;
    std::set<std::string> m_stalled;
    bool m_stopping = false;
    std::map<std::string, Mode> m_modes;
    std::vector<Received> m_requests;
    bool m_recording = true;
    std::function<void(const Received&)> m_observer;
    ZhihuSiteStandIn m_zhihu;
    ToutiaoSiteStandIn m_toutiao;
    XiaohongshuSiteStandIn m_xiaohongshu;
    KuaishouSiteStandIn m_kuaishou;
    KuaishouDataStandIn m_kuaishouData;
    ShipinhaoSiteStandIn m_shipinhao;
    ShipinhaoDataStandIn m_shipinhaoData;
    DouyinSiteStandIn m_douyin;
    BjhSiteStandIn m_baijiahao;
    CreatorDataStandIn m_statistics;
};

} // namespace ltt::backend
