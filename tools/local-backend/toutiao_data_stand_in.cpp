// The Toutiao creator site as the statistics collection meets it: the home statistics and the
// content list, both asked without a User-Agent.

#include "local-backend/creator_data_replies.h"

#include <regex>

namespace ltt::backend {

namespace {

// Only a non-empty value counts as being signed in; the value itself is not compared with
// anything.
constexpr const char* kToutiaoDataLoginCookie = "toutiao_sso_user";
constexpr int kToutiaoDataPageSize = 10;

// Types cycle through article, micro article, video and short video; one work in seven is
// still in review and one in five only visible to its author.
DataJson toutiaoDemoWork(int index)
{
    static const int kTypes[] = {2, 1, 3, 4};
    // Ids are kept as text, since numbers this large exceed what a double can hold exactly. Index
    // 3 gives 7400000000000000003.
    const std::string id = std::to_string(7400000000000000000LL + index);
    // The cycle of seven is tested first, so it wins where both match: index 4 gives 4, index 6
    // gives 1, and index 34, which fits both, gives 1.
    const int status = index % 7 == 6 ? 1 : index % 5 == 4 ? 4 : 2;
    // Each figure follows from the index alone, so a test can compute what it should collect:
    // index 3 has a comment_count of 5, a digg_count of 33, 863 detail views, 5300 impressions,
    // 1599 plays and 1 forward.
    return DataJson {{"article_attr",
                      {{"article_type", "0"},
                       {"comment_status", 0},
                       {"cover_image", {{"imageUrl", "https://p3-sign.toutiaoimg.com/demo/" + id + ".jpeg"}}},
                       {"create_time", demoWorkTime(index)},
                       {"duration", 0},
                       {"item_id", id},
                       {"rich_title", ""},
                       {"show_time", demoWorkTime(index)},
                       {"status", status},
                       {"status_desc", status == 1 ? "审核中" : "已发布"},
                       {"title", "岚拓拓演示头条 " + std::to_string(index + 1)},
                       {"type", kTypes[index % 4]},
                       {"type_desc", ""},
                       {"action_urls", {{"view", {{"clickCell", "https://www.toutiao.com/item/" + id + "/"}, {"share", ""}}}}}}},
                     {"article_stat",
                      {{"answer_count", 0},
                       {"comment_count", 2 + index},
                       {"counters", DataJson::array({DataJson {{"count", index / 3}, {"name", "forward"}}})},
                       {"digg_count", 30 + index},
                       {"go_detail_count", 800 + 21 * index},
                       {"impression_count", 5000 + 100 * index},
                       {"play_count", 1500 + 33 * index},
                       {"repin_count", index / 2}}}};
}

} // namespace

// The first failing check answers, in the order User-Agent, query, headers, sign-in. A missing
// sign-in is an ordinary reply with code 4001 and no refusal. A path other than the content list
// is answered as the home statistics.
CreatorDataStandIn::Answer CreatorDataStandIn::toutiao(const std::string& path, const std::string& rawQuery, const Headers& headers)
{
    const std::string origin = std::string("https://") + kToutiaoHost;
    if (dataHasHeader(headers, "user-agent"))
        return dataRefuse("a User-Agent was sent");
    const bool loggedIn = !cookieValue(headerNamed(headers, "cookie"), kToutiaoDataLoginCookie).empty();
    if (path == kToutiaoContentsPath) {
        // Matched against the raw query, so percent escapes and parameter order must be exact. The
        // page index is the only part that may vary.
        static const std::regex query(
            "type=0&status=8&start_cursor=0&end_cursor=0&total_end_cursor=0&size=10&mode=2&need_stat=true&wenda_type=1"
            "&page_time=%7B%22index%22%3A([0-9]+)%2C%22time_stamp%22%3A0%7D"
            "&filter_params=%7B%22search_word%22%3A%22%22%2C%22source%22%3A0%7D&wtt_need_comment=true&app_id=1231");
        std::smatch match;
        if (!std::regex_match(rawQuery, match, query))
            return dataRefuse("unexpected query \"" + rawQuery + "\"");
        if (const std::string problem = dataHeaderProblem(headers, {{"referer", origin + "/profile_v4/manage/content/all"},
                                                                {"authority", kToutiaoHost},
                                                                {"content-type", "application/json"}});
            !problem.empty())
            return dataRefuse(problem);
        if (!loggedIn)
            return dataReply({{"code", 4001}, {"message", "用户未登录"}});
        // Pages count from 1; index 0 is read as page 1.
        const int page = std::max(1, std::stoi(match[1]));
        const int total = 2 * kDemoWorkCount;
        DataJson contents = DataJson::array();
        // Page 2 covers indexes 10 to 19. The upper bound is cut at the total, so a page past the
        // end runs no iteration and answers an empty list.
        for (int i = (page - 1) * kToutiaoDataPageSize; i < std::min(total, page * kToutiaoDataPageSize); ++i)
            contents.push_back(toutiaoDemoWork(i));
        // count is the size of this page, total_count that of the whole list. has_more compares
        // the page's end with the total: with 24 works, page 2 gives 20 < 24 and true, page 3
        // gives 30 < 24 and false.
        return dataReply({{"code", 0},
                      {"contents", contents},
                      {"count", contents.size()},
                      {"end_cursor", 0},
                      {"has_more", page * kToutiaoDataPageSize < total},
                      {"message", "success"},
                      {"total_count", total}});
    }
    if (!rawQuery.empty())
        return dataRefuse("unexpected query \"" + rawQuery + "\"");
    if (const std::string problem = dataHeaderProblem(headers, {{"referer", origin + "/profile_v4/index"}, {"authority", kToutiaoHost}});
        !problem.empty())
        return dataRefuse(problem);
    if (!loggedIn)
        return dataReply({{"code", 4001}, {"message", "用户未登录"}});
    // thread_count repeats the content list's total, as text, so the two must change together.
    return dataReply({{"code", 0},
                  {"data",
                   {{"statistic",
                     {{"data",
                       {{"total_subscribe_count", kToutiaoSubscribers},
                        {"thread_count", std::to_string(2 * kDemoWorkCount)},
                        {"total_income", kToutiaoIncome},
                        {"total_read_play_count", "98765"}}}}}}},
                  {"message", "success"}});
}

} // namespace ltt::backend
