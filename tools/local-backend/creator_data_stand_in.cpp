/*
 * Builds the replies to the creator sites' statistics requests, with the Baijiahao and Douyin
 * pages made here from numbered demo works. A caller first asks serves() whether host, path and
 * query belong here, then calls handle(), which picks the site's handler by host. A handler checks
 * the query, then the headers, then the login cookie, and only then makes its answer. A queued
 * answer replaces that answer at the very end, and only when no check refused the request. The
 * queue, m_queued, is the state that requests share; the demo works are computed afresh from the
 * clock.
 */
#include "local-backend/creator_data_stand_in.h"
#include "local-backend/creator_data_replies.h"

#include <regex>

namespace ltt::backend {

namespace {

// The works query pattern in bjh() spells out "pageSize=10", so the two numbers have to change
// together.
constexpr int kBjhPageSize = 10;
// Tied to the literal "count=12" in the query pattern of douyin().
constexpr int kDouyinPageSize = 12;

// The index alone decides all fields except the publishing time, which also follows the clock.
// Index 5 gives id 1780000000000005, type "video" (5 % 4 = 1), 1185 reads, 8 comments, 5 shares,
// 30 likes and 2 collections (5 / 2 rounded down).
DataJson bjhDemoWork(int index)
{
    static const char* kTypes[] = {"news", "video", "moment", "ugc_video"};
    const std::string id = std::to_string(1780000000000000 + index);
    // "cover_images" is a JSON array dumped into a string, so a reader has to parse that field a
    // second time.
    return DataJson {{"article_id", id},
                     {"cover_images", DataJson::array({DataJson {{"src", "https://pic.rmb.bdstatic.com/bjh/demo/" + id + ".jpeg"}}}).dump()},
                     {"feed_id", id},
                     {"nid", id},
                     {"is_published", 1},
                     {"publish_at", localTimeOf(demoWorkTime(index))},
                     {"rec_count", 100 + index},
                     {"status", "publish"},
                     {"title", "岚拓拓演示作品 " + std::to_string(index + 1)},
                     {"type", kTypes[index % 4]},
                     {"url", "https://baijiahao.baidu.com/s?id=" + id},
                     {"read_amount", 1000 + 37 * index},
                     {"comment_amount", 3 + index},
                     {"share_amount", index},
                     {"like_amount", 20 + 2 * index},
                     {"collection_amount", index / 2}};
}

// Index 4 gives 2444 plays, 54 likes, 8 comments and 1 share (4 / 3 rounded down). "create_time"
// is in seconds, while the paging cursor in douyin() is in milliseconds.
DataJson douyinDemoWork(int index)
{
    // The id is sent as text: at this size it is beyond 2^53, so a JSON reader that keeps numbers
    // as doubles could not hold its last digits.
    const std::string id = std::to_string(7300000000000000000LL + index);
    return DataJson {{"Cover", {{"url_list", DataJson::array({"https://p3-pc.douyinpic.com/demo/" + id + ".jpeg"})}}},
                     {"aweme_id", id},
                     {"aweme_type", 4},
                     {"desc", "岚拓拓演示视频 " + std::to_string(index + 1)},
                     {"create_time", demoWorkTime(index)},
                     {"statistics",
                      {{"aweme_id", id},
                       {"collect_count", index},
                       {"comment_count", 2 * index},
                       {"digg_count", 50 + index},
                       {"forward_count", 1},
                       {"play_count", 2000 + 111 * index},
                       {"share_count", index / 3}}},
                     {"status", {{"aweme_id", id}, {"private_status", 0}, {"is_delete", false}}},
                     {"status_value", 102}};
}

} // namespace

bool CreatorDataStandIn::serves(const std::string& host, const std::string& path, const std::string& rawQuery) const
{
    if (host == kToutiaoHost)
        return path == kToutiaoHomePath || path == kToutiaoContentsPath;
    if (host == kXhsHost)
        return path == kXhsProfilePath || path == kXhsNotesPath;
    // The connectors' profile request of "/api/v4/me" always carries a query; the runner's none.
    if (host == kZhihuHost)
        return (path == kZhihuMePath && rawQuery.empty()) || path == kZhihuCreationsPath || path == kZhihuRealtimePath
            || path == kZhihuIncomePath || path == kZhihuHomepagePath;
    if (host == kBjhHost)
        return path == kBjhHomePath || path == kBjhIncomePath || path == kBjhWorksPath;
    // The answer for this path changes as the queue drains: once the last queued answer is taken,
    // the same request is no longer served here.
    if (host == kDouyinHost && path == kDouyinUserInfoPath)
        return m_queued.has(path);
    return host == kDouyinHost && path == kDouyinWorksPath;
}

void CreatorDataStandIn::queueAnswer(const std::string& path, int status, std::string body)
{
    // The refusal stays empty even for an error status, because a queued 500 counts as the site's
    // own reply and not as a failed check.
    m_queued.push(path, Answer {status, std::move(body), "application/json;charset=UTF-8", {}});
}

void CreatorDataStandIn::clear()
{
    m_queued.clear();
}

// Expects a host that serves() accepted; a host that matches none of the four comparisons comes
// out as "douyin".
std::string CreatorDataStandIn::platformOf(const std::string& host)
{
    if (host == kBjhHost)
        return "baijiahao";
    if (host == kToutiaoHost)
        return "toutiao";
    if (host == kXhsHost)
        return "xiaohongshu";
    if (host == kZhihuHost)
        return "zhihu";
    return "douyin";
}

// The work and follower counts are numbers, but "total_favorited" is text, as its constant is
// declared.
DataJson CreatorDataStandIn::douyinDemoUser(const std::string& uid)
{
    return DataJson {{"aweme_count", kDouyinWorks},   {"follower_count", kDouyinFollowers}, {"following_count", 12},
                     {"nickname", "岚拓拓演示·抖音"}, {"region", "CN"},                   {"sec_uid", "MS4wLjABAAAAdemo"},
                     {"short_id", "880001"},          {"total_favorited", kDouyinFavorited}, {"uid", uid},
                     {"unique_id", "ltt_demo"},       {"signature", ""},                  {"status", 1},
                     {"verification_type", 0}};
}

// The host is matched in turn and what remains is taken for Douyin, so serves() has to be asked
// first. Douyin's user information path gets no check beyond the method, and its blank answer only
// holds the place for the queued one.
CreatorDataStandIn::Answer CreatorDataStandIn::handle(const std::string& method, const std::string& host, const std::string& path,
                                                      const std::string& rawQuery, const Headers& headers)
{
    if (method != "GET")
        return dataRefuse("unexpected method " + method);
    Answer answer;
    if (host == kBjhHost)
        answer = bjh(path, rawQuery, headers);
    else if (host == kToutiaoHost)
        answer = toutiao(path, rawQuery, headers);
    else if (host == kXhsHost)
        answer = xhs(path, rawQuery, headers);
    else if (host == kZhihuHost)
        answer = zhihu(path, rawQuery, headers);
    else if (path != kDouyinUserInfoPath)
        answer = douyin(rawQuery, headers);
    // Returning before the queue is touched keeps a queued answer for the next request that
    // passes. A "not logged in" reply carries no refusal, so a queued answer does replace that one
    // and is used up by it.
    if (!answer.refusal.empty())
        return answer;
    return m_queued.takeOr(path, std::move(answer));
}

// The works list wants a paging query and the content page as referer. The home and income
// requests want no query, the home page as referer, and a host and user agent as well.
CreatorDataStandIn::Answer CreatorDataStandIn::bjh(const std::string& path, const std::string& rawQuery, const Headers& headers)
{
    const std::string origin = std::string("https://") + kBjhHost;
    // Worked out early but tested after the query and headers, so a malformed request without a
    // login is refused with 400 and not told to log in.
    const bool loggedIn = !cookieValue(headerNamed(headers, "cookie"), "BDUSS").empty();
    if (path == kBjhWorksPath) {
        // The whole query has to match, so the parameters' order and their empty values count;
        // only the page number may vary.
        static const std::regex query("currentPage=([0-9]+)&pageSize=10&type=&collection=publish&search=&dynamic=1");
        std::smatch match;
        if (!std::regex_match(rawQuery, match, query))
            return dataRefuse("unexpected query \"" + rawQuery + "\"");
        if (const std::string problem = dataHeaderProblem(headers, {{"referer", origin + "/builder/rc/content"}}); !problem.empty())
            return dataRefuse(problem);
        if (!loggedIn)
            return dataReply({{"errno", 110}, {"errmsg", "未登录"}});
        const int page = std::stoi(match[1]);
        const int total = 2 * kDemoWorkCount;
        DataJson list = DataJson::array();
        // Pages count from 1. With 32 works, page 4 covers indexes 30 and 31, and page 5 yields an
        // empty list with errno 0.
        for (int i = (page - 1) * kBjhPageSize; i < std::min(total, page * kBjhPageSize); ++i)
            list.push_back(bjhDemoWork(i));
        // Rounds up: (32 + 9) / 10 = 4 pages.
        const int pages = (total + kBjhPageSize - 1) / kBjhPageSize;
        return dataReply({{"errno", 0},
                          {"errmsg", "success"},
                          {"data",
                           {{"list", list},
                            {"message_num", 0},
                            {"page", {{"currentPage", page}, {"pageSize", kBjhPageSize}, {"totalCount", total}, {"totalPage", pages}}}}}});
    }
    if (!rawQuery.empty())
        return dataRefuse("unexpected query \"" + rawQuery + "\"");
    if (const std::string problem =
            dataHeaderProblem(headers, {{"referer", origin + "/builder/rc/home"}, {"host", kBjhHost}, {"user-agent", ""}});
        !problem.empty())
        return dataRefuse(problem);
    if (!loggedIn)
        return dataReply({{"errno", 110}, {"errmsg", "未登录"}});
    if (path == kBjhHomePath)
        return dataReply({{"errno", 0},
                          {"errmsg", "success"},
                          {"data", {{"coreData", {{"yesterdayIncome", "1.20"}, {"viewCount", 48200}, {"fansCount", kBjhFans}, {"monthIncome", "36.80"}}}}}});
    return dataReply({{"errno", 0}, {"errmsg", "success"}, {"data", {{"total_income", kBjhTotalIncome}, {"yesterday_income", "1.20"}}}});
}

// Pages by time and not by number: the caller sends back the "max_cursor" of the previous reply,
// and 0 asks for the newest works.
CreatorDataStandIn::Answer CreatorDataStandIn::douyin(const std::string& rawQuery, const Headers& headers)
{
    static const std::regex query("scene=star_atlas&device_platform=web&status=0&count=12&max_cursor=(-?[0-9]+)&cookie_enabled=true"
                                  "&screen_width=1536&screen_height=864&browser_language=zh-CN&browser_platform=MacIntel"
                                  "&browser_name=Mozilla&browser_version=([^&]+)&browser_online=true&timezone_name=Asia%2FShanghai&aid=1128");
    std::smatch match;
    if (!std::regex_match(rawQuery, match, query))
        return dataRefuse("unexpected query \"" + rawQuery + "\"");
    const std::string userAgent = headerNamed(headers, "user-agent");
    // The version in the query is percent-encoded, so it is decoded before it is compared with the
    // header. The two have to name the same browser.
    if (percentDecoded(match[2]) != userAgent)
        return dataRefuse("browser_version is not the user agent");
    const std::string origin = std::string("https://") + kDouyinHost;
    if (const std::string problem = dataHeaderProblem(
            headers, {{"referer", origin + "/creator-micro/content/manage"}, {"authority", kDouyinHost}, {"user-agent", ""}});
        !problem.empty())
        return dataRefuse(problem);
    if (cookieValue(headerNamed(headers, "cookie"), "sessionid_ss").empty())
        return dataReply({{"status_code", 8}, {"status_msg", "用户未登录"}});
    // The cursor is the creation time in milliseconds of the last work handed out.
    const long long cursor = std::stoll(match[1]);
    DataJson list = DataJson::array();
    // Starting from the caller's cursor means a page with no works hands the same cursor back.
    long long next = cursor;
    const int total = 2 * kDemoWorkCount;
    // Runs from newest to oldest and skips works that are not older than the cursor. The works'
    // times move on with the clock between requests, but they lie nine hours apart, so a cursor a
    // few seconds old still falls between the same two works. The 32 works come as 12, 12 and 8.
    for (int i = 0; i < total && int(list.size()) < kDouyinPageSize; ++i) {
        const long long createdMs = demoWorkTime(i) * 1000;
        if (cursor != 0 && createdMs >= cursor)
            continue;
        list.push_back(douyinDemoWork(i));
        next = createdMs;
    }
    // More remain while the last work handed out is newer than the oldest one, index 31. An empty
    // page ends the paging whatever its cursor.
    const bool more = !list.empty() && next > demoWorkTime(total - 1) * 1000;
    return dataReply({{"status_code", 0},
                      {"status_msg", ""},
                      {"has_more", more},
                      {"max_cursor", next},
                      {"min_cursor", cursor},
                      {"aweme_list", list}});
}

} // namespace ltt::backend
