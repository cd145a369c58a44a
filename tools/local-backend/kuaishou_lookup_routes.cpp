/*
 * Answers the creator site's small lookup requests from fixed demo data: domain list, collections,
 * city, places, friends and topics. KuaishouSiteStandIn::handle sends a path here when
 * servesLookup knows it, and lookup then checks cookie, referer and query before it looks at
 * method, headers, body token and the path's own fields. The first check that fails ends the
 * request with a refusal naming the reason. Apart from the count of city requests and the switch
 * that drops the city's data, both under m_mutex, the answers depend on the request alone.
 */
#include "local-backend/kuaishou_site_stand_in.h"

#include "local-backend/site_request_helpers.h"
#include "local-backend/text_helpers.h"

#include <regex>

namespace ltt::backend {

namespace {

using KsLookupJson = KuaishouSiteStandIn::Json;
using KsLookupAnswer = KuaishouSiteStandIn::Answer;

// Compared as a whole for each lookup, the place requests under /rest/zt/ included.
constexpr const char* kKsLookupReferer = "https://cp.kuaishou.com/article/publish/video";
// The query of the place requests up to the token, which is appended before comparing. The raw
// query is compared undecoded, so the slash has to arrive as %2F.
constexpr const char* kKsLookupPoiQuery = "kpn=kuaishou_cp&subBiz=CP%2FCREATOR_PLATFORM&kpf=PC_WEB&kuaishou.web.cp.api_ph=";
constexpr const char* kKsLookupCity = "杭州市";
constexpr double kKsLookupLatitude = 30.27415;
constexpr double kKsLookupLongitude = 120.15515;

// The reason goes out twice, in the JSON message for the client and as the answer's last field.
KsLookupAnswer ksLookupRefuse(const std::string& why)
{
    return {400, KsLookupJson {{"result", 109}, {"message", why}}.dump(), "application/json;charset=UTF-8", why};
}

// Wraps the fields of data in the envelope each lookup shares. They are merged at the top level,
// beside "result", so a route passes its own "data" or "locations" key.
KsLookupAnswer ksLookupReply(KsLookupJson data)
{
    KsLookupJson body {{"result", 1}};
    for (auto& [key, value] : data.items())
        body[key] = std::move(value);
    // Set after the merge, so these two values win over fields of the same name in data.
    body["currentTime"] = 1734300000000LL;
    body["hostName"] = "stand-in";
    return {200, body.dump(), "application/json;charset=UTF-8", {}};
}

// The api_ph the account's cookie names, or none (the page makes one up then).
std::optional<std::string> ksLookupCookieToken(const std::string& cookie)
{
    // The search finds the token anywhere in the header, and the capture ends at the first
    // character outside a-z and 0-9: "userId=5; kuaishou.web.cp.api_ph=ab12; x=1" gives "ab12".
    static const std::regex pattern("kuaishou\\.web\\.cp\\.api_ph=([a-z0-9]+)");
    std::smatch match;
    if (std::regex_search(cookie, match, pattern))
        return match[1].str();
    return std::nullopt;
}

// A token named by the cookie must be matched exactly; without one, 32 lower-case hex digits will
// do. An empty token fails both ways, because the cookie pattern needs at least one character.
bool ksLookupTokenFits(const std::string& token, const std::string& cookie)
{
    const std::optional<std::string> named = ksLookupCookieToken(cookie);
    return named ? token == *named : std::regex_match(token, std::regex("[0-9a-f]{32}"));
}

// Places differ only in id and title. The id is sent both as a number and as text, and the two
// must agree.
KsLookupJson ksLookupPlace(long long id, const std::string& title)
{
    return KsLookupJson {{"id", id}, {"title", title}, {"address", "西湖区" + title}, {"city", kKsLookupCity}, {"category", 1},
                         {"latitude", kKsLookupLatitude}, {"longitude", kKsLookupLongitude}, {"idString", std::to_string(id)}};
}

} // namespace

// Whole paths only, no prefixes. A path added here also needs a branch in lookup, or it ends in a
// refusal there.
bool KuaishouSiteStandIn::servesLookup(const std::string& path)
{
    static const std::vector<std::string> paths {
        "/rest/cp/works/v2/video/pc/upload/domain/list", "/rest/cp/works/v2/collection/brief/list", "/rest/cp/works/v2/common/pc/ip2poi",
        "/rest/zt/location/wi/poi/nearby", "/rest/zt/location/wi/poi/search", "/rest/cp/works/v2/video/pc/at/list",
        "/rest/cp/works/v2/video/pc/tag/search"};
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

KuaishouSiteStandIn::Answer KuaishouSiteStandIn::lookup(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                        const Headers& headers, const std::string& body)
{
    // Taken here because handle calls lookup before it locks m_mutex itself; locking in both would
    // block on a mutex that is not recursive.
    std::lock_guard lock(m_mutex);
    const std::string cookie = headerOf(headers, "cookie");
    if (cookie.find("userId=") == std::string::npos)
        return ksLookupRefuse("no login cookie");
    if (headerOf(headers, "referer") != kKsLookupReferer)
        return ksLookupRefuse("unexpected referer \"" + headerOf(headers, "referer") + "\"");
    // Only the place requests carry a query. Theirs is checked further down, once the token from
    // the body is known.
    const bool zt = path.rfind("/rest/zt/", 0) == 0;
    if (!zt && !rawQuery.empty())
        return ksLookupRefuse("unexpected query \"" + rawQuery + "\"");

    // Stands before the POST check and the token check, since this request is a GET and has no
    // body to hold a token.
    if (path == "/rest/cp/works/v2/video/pc/upload/domain/list") {
        if (method != "GET" || !body.empty())
            return ksLookupRefuse("the domain list is a GET without a body");
        return ksLookupReply({{"data", {{{"firstDomain", "生活"}, {"secondDomain", {"美食", "旅行"}}},
                                        {{"firstDomain", "科技"}, {"secondDomain", {"数码", "互联网"}}}}},
                              {"message", "成功"}});
    }
    if (method != "POST")
        return ksLookupRefuse("unexpected method " + method);
    // The topic search differs from the other POST lookups in two ways: its content type names the
    // charset, and it must send a user agent.
    const bool tagSearch = path == "/rest/cp/works/v2/video/pc/tag/search";
    const std::string contentType = tagSearch ? "application/json;charset=UTF-8" : "application/json";
    if (const std::string problem = lookupHeaderProblem(headers, {{"content-type", contentType}}); !problem.empty())
        return ksLookupRefuse(problem);
    if (tagSearch && headerOf(headers, "user-agent").empty())
        return ksLookupRefuse("missing header user-agent");
    // Parsing without exceptions turns broken JSON into a value that is no object. The token then
    // stays empty and the token check refuses the request, so the code below can rely on an
    // object.
    const KsLookupJson request = KsLookupJson::parse(body, nullptr, false);
    const auto keysProblem = [&](const std::vector<std::string>& keys) { return jsonKeyOrderProblem(request, keys); };
    const std::string token = request.is_object() ? request.value("kuaishou.web.cp.api_ph", "") : std::string();
    if (!ksLookupTokenFits(token, cookie))
        return ksLookupRefuse("kuaishou.web.cp.api_ph is not the account's");

    if (path == "/rest/cp/works/v2/collection/brief/list" || path == "/rest/cp/works/v2/common/pc/ip2poi") {
        if (const std::string problem = keysProblem({"kuaishou.web.cp.api_ph"}); !problem.empty())
            return ksLookupRefuse(problem);
        if (path == "/rest/cp/works/v2/collection/brief/list")
            return ksLookupReply({{"data", {{{"collectionId", 9100001}, {"photoSize", 3}, {"title", "旅行日记"}},
                                            {{"collectionId", 9100002}, {"photoSize", 12}, {"title", "美食探店"}}}},
                                  {"message", "成功"}});
        // Counted only after the checks have passed, but before the switch below, so an answer
        // without data counts too.
        ++m_cityRequests;
        if (m_cityWithoutData)
            return ksLookupReply({{"message", "unknown address"}});
        return ksLookupReply({{"message", "成功"},
                              {"data", {{"country", "中国"}, {"countryOrRegion", "中国"}, {"province", "浙江省"}, {"isp", "电信"},
                                        {"city", kKsLookupCity}, {"longitude", kKsLookupLongitude}, {"latitude", kKsLookupLatitude},
                                        {"inChina", true}}}});
    }
    if (zt) {
        // Ties the query to the body: with the token "ab12" in the body, the query must end in
        // "api_ph=ab12".
        if (rawQuery != kKsLookupPoiQuery + token)
            return ksLookupRefuse("unexpected query \"" + rawQuery + "\"");
        const bool nearby = path == "/rest/zt/location/wi/poi/nearby";
        if (const std::string problem = nearby ? keysProblem({"location", "count", "kuaishou.web.cp.api_ph"})
                                               : keysProblem({"cityName", "count", "keyword", "pcursor", "kuaishou.web.cp.api_ph"});
            !problem.empty())
            return ksLookupRefuse(problem);
        // A JSON comparison, so the number 20 passes and the text "20" does not.
        if (request["count"] != 20)
            return ksLookupRefuse("count is not 20");
        KsLookupJson places = KsLookupJson::array();
        if (nearby) {
            // Checks the form, not the range: "30.27,120.15" passes, while a space after the comma
            // or a missing location is refused.
            if (!std::regex_match(request.value("location", ""), std::regex("-?[0-9.]+,-?[0-9.]+")))
                return ksLookupRefuse("location is not \"lat,lng\"");
            places = {ksLookupPlace(5500001, "西湖文化广场"), ksLookupPlace(5500002, "武林广场")};
        } else {
            // The default "x" makes an absent pcursor fail like a filled one; an empty default
            // would let it through.
            if (request.value("pcursor", "x") != "")
                return ksLookupRefuse("pcursor is not empty");
            // City and keyword come back joined in the title, so a caller can see that both
            // arrived: "杭州市" and "西湖" give "杭州市西湖".
            const std::string keyword = request.value("keyword", "");
            // array(): a braced list of one JSON value is that value itself under clang, not an array.
            places = KsLookupJson::array({ksLookupPlace(5500003, request.value("cityName", "") + keyword)});
        }
        return ksLookupReply({{"locations", places}, {"pcursor", "no_more"}, {"message", "成功"}});
    }
    if (path == "/rest/cp/works/v2/video/pc/at/list") {
        if (const std::string problem = keysProblem({"atType", "pageCount", "pageSize", "kuaishou.web.cp.api_ph"}); !problem.empty())
            return ksLookupRefuse(problem);
        if (request["atType"] != 4 || request["pageCount"] != 1 || request["pageSize"] != 20)
            return ksLookupRefuse("unexpected friend list page");
        return ksLookupReply({{"data", {{"list", {{{"userName", "快手好友甲"}, {"userId", 3300001}, {"fansCount", 120}, {"headUrl", "https://p1.kuaishou.test/a.jpg"}},
                                                  {{"userName", "快手好友乙"}, {"userId", 3300002}, {"fansCount", 45}, {"headUrl", "https://p1.kuaishou.test/b.jpg"}}}}}},
                              {"message", "成功"}});
    }
    if (tagSearch) {
        if (const std::string problem = keysProblem({"count", "keyword", "page", "kuaishou.web.cp.api_ph"}); !problem.empty())
            return ksLookupRefuse(problem);
        // The count must be a number and the page a text; a page sent as the number 0 is refused.
        if (request["count"] != 15 || request["page"] != "0")
            return ksLookupRefuse("unexpected topic page");
        // The topics are built from the keyword: the first is the keyword itself, the second has
        // "挑战" added and leaves out "data" and "status".
        const std::string keyword = request.value("keyword", "");
        return ksLookupReply({{"message", "成功"},
                              {"data", {{"result", 1}, {"ussid", "ussid-1"}, {"pcursor", "no_more"},
                                        {"tags", {{{"tag", {{"id", 7700001}, {"name", keyword}, {"data", ""}, {"status", 1}}}, {"viewCount", 98000}},
                                                  {{"tag", {{"id", 7700002}, {"name", keyword + "挑战"}}}, {"viewCount", 120}}}}}}});
    }
    return ksLookupRefuse("unknown lookup " + path);
}

// Stays in force for later city requests until it is switched off again.
void KuaishouSiteStandIn::setCityWithoutData(bool on)
{
    std::lock_guard lock(m_mutex);
    m_cityWithoutData = on;
}

int KuaishouSiteStandIn::cityRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_cityRequests;
}

} // namespace ltt::backend
