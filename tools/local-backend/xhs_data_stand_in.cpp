// The Xiaohongshu creator site as the statistics collection meets it: the profile and the notes,
// paged by the page number each answer names.

#include "local-backend/creator_data_replies.h"

#include <regex>

namespace ltt::backend {

namespace {

// The cookie whose non-empty value counts as being logged in; its value is not compared with
// anything.
constexpr const char* kXhsDataLoginCookie = "access-token-creator.xiaohongshu.com";
constexpr int kXhsDataPageSize = 10;

// Builds one note from its zero-based index alone, so the same index gives the same figures on
// each call. Index 3 gives id 65f010000003, 49 likes, 651 views, a shared count of 1 and, being
// odd, type "video" with duration "00:42". Index 5 is the first whose permission_code is 1, then
// 11, 17 and so on.
DataJson xhsDemoNote(int index)
{
    const std::string id = "65f0" + std::to_string(10000000 + index);
    return DataJson {{"collected_count", 4 + index},
                     {"comments_count", 1 + index},
                     {"display_title", "岚拓拓演示笔记 " + std::to_string(index + 1)},
                     {"high_self", 0},
                     {"id", id},
                     {"images_list", DataJson::array({DataJson {{"url", "https://sns-img-qc.xhscdn.com/demo/" + id + ".jpg"}}})},
                     {"level", 1},
                     {"likes", 40 + 3 * index},
                     {"permission_code", index % 6 == 5 ? 1 : 0},
                     {"post_timing", false},
                     {"schedule_post_time", 0},
                     {"shared_count", index / 3},
                     {"sticky", false},
                     {"tab_status", 1},
                     {"time", localTimeOf(demoWorkTime(index))},
                     {"type", index % 2 == 0 ? "normal" : "video"},
                     {"video_info", {{"duration", index % 2 == 0 ? "" : "00:42"}}},
                     {"view_count", 600 + 17 * index}};
}

} // namespace

// Answers the notes list for kXhsNotesPath and the profile for whatever other path is routed here.
// Both branches check the query, then the headers, and the login last, so a malformed request is
// refused as such even without the cookie.
CreatorDataStandIn::Answer CreatorDataStandIn::xhs(const std::string& path, const std::string& rawQuery, const Headers& headers)
{
    const std::string origin = std::string("https://") + kXhsHost;
    const bool loggedIn = !cookieValue(headerNamed(headers, "cookie"), kXhsDataLoginCookie).empty();
    // A missing login is sent through dataReply, not dataRefuse: the request itself was well
    // formed, and the caller has to read the expiry from result -100.
    const DataJson expired {{"result", -100}, {"success", false}, {"msg", "登录已过期"}};
    if (path == kXhsNotesPath) {
        // The whole query must match. The page part is optional, so group 2 stays unmatched for a
        // plain "tab=1", which means page 0.
        static const std::regex query("tab=1(&page=([0-9]+))?");
        std::smatch match;
        if (!std::regex_match(rawQuery, match, query))
            return dataRefuse("unexpected query \"" + rawQuery + "\"");
        if (const std::string problem =
                dataHeaderProblem(headers, {{"referer", origin + "/creator/notemanage"}, {"authority", kXhsHost}, {"user-agent", ""}});
            !problem.empty())
            return dataRefuse(problem);
        if (!loggedIn)
            return dataReply(expired);
        const int page = match[2].matched ? std::stoi(match[2]) : 0;
        const int total = 2 * kDemoWorkCount;
        // Starts as an explicit array so that a page past the end serialises as [] and not as
        // null.
        DataJson notes = DataJson::array();
        for (int i = page * kXhsDataPageSize; i < std::min(total, (page + 1) * kXhsDataPageSize); ++i)
            notes.push_back(xhsDemoNote(i));
        // The page number to ask for next, or -1 at the end. With a total of 24, page 1 names page
        // 2, because 20 is below 24; page 2 holds notes 20 to 23 and names -1.
        const int next = (page + 1) * kXhsDataPageSize < total ? page + 1 : -1;
        return dataReply({{"data", {{"notes", notes}, {"page", next}}}, {"result", 0}, {"success", true}, {"msg", "成功"}});
    }
    if (!rawQuery.empty())
        return dataRefuse("unexpected query \"" + rawQuery + "\"");
    // The profile is expected from the home page, so its referer differs from that of the notes
    // list.
    if (const std::string problem = dataHeaderProblem(headers, {{"referer", origin + "/creator/home"}, {"user-agent", ""}}); !problem.empty())
        return dataRefuse(problem);
    // The server here drops a header without a value, so the empty Authorization the site wants
    // cannot be told from a missing one; only a filled one is refused.
    if (!headerNamed(headers, "authorization").empty())
        return dataRefuse("the Authorization header is not empty");
    if (!loggedIn)
        return dataReply(expired);
    return dataReply({{"result", 0},
                  {"success", true},
                  {"msg", "成功"},
                  {"data",
                   {{"name", "岚拓拓演示·小红书"},
                    {"avatar", "https://sns-avatar-qc.xhscdn.com/demo.jpg"},
                    {"follow_count", 18},
                    {"fans_count", kXhsFans},
                    {"faved_count", 2300},
                    {"red_num", "95000001"},
                    {"personal_desc", "演示账号"}}}});
}

} // namespace ltt::backend
