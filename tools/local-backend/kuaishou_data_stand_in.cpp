/*
 * Stands in for the account and works endpoints of the Kuaishou creator site with fixed demo
 * figures. serves() decides whether a request belongs here, and handle() then checks it strictly
 * and builds the answer; handle() relies on that choice, since a path it does not recognise gets
 * the overview answer. A request of the wrong form receives a 400 that names the first difference
 * found. One without a login receives a 200 with result 109. Only requests that were not refused
 * reach the queue of prepared answers.
 */
#include "local-backend/kuaishou_data_stand_in.h"

#include "local-backend/body_shape.h"

#include "local-backend/kuaishou_site_stand_in.h"
#include "local-backend/site_request_helpers.h"
#include "local-backend/text_helpers.h"

#include <ctime>
#include <regex>

namespace ltt::backend {

namespace {

using KsDataJson = KuaishouDataStandIn::Json;
using KsDataAnswer = KuaishouDataStandIn::Answer;

// Used both for the replies and as the exact content type demanded of requests, so a change here
// affects both directions.
constexpr const char* kKsDataJsonType = "application/json;charset=UTF-8";
// The oldest work is 31 * 9 + 0.5 = 279.5 hours old, well beyond the window of about seven days
// that works() accepts, so the startTime filter always has works to leave out.
constexpr int kKsDemoWorkCount = 32;

KsDataAnswer ksDataReply(const KsDataJson& body)
{
    return {200, body.dump(), kKsDataJsonType, {}};
}

// The text goes into the body and also into the answer's refusal field, which handle() tests to
// tell a refusal from a normal answer.
KsDataAnswer ksDataRefuse(const std::string& refusal)
{
    return {400, KsDataJson {{"stand_in_refusal", refusal}}.dump(), "application/json", refusal};
}

std::string ksOrigin()
{
    return std::string("https://") + KuaishouDataStandIn::kHost;
}

// Why the headers are not the ones the page sends (value empty: any non-empty value).
std::string ksHeaderProblem(const KuaishouDataStandIn::Headers& headers, const std::vector<std::pair<std::string, std::string>>& expected)
{
    // Stops at the first header that is missing or different, so the order of the expected list
    // decides which problem is reported.
    for (const auto& [name, value] : expected) {
        const std::string got = headerOf(headers, name);
        if (got.empty() || (!value.empty() && got != value))
            return "header " + name + " is \"" + got + "\"";
    }
    return {};
}

// The signature is computed over the MD5 of the exact body text, so the same JSON with other
// spacing or key order fails. It is percent-decoded first, because it arrives inside the raw
// query.
std::string ksSignatureProblem(const std::string& rawQuery, const std::string& body)
{
    const std::optional<std::string> signature = queryValueOf(rawQuery, "__NS_sig3");
    if (!signature)
        return "no __NS_sig3";
    if (percentDecoded(*signature) != KuaishouSiteStandIn::signatureFor(digestHex(body, EVP_md5())))
        return "__NS_sig3 does not sign the body";
    return {};
}

// The api_ph value of a body: the cookie's, or any fresh 32 hex digits when the cookie has none.
bool ksApiPhFits(const std::string& value, const std::string& cookie)
{
    const std::string expected = KuaishouDataStandIn::apiPhOf(cookie);
    if (!expected.empty())
        return value == expected;
    static const std::regex fresh("[0-9a-f]{32}");
    // regex_match covers the whole value, so 31 digits or capital letters do not pass.
    return std::regex_match(value, fresh);
}

// Newest first, one every nine hours: the first sixteen span six days, the rest are older.
long long ksDemoUploadMs(int index)
{
    // Counted back from the current second, so the times move with the clock. Index 3 is 1800 + 3
    // * 32400 = 99000 seconds old, or 27.5 hours.
    return (epochSeconds() - 1800 - index * 9LL * 3600) * 1000;
}

// Every value follows from the index, so a work keeps its id and counts from one call to the next
// while its times move on.
KsDataJson ksDemoWork(int index)
{
    const std::string id = "3xdemo" + std::to_string(5200000 + index);
    KsDataJson work {{"commentCount", 4 + index},
                     {"likeCount", 60 + 3 * index},
                     {"photoStatus", index % 5 == 4 ? 1 : 0},
                     {"playCount", 1500 + 97 * index},
                     {"publishCoverUrl", "https://p2.a.yximgs.com/demo/" + id + ".jpg"},
                     {"title", "岚拓拓演示快手作品 " + std::to_string(index + 1)},
                     {"uploadTime", ksDemoUploadMs(index)},
                     {"workId", id},
                     {"publishTime", ksDemoUploadMs(index)}};
    // Indexes 2, 5, 8 and so on have no durationSecond key, so readers must cope with works that
    // lack it.
    if (index % 3 != 2)
        work["durationSecond"] = 15 + index;
    return work;
}

// Midnight is judged in the time zone of this process, so the caller has to run in the same zone.
bool ksIsLocalMidnight(long long ms)
{
    // The division below would drop a remainder of milliseconds and let a time just after midnight
    // pass.
    if (ms % 1000 != 0)
        return false;
    const std::time_t time = std::time_t(ms / 1000);
    std::tm local {};
    localtime_r(&time, &local);
    return local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
}

} // namespace

// An empty result means that the cookie has no such value; ksApiPhFits() then accepts any fresh
// one instead of comparing.
std::string KuaishouDataStandIn::apiPhOf(const std::string& cookieHeader)
{
    static const std::regex pattern(R"(kuaishou\.web\.cp\.api_ph=([a-z0-9]+))");
    std::smatch match;
    return std::regex_search(cookieHeader, match, pattern) ? match[1].str() : std::string();
}

bool KuaishouDataStandIn::serves(const std::string& host, const std::string& path, const Headers& headers, const std::string& body) const
{
    if (host != kHost)
        return false;
    // Only the start of the content type is tested here, while handle() wants the full value. A
    // near miss is thus claimed and refused with a reason.
    if (path == kCurrentAccountPath)
        return headerOf(headers, "content-type").rfind("application/json", 0) == 0;
    if (path == kWorksPath) {
        // Parsing without exceptions turns broken JSON into a value that is no object, so such a
        // body is simply not claimed. queryType must be the string "0"; the number 0 does not
        // match.
        const Json request = Json::parse(body, nullptr, false);
        return request.is_object() && request.value("queryType", Json()) == Json("0");
    }
    return path == kHomeInfoPath || path == kOverviewPath;
}

void KuaishouDataStandIn::queueAnswer(const std::string& path, int status, std::string body)
{
    m_queued.push(path, Answer {status, std::move(body), kKsDataJsonType, {}});
}

void KuaishouDataStandIn::clear()
{
    m_queued.clear();
}

// The form of the request is checked before the path's answer is chosen. Works requests have their
// headers and signature checked here and their body in works(); the others have the body checked
// first.
KuaishouDataStandIn::Answer KuaishouDataStandIn::handle(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                        const Headers& headers, const std::string& body)
{
    if (method != "POST")
        return ksDataRefuse("unexpected method " + method);
    const std::string cookie = headerOf(headers, "cookie");
    Answer answer;
    if (path == kWorksPath) {
        if (const std::string problem = ksHeaderProblem(headers, {{"cookie", ""},
                                                                  {"referer", ksOrigin() + "/article/manage/video"},
                                                                  {"origin", ksOrigin()},
                                                                  {"content-type", kKsDataJsonType},
                                                                  {"host", kHost},
                                                                  {"user-agent", ""}});
            !problem.empty())
            return ksDataRefuse(problem);
        if (const std::string problem = ksSignatureProblem(rawQuery, body); !problem.empty())
            return ksDataRefuse(problem);
        // The login is tested before the body, so a request without a userId cookie gets result
        // 109 whatever its signed body holds.
        answer = cookieValue(cookie, "userId").empty()
            ? ksDataReply({{"result", 109}, {"message", "未登录"}, {"currentTime", epochSeconds() * 1000}})
            : works(body, cookie);
    } else {
        static const BodyShape apiPhOnly {{BodyField::of("kuaishou.web.cp.api_ph", BodyField::Kind::text)}};
        // The first check describes a difference by field, and the regex below then pins the exact
        // text and captures the value.
        if (const std::string difference = bodyTextDifference(body, apiPhOnly); !difference.empty())
            return ksDataRefuse(difference);
        static const std::regex apiPhBody(R"re(\{"kuaishou\.web\.cp\.api_ph":"([^"]*)"\})re");
        std::smatch match;
        if (!std::regex_match(body, match, apiPhBody) || !ksApiPhFits(match[1], cookie))
            return ksDataRefuse("unexpected body " + body);
        if (path == kCurrentAccountPath) {
            // The signature travels in the query, so this one endpoint must come with an empty
            // query.
            if (!rawQuery.empty())
                return ksDataRefuse("the account check is not signed, but its query is \"" + rawQuery + "\"");
            if (const std::string problem = ksHeaderProblem(headers, {{"cookie", ""},
                                                                      {"x-requested-with", "XMLHttpRequest"},
                                                                      {"referer", ksOrigin() + "/profile"},
                                                                      {"content-type", kKsDataJsonType},
                                                                      {"user-agent", ""}});
                !problem.empty())
                return ksDataRefuse(problem);
        } else {
            if (const std::string problem = ksHeaderProblem(headers, {{"cookie", ""},
                                                                      {"referer", ksOrigin() + "/profile"},
                                                                      {"origin", ksOrigin()},
                                                                      {"host", kHost},
                                                                      {"content-type", kKsDataJsonType},
                                                                      {"x-requested-with", "XMLHttpRequest"},
                                                                      {"user-agent", ""}});
                !problem.empty())
                return ksDataRefuse(problem);
            if (const std::string problem = ksSignatureProblem(rawQuery, body); !problem.empty())
                return ksDataRefuse(problem);
        }
        // Reached only when body, headers and signature fit, so result 109 here means a
        // well-formed request that lacks the userId cookie.
        if (cookieValue(cookie, "userId").empty())
            answer = ksDataReply({{"result", 109}, {"message", "未登录"}});
        else if (path == kCurrentAccountPath)
            answer = ksDataReply({{"result", 1},
                                  {"message", "成功"},
                                  {"data", {{"userName", "岚拓拓演示·快手"}, {"userId", 880001}, {"userKwaiId", "ltt_demo"}}}});
        else if (path == kHomeInfoPath)
            answer = ksDataReply({{"result", 1},
                                  {"message", "成功"},
                                  {"data",
                                   {{"likeCnt", kLikes}, {"userName", "岚拓拓演示·快手"}, {"fansCnt", kFans}, {"userId", 880001},
                                    {"followCnt", 12}, {"desc", "演示账号"}}}});
        else
            answer = ksDataReply({{"result", 1}, {"message", "成功"}, {"data", {{"incomes", kIncomes}, {"ksCoin", 0}, {"diamond", 0}}}});
    }
    // Refusals from works() arrive here inside the answer, and returning now leaves a queued
    // answer for a later request that is accepted.
    if (!answer.refusal.empty())
        return answer;
    return m_queued.takeOr(path, std::move(answer));
}

KuaishouDataStandIn::Answer KuaishouDataStandIn::works(const std::string& body, const std::string& cookie)
{
    // Fixes key order and spacing as well as values. The cursor may also be a word, so that
    // sending back "no_more" reaches the clearer refusal further down.
    static const std::regex shape(R"re(\{"queryType":"0","cursor":"([0-9]+|[A-Za-z_]+)","startTime":([0-9]+),"endTime":9007199254740991,)re"
                                  R"re("limit":30,"kuaishou\.web\.cp\.api_ph":"([^"]*)"\})re");
    static const BodyShape worksBody {{BodyField::fixedAt("queryType", "0"), BodyField::of("cursor", BodyField::Kind::text),
                                       BodyField::of("startTime", BodyField::Kind::integer), BodyField::fixedAt("endTime", 9007199254740991LL),
                                       BodyField::fixedAt("limit", 30), BodyField::of("kuaishou.web.cp.api_ph", BodyField::Kind::text)}};
    if (const std::string difference = bodyTextDifference(body, worksBody); !difference.empty())
        return ksDataRefuse(difference);
    std::smatch match;
    if (!std::regex_match(body, match, shape))
        return ksDataRefuse("unexpected body " + body);
    if (!ksApiPhFits(match[3], cookie))
        return ksDataRefuse("kuaishou.web.cp.api_ph is not the account's");
    const long long start = std::stoll(match[2]);
    const long long now = epochSeconds() * 1000;
    // Midnight six days back is between six and seven days ago, depending on the time of day; at
    // 15:00 it is 6 days and 15 hours. The extra hour leaves room for a change of the clocks.
    if (!ksIsLocalMidnight(start) || start > now - 6LL * 86400 * 1000 || start < now - 7LL * 86400 * 1000 - 3600 * 1000)
        return ksDataRefuse("startTime is not local midnight six days back");
    const std::string cursorText = match[1];
    if (cursorText.find_first_not_of("0123456789") != std::string::npos)
        return ksDataRefuse("cursor \"" + cursorText + "\" was never handed out");
    // The cursor is the upload time of the last work handed out; the first page asks the open end.
    const long long cursor = std::stoll(cursorText);
    Json list = Json::array();
    long long last = cursor;
    bool more = false;
    for (int i = 0; i < kKsDemoWorkCount; ++i) {
        const long long uploaded = ksDemoUploadMs(i);
        // The cursor itself is excluded. Upload times move with the clock, so on the next call the
        // last work handed out is at or past the cursor and is skipped, while the next one, nine
        // hours older, is still below it. This holds while less than nine hours pass between
        // pages.
        if (uploaded >= cursor || uploaded < start)
            continue;
        // Another page is announced only once a further matching work is found, so a window that
        // exactly fills one page ends with "no_more".
        if (int(list.size()) == kPageSize) {
            more = true;
            break;
        }
        list.push_back(ksDemoWork(i));
        last = uploaded;
    }
    // nextCursor is the upload time of the page's last work while more remain. total counts the
    // works on this page, not those in the whole window.
    return ksDataReply({{"result", 1},
                        {"message", "成功"},
                        {"currentTime", now},
                        {"data", {{"list", list}, {"nextCursor", more ? std::to_string(last) : std::string("no_more")}, {"total", list.size()}}}});
}

} // namespace ltt::backend
