// The Zhihu site as the statistics collection meets it: the account record, the creations list,
// the realtime figures of videos and articles, and the income and homepage cards.

#include "local-backend/creator_data_replies.h"

#include <regex>

namespace ltt::backend {

namespace {

// Any non-empty value of this cookie passes as a login.
constexpr const char* kZhihuDataLoginCookie = "z_c0";
// Must agree with the limit=10 that the creations query is required to carry.
constexpr int kZhihuDataPageSize = 10;

// Builds one article from its zero-based index, with figures that grow along with it. Index 7
// gives id 680000007, 17 votes, 391 reads, and through integer division 3 likes and 4 collects.
DataJson zhihuDemoArticle(int index)
{
    const std::string id = std::to_string(680000000 + index);
    return DataJson {{"type", "article"},
                     {"data",
                      {{"id", id},
                       {"url_token", id},
                       {"title", "岚拓拓演示文章 " + std::to_string(index + 1)},
                       {"excerpt", "演示摘要"},
                       {"thumbnail", "https://pic1.zhimg.com/demo/" + id + ".jpg"},
                       {"duration", 0},
                       {"created_time", demoWorkTime(index)},
                       {"updated_time", demoWorkTime(index)}}},
                     {"reaction",
                      {{"comment_count", index},
                       {"vote_up_count", 10 + index},
                       {"read_count", 300 + 13 * index},
                       {"like_count", index / 2},
                       {"collect_count", 2 + index / 3},
                       {"play_count", 0}}},
                     {"status", DataJson::array()}};
}

// Anything but "zvideo" gets the article figures, so the caller must have limited the kind
// beforehand. The update time is the current one, so that field changes between calls.
DataJson zhihuDemoStats(const std::string& kind)
{
    const bool video = kind == "zvideo";
    return DataJson {{"updated", localTimeOf(epochSeconds())},
                     {"pv", video ? 900 : 4200},
                     {"play", video ? 700 : 0},
                     {"upvote", video ? 12 : 30},
                     {"comment", video ? 3 : 8},
                     {"like", video ? 5 : 9},
                     {"collect", video ? 4 : 6},
                     {"share", video ? 1 : 2}};
}

} // namespace

// Works in two passes over the path. The first checks the query and settles which referer belongs
// to it; then headers and login are checked once for all paths, and the second pass builds the
// answer. A new endpoint therefore needs a place in both, unless the default referer and an empty
// query suit it.
CreatorDataStandIn::Answer CreatorDataStandIn::zhihu(const std::string& path, const std::string& rawQuery, const Headers& headers)
{
    const std::string origin = std::string("https://") + kZhihuHost;
    std::string referer = "/creator";
    // Declared out here because the second pass still reads the captured offset or kind. It points
    // into rawQuery, which outlives it.
    std::smatch match;
    if (path == kZhihuCreationsPath) {
        // Everything but the offset is fixed, including the parameter order.
        static const std::regex query("start=0&end=0&limit=10&offset=([0-9]+)&need_co_creation=1&sort_type=created");
        if (!std::regex_match(rawQuery, match, query))
            return dataRefuse("unexpected query \"" + rawQuery + "\"");
        referer = "/creator/manage/creation/article";
    } else if (path == kZhihuRealtimePath) {
        // The end date is checked for its digits and dashes only, and start has to be empty.
        static const std::regex query("tab=(zvideo|article)&end=[0-9]{4}-[0-9]{2}-[0-9]{2}&start=");
        if (!std::regex_match(rawQuery, match, query))
            return dataRefuse("unexpected query \"" + rawQuery + "\"");
        // The referer follows the requested kind: tab=zvideo must come from
        // /creator/analytics/work/zvideo.
        referer = "/creator/analytics/work/" + match[1].str();
    } else if (!rawQuery.empty()) {
        // Placed before the income test, so that path and those without a branch of their own all
        // refuse a query.
        return dataRefuse("unexpected query \"" + rawQuery + "\"");
    } else if (path == kZhihuIncomePath) {
        referer = "/creator/income-analysis?pageSource=creator_center_index_sidebar";
    }
    if (const std::string problem = dataHeaderProblem(headers, {{"referer", origin + referer}, {"authority", kZhihuHost}, {"user-agent", ""}});
        !problem.empty())
        return dataRefuse(problem);
    // A missing login is reported with status 401 and an error object, and only once the query and
    // headers have passed.
    if (cookieValue(headerNamed(headers, "cookie"), kZhihuDataLoginCookie).empty())
        return {401, DataJson {{"error", {{"code", 100}, {"name", "AuthenticationInvalidRequest"}, {"message", "请先登录"}}}}.dump(),
                "application/json;charset=UTF-8", {}};
    if (path == kZhihuMePath)
        return dataReply({{"id", "5f3c0a7e9b1d2c4e"},
                      {"url_token", "ltt-demo"},
                      {"name", "岚拓拓演示·知乎"},
                      {"use_default_avatar", false},
                      {"avatar_url", "https://pic1.zhimg.com/demo-avatar.jpg"},
                      {"is_org", false},
                      {"type", "people"},
                      {"url", "https://www.zhihu.com/people/ltt-demo"},
                      {"user_type", "people"},
                      {"headline", "演示账号"},
                      {"gender", 1},
                      {"ip_info", "IP 属地北京"},
                      {"vipInfo", {{"is_vip", false}, {"vip_type", 0}, {"entrance_v2", nullptr}}},
                      {"account_status", DataJson::array()},
                      {"articles_count", 2 * kDemoWorkCount},
                      {"uid", "1234567890"},
                      {"email", "demo@example.invalid"},
                      {"is_bind_phone", true},
                      {"editor_info", DataJson::array({"article"})}});
    if (path == kZhihuCreationsPath) {
        // The creations branch above has matched by now, so group 1 holds digits.
        const int offset = std::stoi(match[1]);
        const int total = 2 * kDemoWorkCount;
        DataJson data = DataJson::array();
        // The offset counts articles, not pages, and need not be a multiple of 10. With a total of
        // 24, offset 20 yields articles 20 to 23 and is_end is true, as 30 is not below 24; offset
        // 10 yields ten and is_end is false. An offset at or past the total gives an empty list,
        // also marked as the end.
        for (int i = offset; i < std::min(total, offset + kZhihuDataPageSize); ++i)
            data.push_back(zhihuDemoArticle(i));
        return dataReply({{"paging", {{"is_end", offset + kZhihuDataPageSize >= total}, {"is_start", offset == 0}, {"totals", total}}}, {"data", data}});
    }
    // The kind was captured in the first pass and can only be zvideo or article.
    if (path == kZhihuRealtimePath)
        return dataReply(zhihuDemoStats(match[1].str()));
    // The total is the same constant the homepage card shows, so the two answers agree.
    if (path == kZhihuIncomePath)
        return dataReply({{"today", 0}, {"yesterday", 12}, {"this_week", 40}, {"last_week", 55}, {"total", kZhihuIncomeTotal}, {"balance", 300}, {"diff", 0}});
    // The remaining case: a path that matched none of the above gets the homepage cards, each told
    // apart by its token.
    return dataReply({{"msg", ""},
                  {"list",
                   DataJson::array({DataJson {{"token", "income"}, {"data", {{"income", {{"total_income", kZhihuIncomeTotal}}}}}},
                                    DataJson {{"token", "creation_statistics"},
                                              {"data", {{"interaction", {{"total_follower_count", kZhihuFollowers}, {"total_read_count", 48000}}}}}}})}});
}

} // namespace ltt::backend
