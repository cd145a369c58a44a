/*
 * Answers the user, topic and place searches with canned hits whose names are built from the
 * keyword sent, after checking the body's key order and fixed values. A request arrives through
 * handle, which has already checked the headers and holds the lock; servesLookup decides which
 * host and path pairs come here. The lookups read and change no member state, so their answers
 * depend on the request alone. Each check guards the reads after it, since indexing a const JSON
 * object by a missing key is undefined.
 */
#include "local-backend/xiaohongshu_site_stand_in.h"

#include "local-backend/site_request_helpers.h"

namespace ltt::backend {

namespace {

using XhsLookupJson = XiaohongshuSiteStandIn::Json;
using XhsLookupAnswer = XiaohongshuSiteStandIn::Answer;

// The reason goes out twice: in the body's msg for the client and in the answer's refusal field.
XhsLookupAnswer xhsLookupRefuse(const std::string& why)
{
    return {400, XhsLookupJson {{"success", false}, {"code", -1}, {"msg", why}}.dump(), "application/json;charset=UTF-8", why, {}};
}

// Wraps the payload in the success envelope and leaves the refusal empty.
XhsLookupAnswer xhsLookupReply(const XhsLookupJson& data)
{
    return {200, XhsLookupJson {{"success", true}, {"code", 0}, {"msg", "成功"}, {"data", data}}.dump(), "application/json;charset=UTF-8", {}, {}};
}

// Returns the reason the paging block is not accepted, or an empty string. The request must
// already be known to hold "page", because the const lookup does not create it.
std::string xhsLookupPageProblem(const XhsLookupJson& request)
{
    const XhsLookupJson& page = request["page"];
    // Only the first page of 20 passes, with page_size written before page; {"page_size": 20,
    // "page": 2} is refused. The object test comes first so that the later ones can index safely.
    if (!page.is_object() || !jsonKeyOrderProblem(page, {"page_size", "page"}).empty() || page["page_size"] != 20 || page["page"] != 1)
        return "unexpected page " + page.dump();
    return {};
}

constexpr const char* kPoiSearchPath = "/web_api/sns/v5/creator/poi/search";

} // namespace

// The place search belongs to the main site and the other two to the API host; the same path on
// the wrong host is not served.
bool XiaohongshuSiteStandIn::servesLookup(const std::string& host, const std::string& path)
{
    return (host == kApiHost && (path == "/web_api/sns/v1/search/user_info" || path == "/web_api/sns/v1/search/topic"))
        || (host == kMainHost && path == kPoiSearchPath);
}

XiaohongshuSiteStandIn::Answer XiaohongshuSiteStandIn::lookup(const std::string& method, const std::string& rawQuery, const std::string& path,
                                                              const std::string& body)
{
    if (method != "POST" || !rawQuery.empty())
        return xhsLookupRefuse("unexpected lookup request");
    // With exceptions turned off, malformed JSON becomes a discarded value, and the key order
    // check is the next step to see it.
    const XhsLookupJson request = XhsLookupJson::parse(body, nullptr, false);
    if (path == kPoiSearchPath) {
        // The type test runs only when the key order passed, so "keyword" exists when it is read.
        // An empty problem inside the branch therefore means the key was there but held no string.
        if (const std::string problem = jsonKeyOrderProblem(request, {"keyword"}); !problem.empty() || !request["keyword"].is_string())
            return xhsLookupRefuse(problem.empty() ? "keyword is no text" : problem);
        // Unlike the other two searches, the hits form the data array itself, with no named list
        // around them. The keyword "北京" yields 北京广场 as the first name.
        const std::string keyword = request["keyword"];
        // Places the site lists but a note cannot carry (no sub-name, no source) come along too.
        return xhsLookupReply({{{"poiOuterId", "B0FFF0001"}, {"poiOid", "5c0000000000000000000001"}, {"name", keyword + "广场"},
                                {"subname", "朝阳区建国路"}, {"source", "amap"}, {"recommendType", "poi"}},
                               {{"poiOid", "5c0000000000000000000002"}, {"name", keyword + "公园"}, {"subname", "海淀区"}, {"source", "amap"}},
                               {{"poiOuterId", "B0FFF0003"}, {"name", keyword + "书店"}, {"source", "amap"}},
                               {{"poiOuterId", "B0FFF0004"}, {"name", keyword + "咖啡"}, {"subname", "东城区"}, {"source", ""}}});
    }
    // Any path other than this one is handled as the topic search from here on, which relies on
    // servesLookup having filtered the paths.
    const bool users = path == "/web_api/sns/v1/search/user_info";
    // The two searches differ only in the middle key, and its position between keyword and page
    // counts.
    if (const std::string problem = users ? jsonKeyOrderProblem(request, {"keyword", "search_id", "page"})
                                          : jsonKeyOrderProblem(request, {"keyword", "suggest_topic_request", "page"});
        !problem.empty())
        return xhsLookupRefuse(problem);
    if (const std::string problem = xhsLookupPageProblem(request); !problem.empty())
        return xhsLookupRefuse(problem);
    const std::string keyword = request.value("keyword", "");
    if (users) {
        // Comparing JSON with "" also refuses null or a number, since values of different types
        // are unequal.
        if (request["search_id"] != "")
            return xhsLookupRefuse("search_id is not empty");
        // One entry carries everything; the other only what the site sends for a new account.
        return xhsLookupReply({{"user_info_dtos",
                                {{{"discovery_total", 15}, {"fans_total", 230}, {"fstatus", "fans"},
                                  {"user_base_dto", {{"red_id", "2718281"}, {"user_id", "5f0000000000000000000001"}, {"user_nickname", keyword},
                                                     {"desc", "爱生活"}, {"followed", true}, {"image", "https://sns-avatar.xhs.test/1.jpg"},
                                                     {"image_size_large", "https://sns-avatar.xhs.test/1l.jpg"}, {"red_official_verified", false},
                                                     {"red_official_verify_type", 0}, {"show_red_official_verify_icon", false}}}},
                                 {{"user_base_dto", {{"user_id", "5f0000000000000000000002"}, {"user_nickname", keyword + "小号"}}}}}}});
    }
    const XhsLookupJson& suggest = request["suggest_topic_request"];
    // Title and desc must both be strings in this order, but either may be empty. They do not
    // influence the hits, which use the keyword alone.
    if (!jsonKeyOrderProblem(suggest, {"title", "desc"}).empty() || !suggest["title"].is_string() || !suggest["desc"].is_string())
        return xhsLookupRefuse("unexpected suggest_topic_request " + suggest.dump());
    // The site also lists topics without a page of their own ("link").
    return xhsLookupReply({{"topic_info_dtos",
                            {{{"id", "5be000000000000000000001"}, {"name", keyword}, {"link", "https://www.xiaohongshu.com/page/topics/1"},
                              {"view_num", 2340000}, {"smart", false}, {"style", 0}},
                             {{"id", "5be000000000000000000002"}, {"name", keyword + "日记"}, {"view_num", 10}},
                             {{"id", "5be000000000000000000003"}, {"name", keyword + "攻略"}, {"link", "https://www.xiaohongshu.com/page/topics/3"},
                              {"view_num", 120000}, {"view_num_format", "12万"}}}}});
}

} // namespace ltt::backend
