/*
 * Answers the lookups a Douyin publishing page makes: collections, places, recent contacts, and
 * the search for users or topics. servesLookup() names the paths and lookup() does the rest: it
 * checks method, login cookie and referer, then matches the raw query and the browser parameters
 * for that path, and builds demo data from the request. The first check that fails decides the
 * refusal. Accepted collection requests leave their cursor in m_collectionCursors, which
 * collectionCursors() hands out under the same mutex.
 */
#include "local-backend/douyin_site_stand_in.h"

#include "local-backend/site_request_helpers.h"
#include "local-backend/text_helpers.h"

#include <regex>

namespace ltt::backend {

namespace {

using DyLookupJson = DouyinSiteStandIn::Json;
using DyLookupAnswer = DouyinSiteStandIn::Answer;

constexpr const char* kDyLookupReferer = "https://creator.douyin.com/creator-micro/content/publish?enter_from=publish_page";
// More than the 12 a page holds, so a client has to ask for a second page to see them all.
constexpr int kDyLookupMixCount = 15;
constexpr long long kDyLookupNewestMix = 1734000000;

// The reason goes out twice, in the body's status_msg for the client and in the answer's own
// field, which dyLookupReply() leaves empty.
DyLookupAnswer dyLookupRefuse(const std::string& why)
{
    return {400, DyLookupJson {{"status_code", 8}, {"status_msg", why}}.dump(), "application/json; charset=utf-8", why, {}};
}

DyLookupAnswer dyLookupReply(const DyLookupJson& body)
{
    return {200, body.dump(), "application/json; charset=utf-8", {}, {}};
}

// The browser's description the site expects after the lookup's own parameters, its user agent
// the one the request names (when it names one); empty when it passes.
std::string dyLookupTailProblem(const std::string& tail, const DouyinSiteStandIn::Headers& headers)
{
    // The whole tail must match, so a missing, extra or reordered parameter is refused. Language
    // and platform may be empty, the version may not. The match runs on the raw query, which is
    // why the time zone is written with %2F.
    static const std::regex shape("&cookie_enabled=true&screen_width=1920&screen_height=1080&browser_language=([^&]*)&browser_platform=([^&]*)"
                                  "&browser_name=Mozilla&browser_version=([^&]+)&browser_online=true&timezone_name=Asia%2FShanghai&aid=1128");
    std::smatch match;
    if (!std::regex_match(tail, match, shape))
        return "unexpected browser parameters \"" + tail + "\"";
    const std::string agent = headerOf(headers, "user-agent");
    // The version is compared after decoding, so "A%20B" agrees with the user agent "A B". A
    // request without a user agent passes here, as the topic search needs; the other lookups test
    // for the header themselves.
    if (!agent.empty() && percentDecoded(match[3]) != agent)
        return "browser_version is not the user agent";
    return {};
}

// Only the name and uid vary. The avatar address, sec_uid and unique_id are derived from the uid,
// so two users with different uids differ in those as well: "61000001" gives "ltt_61000001".
DyLookupJson dyLookupUser(const std::string& name, const std::string& uid)
{
    const DyLookupJson urls {{"url_list", {"https://p3.douyinpic.test/" + uid + ".jpeg"}}};
    return DyLookupJson {{"avatar_larger", urls}, {"avatar_medium", urls}, {"avatar_thumb", urls},
                         {"aweme_count", 12}, {"favoriting_count", 3}, {"follower_count", 1200}, {"following_count", 40},
                         {"nickname", name}, {"region", "CN"}, {"sec_uid", "MS4wLjABAAAA" + uid}, {"short_id", "0"},
                         {"signature", "演示账号"}, {"status", 1}, {"total_favorited", "5600"}, {"type_label", DyLookupJson::array()},
                         {"uid", uid}, {"unique_id", "ltt_" + uid}, {"verification_type", 0}};
}

// The id may be empty, which the place search uses for one of its entries. The address texts are
// built from the name, while the coordinates and district are the same for each place.
DyLookupJson dyLookupPoi(const std::string& id, const std::string& name)
{
    return DyLookupJson {{"business_area_name", "朝阳"}, {"poi_name", name}, {"poi_id", id}, {"poi_latitude", 39.9219},
                         {"poi_longitude", 116.4436}, {"view_count", 88},
                         {"address_info", {{"addr_with_extra_info", "北京市朝阳区" + name}, {"province", "北京市"}, {"city", "北京市"},
                                           {"address", name}, {"simple_addr", name}, {"city_code", "110000"}, {"district", "朝阳区"}}}};
}

} // namespace

// lookup() tests the first three by path and treats whatever remains as the discover search, so a
// path added here needs a branch of its own there.
bool DouyinSiteStandIn::servesLookup(const std::string& path)
{
    return path == "/web/api/mix/list/" || path == "/aweme/v1/poi/search/" || path == "/web/api/v2/user/recent/contact/"
        || path == "/web/api/v2/discover/search/";
}

DouyinSiteStandIn::Answer DouyinSiteStandIn::lookup(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                    const Headers& headers)
{
    // Held for the whole call, since the collection branch appends to m_collectionCursors while
    // collectionCursors() may be reading it from another thread.
    std::lock_guard lock(m_mutex);
    if (method != "GET")
        return dyLookupRefuse("unexpected method " + method);
    if (cookieValue(headerOf(headers, "cookie"), "sessionid_ss").empty())
        return dyLookupRefuse("not signed in");
    if (headerOf(headers, "referer") != kDyLookupReferer)
        return dyLookupRefuse("unexpected referer \"" + headerOf(headers, "referer") + "\"");
    // Cuts a fixed start and end off the query, or gives nothing when either is not there. The
    // size test keeps the two from overlapping and the subtraction from wrapping below zero.
    const auto tailOf = [&](const std::string& prefix, const std::string& suffix) -> std::optional<std::string> {
        if (rawQuery.rfind(prefix, 0) != 0 || rawQuery.size() < prefix.size() + suffix.size()
            || rawQuery.compare(rawQuery.size() - suffix.size(), suffix.size(), suffix) != 0)
            return std::nullopt;
        return rawQuery.substr(prefix.size(), rawQuery.size() - prefix.size() - suffix.size());
    };
    // These match the entire raw query, so the order of parameters matters. Collections, places
    // and topics must end right after "&_signature=", while the user search has no signature
    // parameter.
    static const std::regex collectionQuery("status=0,2&count=12&cursor=([0-9]+)(&.*)&_signature=");
    static const std::regex poiQuery("count=12&from_webapp=1&get_current_loc=1&keywords=([^&]*)&search_type=0&poi_anchor_tab=2&page=1(&.*)&_signature=");
    static const std::regex userQuery("keyword=([^&]+)&cursor=0&scene=1&search_source=publish_web&count=30(&.*)");
    static const std::regex topicQuery("keyword=([^&]+)&cursor=0&hasMore=true&scene=2&search_source=publish_web&count=10(&.*)&_signature=");
    std::smatch match;
    // Collections, places, contacts and users require the header; the topic search refuses it.
    const bool agentSent = !headerOf(headers, "user-agent").empty();

    if (path == "/web/api/mix/list/") {
        if (!std::regex_match(rawQuery, match, collectionQuery))
            return dyLookupRefuse("unexpected query \"" + rawQuery + "\"");
        // agentSent needs its own test because dyLookupTailProblem() lets a missing user agent
        // pass. When both fail, the missing header is the reason reported.
        if (const std::string problem = dyLookupTailProblem(match[2], headers); !problem.empty() || !agentSent)
            return dyLookupRefuse(agentSent ? problem : "missing header user-agent");
        const long long cursor = std::stoll(match[1]);
        // Recorded after the checks, so a refused request leaves no cursor behind.
        m_collectionCursors.push_back(cursor);
        DyLookupJson mixes = DyLookupJson::array();
        for (int i = 0; i < kDyLookupMixCount && mixes.size() < 12; ++i) {
            const long long created = kDyLookupNewestMix - i * 1000;
            // The cursor is the create_time of the last collection already seen, and 0 asks for
            // the first page. Collections are 1000 apart, so page one ends at 1734000000 - 11000 =
            // 1733989000. Sending that as the cursor skips those twelve and returns the remaining
            // three; 1733986000 then gives an empty list.
            if (cursor != 0 && created >= cursor)
                continue;
            mixes.push_back(DyLookupJson {{"cover_url", {{"url_list", {"https://p3.douyinpic.test/mix" + std::to_string(i) + ".jpeg"}}}},
                                          {"create_time", created}, {"desc", ""}, {"mix_id", "74" + std::to_string(100000 + i)},
                                          {"mix_name", "演示合集" + std::to_string(i + 1)},
                                          {"statis", {{"collect_vv", 0}, {"current_episode", i}, {"play_vv", 100 * i}, {"updated_to_episode", i}}},
                                          {"type", 0}});
        }
        return dyLookupReply(DyLookupJson {{"status_code", 0}, {"status_msg", ""}, {"mix_list", mixes}});
    }
    if (path == "/aweme/v1/poi/search/") {
        if (!std::regex_match(rawQuery, match, poiQuery))
            return dyLookupRefuse("unexpected query \"" + rawQuery + "\"");
        if (const std::string problem = dyLookupTailProblem(match[2], headers); !problem.empty() || !agentSent)
            return dyLookupRefuse(agentSent ? problem : "missing header user-agent");
        // The ids below end in the keyword's length in bytes, so they change with the keyword but
        // agree for two of equal length. Four bytes give "66014" and "66024". An empty keyword is
        // accepted here, unlike in the user and topic searches.
        const std::string keyword = percentDecoded(match[1]);
        // The site lists a place it knows no id of among the others.
        return dyLookupReply(DyLookupJson {{"poi_list", {dyLookupPoi("6601" + std::to_string(keyword.size()), keyword + "广场"),
                                                         dyLookupPoi("", keyword + "（待认领）"),
                                                         dyLookupPoi("6602" + std::to_string(keyword.size()), keyword + "美术馆")}},
                                           {"status_code", 0}, {"status_msg", ""}, {"has_more", false}, {"page", 1}});
    }
    if (path == "/web/api/v2/user/recent/contact/") {
        // This query starts directly with the browser parameters and its signature is "_".
        const std::optional<std::string> tail = tailOf("", "&_signature=_");
        if (!tail || !agentSent)
            return dyLookupRefuse(agentSent ? "unexpected query \"" + rawQuery + "\"" : "missing header user-agent");
        // The expected shape begins with "&", which the first parameter of this query lacks, so it
        // is put back before the check.
        if (const std::string problem = dyLookupTailProblem("&" + *tail, headers); !problem.empty())
            return dyLookupRefuse(problem);
        return dyLookupReply(DyLookupJson {{"status_code", 0}, {"status_msg", ""}, {"user_list", {dyLookupUser("最近联系的朋友", "61000001")}},
                                           {"has_more", false}, {"cursor", 0}});
    }
    // One path serves both searches, and the query tells them apart: scene=1 with count=30 is
    // users, scene=2 with count=10 is topics. A user query with a signature appended still matches
    // here, but the tail check then refuses it.
    if (std::regex_match(rawQuery, match, userQuery)) {
        if (const std::string problem = dyLookupTailProblem(match[2], headers); !problem.empty() || !agentSent)
            return dyLookupRefuse(agentSent ? problem : "missing header user-agent");
        // The first user found bears exactly the searched name and the second a longer one, so a
        // client must choose between an exact and a partial match.
        const std::string keyword = percentDecoded(match[1]);
        return dyLookupReply(DyLookupJson {{"status_code", 0}, {"status_msg", ""},
                                           {"user_list", {dyLookupUser(keyword, "61000002"), dyLookupUser(keyword + "的小号", "61000003")}},
                                           {"has_more", false}, {"cursor", 2}});
    }
    if (std::regex_match(rawQuery, match, topicQuery)) {
        // The reverse of the other lookups. With no header to compare against, the tail check
        // below covers just the shape of the browser parameters.
        if (agentSent)
            return dyLookupRefuse("unexpected header user-agent");
        if (const std::string problem = dyLookupTailProblem(match[2], headers); !problem.empty())
            return dyLookupRefuse(problem);
        const std::string keyword = percentDecoded(match[1]);
        return dyLookupReply(DyLookupJson {{"challenge_list", {{{"cha_name", keyword}, {"view_count", 123450000}, {"cid", "1650000001"}},
                                                               {{"cha_name", keyword + "日常"}, {"view_count", 5000}, {"cid", "1650000002"}}}},
                                           {"status_code", 0}, {"status_msg", ""}});
    }
    // Reached when the discover search matches neither form.
    return dyLookupRefuse("unexpected query \"" + rawQuery + "\"");
}

// Returns a copy made under the lock, so the caller can go through it while requests still arrive.
// After both pages of collections were fetched from the start it holds 0 and 1733989000, in order
// of arrival.
std::vector<long long> DouyinSiteStandIn::collectionCursors() const
{
    std::lock_guard lock(m_mutex);
    return m_collectionCursors;
}

} // namespace ltt::backend
