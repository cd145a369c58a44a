/*
 * Answers the statistics collection's post list request with generated demo posts, or with an
 * answer a test has queued. A request goes through serves, then through handle, which checks
 * method, headers and body without the lock and takes it only for the fingerprint set and the
 * queue. Refusals carry status 400 and a reason, while a missing login is a normal reply with an
 * error code. The posts are computed from their index on each request, so none are stored.
 */
#include "local-backend/shipinhao_data_stand_in.h"

#include "local-backend/body_shape.h"

#include "local-backend/shipinhao_site_stand_in.h"
#include "local-backend/site_request_helpers.h"
#include "local-backend/text_helpers.h"

#include <regex>

namespace ltt::backend {

namespace {

using SphDataJson = ShipinhaoDataStandIn::Json;
using SphDataAnswer = ShipinhaoDataStandIn::Answer;

SphDataAnswer sphDataReply(const SphDataJson& body)
{
    return {200, body.dump(), "application/json", {}};
}

// The reason goes out in the body and also in the answer's refusal field, which sphDataReply
// leaves empty.
SphDataAnswer sphDataRefuse(const std::string& refusal)
{
    return {400, SphDataJson {{"stand_in_refusal", refusal}}.dump(), "application/json", refusal};
}

std::string sphDataOrigin()
{
    return std::string("https://") + ShipinhaoDataStandIn::kHost;
}

// Newest first, one every nine hours: the first sixteen span six days, the rest are older.
long long sphDemoCreateTime(int index)
{
    // Index 0 is 40 minutes old, index 15 is 135 hours and 40 minutes old, and index 16 is the
    // first past six days.
    return epochSeconds() - 2400 - index * 9LL * 3600;
}

// Every figure but the creation time follows from the index alone, so repeated requests give the
// same numbers. Indices 5, 11, 17, 23 and 29 get visibleType 3.
SphDataJson sphDemoPost(int index)
{
    const std::string id = std::to_string(14500000000000000LL + index);
    return SphDataJson {{"objectId", id},
                        {"createTime", sphDemoCreateTime(index)},
                        {"likeCount", 30 + 2 * index},
                        {"commentCount", 3 + index},
                        {"readCount", 900 + 53 * index},
                        {"forwardCount", index},
                        {"favCount", 10 + index},
                        {"visibleType", index % 6 == 5 ? 3 : 1},
                        {"status", 1},
                        {"desc",
                         {{"description", "岚拓拓演示视频号作品 " + std::to_string(index + 1)},
                          {"mediaType", 4},
                          {"media", SphDataJson::array({SphDataJson {{"thumbUrl", "https://finder.video.qq.com/demo/" + id + ".jpg"}}})}}},
                        {"fullPlayRate", 0.42},
                        {"exportId", "export/UzFfAgtgekIEAQAAAAAA" + id}};
}

} // namespace

bool ShipinhaoDataStandIn::serves(const std::string& host, const std::string& path, const Headers& headers)
{
    return host == kHost && path == kPostListPath && !headerOf(headers, "x-wechat-uin").empty();
}

// Queued answers go out first in, first out, one for each request that passes the checks and is
// logged in.
void ShipinhaoDataStandIn::queueAnswer(int status, std::string body)
{
    std::lock_guard lock(m_mutex);
    m_queued.push_back(Answer {status, std::move(body), "application/json", {}});
}

std::vector<std::string> ShipinhaoDataStandIn::fingerprints() const
{
    std::lock_guard lock(m_mutex);
    return m_fingerprints;
}

ShipinhaoDataStandIn::Answer ShipinhaoDataStandIn::handle(const std::string& method, const Headers& headers, const std::string& body)
{
    if (method != "POST")
        return sphDataRefuse("unexpected method " + method);
    // An empty expected value asks only that the header is there and not empty; any other must
    // match exactly.
    const std::vector<std::pair<std::string, std::string>> expected {{"cookie", ""},
                                                                      {"referer", sphDataOrigin() + "/platform/post/list"},
                                                                      {"origin", sphDataOrigin()},
                                                                      {"content-type", "application/json"},
                                                                      {"x-wechat-uin", std::to_string(ShipinhaoSiteStandIn::kUin)},
                                                                      {"finger-print-device-id", ""},
                                                                      {"user-agent", ""}};
    for (const auto& [name, value] : expected) {
        const std::string got = headerOf(headers, name);
        if (got.empty() || (!value.empty() && got != value))
            return sphDataRefuse("header " + name + " is \"" + got + "\"");
    }
    // The third group must start with 4 and the fourth with 8, 9, a or b; upper-case digits are
    // refused.
    static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string fingerprint = headerOf(headers, "finger-print-device-id");
    if (!std::regex_match(fingerprint, uuid))
        return sphDataRefuse("finger-print-device-id is no v4 UUID");
    static const BodyShape listBody {{BodyField::of("currentPage", BodyField::Kind::integer), BodyField::fixedAt("pageSize", 20),
                                      BodyField::of("timestamp", BodyField::Kind::text), BodyField::fixedAt("_log_finder_uin", ""),
                                      BodyField::fixedAt("_log_finder_id", "v2_finder_demo"), BodyField::fixedAt("rawKeyBuff", nullptr),
                                      BodyField::fixedAt("pluginSessionId", nullptr), BodyField::fixedAt("scene", 7),
                                      BodyField::fixedAt("reqScene", 7)}};
    // The field check runs before the pattern so that a difference it finds is named in the
    // refusal. The pattern then fixes what is left: no spaces, the order of keys and a timestamp
    // of 13 digits.
    if (const std::string difference = bodyTextDifference(body, listBody); !difference.empty())
        return sphDataRefuse(difference);
    static const std::regex shape(R"re(\{"currentPage":([0-9]+),"pageSize":20,"timestamp":"[0-9]{13}","_log_finder_uin":"",)re"
                                  R"re("_log_finder_id":"v2_finder_demo","rawKeyBuff":null,"pluginSessionId":null,"scene":7,"reqScene":7\})re");
    std::smatch match;
    if (!std::regex_match(body, match, shape))
        return sphDataRefuse("unexpected body " + body);
    // The lock is taken only now, so a request refused above does not use up its fingerprint.
    std::lock_guard lock(m_mutex);
    // From here on the fingerprint is spent, even if the login is missing, so a retry needs a new
    // one.
    if (!m_seen.insert(fingerprint).second)
        return sphDataRefuse("finger-print-device-id was sent before");
    m_fingerprints.push_back(fingerprint);
    // This comes before the queue, so a request without a login leaves the queued answers in
    // place.
    if (cookieValue(headerOf(headers, "cookie"), "sessionid").empty())
        return sphDataReply({{"errCode", 300330}, {"errMsg", "no login"}});
    if (!m_queued.empty()) {
        Answer answer = m_queued.front();
        m_queued.pop_front();
        return answer;
    }
    // Page 1 gives indices 0 to 19, page 2 gives 20 to 31 because the total of 32 ends it early,
    // and page 3 would start at 40 and stays empty. totalCount is 32 on each page.
    const int page = std::stoi(match[1]);
    SphDataJson list = SphDataJson::array();
    for (int i = (page - 1) * kPageSize; i < std::min(kDemoPostCount, page * kPageSize); ++i)
        list.push_back(sphDemoPost(i));
    return sphDataReply({{"errCode", 0}, {"errMsg", "ok"}, {"data", {{"list", list}, {"totalCount", kDemoPostCount}}}});
}

} // namespace ltt::backend
