/*
 * Answers the post page's four lookups: collections, events, places and finder accounts. creator
 * has already checked the login, the user agent and that the body is an object before it calls
 * lookup, and handle holds the lock throughout, so nothing here locks. An answer set by a test
 * goes out first; otherwise the request's keys, headers and values are checked and fixed demo
 * results are returned, some of them built from the query.
 */
#include "local-backend/shipinhao_site_stand_in.h"

#include "local-backend/site_request_helpers.h"

#include <cctype>
#include <regex>

namespace ltt::backend {

namespace {

using SphLookupJson = ShipinhaoSiteStandIn::Json;
using SphLookupAnswer = ShipinhaoSiteStandIn::Answer;

constexpr const char* kSphLookupCreatePage = "https://channels.weixin.qq.com/platform/post/create";
constexpr const char* kSphLookupFinder = "v2_finder_demo";

// A refusal still has status 200; the error code in the body marks it, and the reason is repeated
// in the answer's last field.
SphLookupAnswer sphLookupRefuse(const std::string& why)
{
    return {200, SphLookupJson {{"errCode", 300333}, {"errMsg", why}}.dump(), "application/json", why};
}

SphLookupAnswer sphLookupReply(const SphLookupJson& data)
{
    return {200, SphLookupJson {{"errCode", 0}, {"errMsg", "ok"}, {"data", data}}.dump(), "application/json", {}};
}

// The operation's own keys, then the envelope's.
std::vector<std::string> sphLookupKeys(std::vector<std::string> own)
{
    // The order matters because the result is compared with the order of the request's keys:
    // pageNum and pageSize come first, then timestamp and the rest.
    for (const char* key : {"timestamp", "_log_finder_uin", "_log_finder_id", "rawKeyBuff", "pluginSessionId", "scene", "reqScene"})
        own.emplace_back(key);
    return own;
}

// Returns the first problem found, or an empty text. The request is const, and operator[] on a
// const object needs the key to exist, so callers run jsonKeyOrderProblem first. finderId is the
// account's id for the collection list and null for the other lookups.
std::string sphEnvelopeProblem(const SphLookupJson& request, const SphLookupJson& finderId)
{
    const SphLookupJson& timestamp = request["timestamp"];
    if (!timestamp.is_string() || !std::regex_match(timestamp.get<std::string>(), std::regex("[0-9]{13}")))
        return "timestamp is not a text of 13 digits";
    if (request["_log_finder_uin"] != "" || request["_log_finder_id"] != finderId || !request["rawKeyBuff"].is_null()
        || !request["pluginSessionId"].is_null() || request["scene"] != 7 || request["reqScene"] != 7)
        return "unexpected envelope " + request.dump();
    return {};
}

// The empty test must come first, since front and back are undefined on an empty string. Only the
// two ends are looked at, so inner spaces are allowed.
bool sphLookupTrimmed(const std::string& text)
{
    return text.empty() || (!std::isspace(static_cast<unsigned char>(text.front())) && !std::isspace(static_cast<unsigned char>(text.back())));
}

} // namespace

// Keep this list in step with lookup: its last branch takes whatever the named ones leave, so a
// new name without a branch of its own would be answered as an account search.
bool ShipinhaoSiteStandIn::servesLookup(const std::string& api)
{
    return api == "collection/get_collection_list" || api == "post/post_search_event" || api == "helper/helper_search_location"
        || api == "helper/helper_search_finder_account";
}

ShipinhaoSiteStandIn::Answer ShipinhaoSiteStandIn::lookup(const std::string& api, const Headers& headers, const Json& request)
{
    // A set answer is returned before the checks below, so it also goes to a request they would
    // refuse.
    if (const auto answer = m_answers.find(api); answer != m_answers.end())
        return {200, answer->second.dump(), "application/json", {}};
    // Each early return names one problem; an empty text means that the request is accepted.
    const std::string ownProblem = [&]() -> std::string {
        // The collection list is handled apart because it needs no referer here and its envelope
        // names the finder, where the others send null.
        if (api == "collection/get_collection_list") {
            if (const std::string problem = jsonKeyOrderProblem(request, sphLookupKeys({"pageNum", "pageSize"})); !problem.empty())
                return problem;
            if (!request["pageNum"].is_number_integer() || request["pageSize"] != 20)
                return "unexpected page";
            if (const std::string problem = lookupHeaderProblem(headers, {{"content-type", "application/json"}, {"user-agent", ""}}); !problem.empty())
                return problem;
            return sphEnvelopeProblem(request, kSphLookupFinder);
        }
        if (const std::string problem = lookupHeaderProblem(headers, {{"content-type", "application/json"}, {"referer", kSphLookupCreatePage},
                                                                       {"user-agent", ""}});
            !problem.empty())
            return problem;
        if (api == "post/post_search_event") {
            if (const std::string problem = jsonKeyOrderProblem(request, sphLookupKeys({"query", "lastBuff", "requestId"})); !problem.empty())
                return problem;
            if (!std::regex_match(headerOf(headers, "x-wechat-uin"), std::regex("[0-9]{9}")))
                return "x-wechat-uin is not nine digits";
            // A missing requestId falls back to the empty text, which the pattern refuses.
            if (!std::regex_match(request.value("requestId", ""), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
                return "requestId is not a version 4 UUID";
            if (request["lastBuff"] != "" || !sphLookupTrimmed(request.value("query", "")))
                return "the query is not trimmed";
        } else if (api == "helper/helper_search_location") {
            if (const std::string problem = jsonKeyOrderProblem(request, sphLookupKeys({"query", "cookies", "longitude", "latitude"})); !problem.empty())
                return problem;
            // The numbers are compared exactly, so coordinates rounded to four places, such as
            // 116.1657, are refused.
            if (request["cookies"] != "" || request["longitude"] != 116.16573333740234 || request["latitude"] != 23.297340393066406)
                return "unexpected coordinates";
        } else {
            if (const std::string problem = jsonKeyOrderProblem(request, sphLookupKeys({"pageSize", "currentPage", "offset", "query"}));
                !problem.empty())
                return problem;
            if (request["pageSize"] != 10 || request["currentPage"] != 1 || request["offset"] != 0)
                return "unexpected page";
        }
        // The null pointer becomes a JSON null, so _log_finder_id must be there and be null.
        return sphEnvelopeProblem(request, nullptr);
    }();
    if (!ownProblem.empty())
        return sphLookupRefuse(ownProblem);

    // The collection list has no query key and ends up with an empty text, which its branch does
    // not use.
    const std::string query = request.value("query", "");
    if (api == "collection/get_collection_list") {
        SphLookupJson collections = SphLookupJson::array();
        // Pages other than the first are empty, while totalCount stays 2, so a client can page
        // until nothing comes.
        if (request["pageNum"] == 1)
            collections = {{{"id", "col-1"}, {"name", "城市漫步"}, {"feedCount", 4}}, {{"id", "col-2"}, {"name", "周末厨房"}, {"feedCount", 9}}};
        return sphLookupReply({{"collectionList", collections}, {"totalCount", 2}});
    }
    // The event's name is built from the query: "夏日" gives "夏日挑战赛".
    if (api == "post/post_search_event")
        return sphLookupReply({{"eventList", {{{"eventTopicId", "evt-100"}, {"eventName", query + "挑战赛"}, {"eventCreatorNickname", "视频号活动"}}}},
                               {"lastBuff", ""}});
    if (api == "helper/helper_search_location")
        // The site lists a place without a name among the others.
        return sphLookupReply({{"list", {{{"uid", "loc-1"}, {"name", query + "公园"}, {"address", "珠海市香洲区"}, {"city", "珠海市"},
                                          {"latitude", 22.27}, {"longitude", 113.57}},
                                         {{"uid", "loc-2"}, {"address", "珠海市"}, {"city", "珠海市"}}}}});
    // The second account has no username, so a client must cope with an entry it cannot mention by
    // that key.
    return sphLookupReply({{"list", {{{"username", "v2_finder_friend@finder"}, {"nickname", query + "的视频号"}, {"headImgUrl", "https://wx.qlogo.test/a"}},
                                     {{"nickname", "未开通的账号"}}}},
                           {"totalCount", 2}});
}

} // namespace ltt::backend
