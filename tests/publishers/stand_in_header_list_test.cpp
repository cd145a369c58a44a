#include "local-backend/body_shape.h"
#include "local-backend/creator_site_stand_in.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace ltt::backend {
namespace {

using Received = CreatorSiteStandIn::Received;

// Builds a request as if it had been received, with `names` in the order and case in which they
// were sent. The header values are all "v", since these checks concern names only.
Received request(const char* method, const char* host, const char* path, std::vector<std::string> names, const char* query = "")
{
    Received received;
    received.method = method;
    received.host = host;
    received.path = path;
    received.rawQuery = query;
    // `headers` gets lowered names and is sorted below, so it no longer shows how the request was
    // written; order and case survive only in `headerNames`.
    for (const std::string& name : names) {
        std::string lowered = name;
        // The parameter is an unsigned char because `std::tolower` is undefined for negative
        // values other than EOF.
        std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        received.headers.emplace_back(lowered, "v");
    }
    std::sort(received.headers.begin(), received.headers.end());
    // Moving `names` has to come after the loop, which still reads it.
    received.headerNames = std::move(names);
    return received;
}

// A site that reads its headers refuses one it does not expect and one written in another case; the
// stand-ins used to compare only the names a list gives, so anything else went through.
TEST(StandInHeaderListTest, aRequestCarriesExactlyItsListBesideWhatTheHttpStackAdds)
{
    // Names added by the HTTP stack, such as `Host` or `Accept-Encoding`, are passed over unless
    // the list itself has them: Kuaishou's fragment may carry `Accept-Encoding`, but Zhihu's draft
    // must have it in second place. Headers of a storage signature may follow the list, yet a
    // second `X-Amz-Date` is refused. An empty list differs from none: the topic lookup refuses
    // even `User-Agent`, while `example.test` has no list and accepts anything.
    const struct {
        const char* name;
        Received received;
        std::string problem;
    } rows[] = {
        {"channels apply as listed", request("POST", "finderassistancea.video.qq.com", "/applyuploaddfs",
                                             {"X-Arguments", "Authorization", "Accept", "User-Agent"}), ""},
        {"channels apply with a cookie", request("POST", "finderassistancea.video.qq.com", "/applyuploaddfs",
                                                 {"X-Arguments", "Authorization", "Accept", "User-Agent", "Cookie"}),
         "unexpected header 'Cookie' at position 5"},
        {"channels apply with the transport's own", request("POST", "finderassistancea.video.qq.com", "/applyuploaddfs",
                                                            {"Host", "X-Arguments", "Authorization", "Accept", "User-Agent",
                                                             "Content-Length", "Connection"}), ""},
        {"channels apply with a default form type", request("POST", "finderassistancea.video.qq.com", "/applyuploaddfs",
                                                            {"X-Arguments", "Authorization", "Accept", "User-Agent", "Content-Type"}),
         "unexpected header 'Content-Type' at position 5"},
        {"baijiahao publish as listed", request("POST", "baijiahao.baidu.com", "/pcui/article/publish",
                                                {"cookie", "referer", "Content-Type", "token", "User-Agent"}, "callback=bjhpublish"), ""},
        {"baijiahao publish with its cookie capitalised",
         request("POST", "baijiahao.baidu.com", "/pcui/article/publish", {"Cookie", "referer", "Content-Type", "token", "User-Agent"},
                 "callback=bjhpublish"),
         "expected header 'cookie' at position 1, got 'Cookie'"},
        {"baijiahao base token without its host", request("GET", "baijiahao.baidu.com", "/", {"cookie", "User-Agent"}, "source=inner"),
         "expected header 'host' at position 2, got 'User-Agent'"},
        {"kuaishou fragment with Qt's own accept headers",
         request("POST", "upload.kuaishouzt.com", "/api/upload/fragment",
                 {"Referer", "Content-Range", "Content-Type", "User-Agent", "Accept-Encoding", "Accept-Language"}), ""},
        {"zhihu names its accept-encoding, so it is the request's",
         request("POST", "zhuanlan.zhihu.com", "/api/articles/drafts",
                 {"Accept", "Accept-Language", "Cache-Control", "Content-Type", "Pragma", "Referer", "Origin", "X-Requested-With",
                  "User-Agent", "Cookie"}),
         "expected header 'Accept-Encoding' at position 2, got 'Accept-Language'"},
        {"zhihu after a picture upload keeps the store's headers",
         request("PATCH", "zhuanlan.zhihu.com", "/api/articles/1/draft",
                 {"Accept", "Accept-Encoding", "Accept-Language", "Cache-Control", "Content-Type", "Pragma", "Referer", "Origin",
                  "X-Requested-With", "User-Agent", "Cookie", "X-Oss-Date", "X-Oss-User-Agent", "X-Oss-Security-Token", "Authorization"}),
         ""},
        {"douyin signed apply with the signature's headers",
         request("GET", "vod.bytedanceapi.com", "/", {"Referer", "User-Agent", "Host", "X-Amz-Date", "X-Amz-Content-Sha256",
                                                      "X-Amz-Security-Token", "Authorization"}), ""},
        {"douyin signed apply with a date twice",
         request("GET", "vod.bytedanceapi.com", "/", {"Referer", "User-Agent", "X-Amz-Date", "X-Amz-Date", "Authorization"}),
         "unexpected header 'X-Amz-Date' at position 4"},
        {"xiaohongshu note with one more", request("POST", "edith.xiaohongshu.com", "/web_api/sns/v2/note",
                                                   {"Accept", "Accept-Encoding", "Accept-Language", "Content-Type", "Pragma", "Referer",
                                                    "Origin", "sec-ch-ua-mobile", "Sec-Fetch-Site", "Sec-Fetch-Mode", "Sec-Fetch-Dest",
                                                    "User-Agent", "Cookie", "Authorization", "X-S", "X-T", "X-Planted"}),
         "unexpected header 'X-Planted' at position 17"},
        {"zhihu topic lookup as a plain request", request("GET", "www.zhihu.com", "/api/v4/topics/autocomplete", {"Host"}, "token=x"), ""},
        {"zhihu topic lookup with a user agent", request("GET", "www.zhihu.com", "/api/v4/topics/autocomplete", {"User-Agent"}, "token=x"),
         "unexpected header 'User-Agent' at position 1"},
        {"a request with no list", request("GET", "example.test", "/", {"Anything"}), ""},
    };
    // The row's name labels a failure, as the sentence alone does not tell which request was
    // checked.
    for (const auto& row : rows)
        EXPECT_EQ(CreatorSiteStandIn::headerListProblem(row.received), row.problem) << row.name;
}

// A site's JSON reader keeps one of two values given for a key: the stand-ins refuse such a body.
TEST(StandInHeaderListTest, aJsonBodyThatGivesAKeyTwiceIsRefused)
{
    // A repeat counts within one object only. In the first row `a` occurs four times, but each
    // time in a different object, so nothing is reported; in the third the two `x` share an object
    // inside a list. Text that is no JSON gives an empty answer here, even `a=1&a=2`, because
    // judging such a body is left to other checks.
    const std::vector<std::pair<std::string, std::string>> rows {
        {R"({"a":1,"b":{"a":2},"c":[{"a":3},{"a":4}]})", ""},
        {R"({"a":1,"a":2})", "key 'a' again in the JSON body"},
        {R"({"list":[{"x":1,"x":1}]})", "key 'x' again in the JSON body"},
        {R"({"o":{"k":1,"k":2}})", "key 'k' again in the JSON body"},
        {"a=1&a=2", ""},
        {"{not json", ""},
    };
    for (const auto& [body, problem] : rows)
        EXPECT_EQ(repeatedJsonKey(body), problem) << body;
    // Both values of `a` are integers, so neither would differ from this shape once parsing had
    // kept just one of them. The repeat must therefore be found in the text itself, and the shape
    // comparison has to report it too.
    const BodyShape shape {{BodyField::of("a", BodyField::Kind::integer)}};
    EXPECT_EQ(bodyTextDifference(R"({"a":1,"a":1})", shape), "key 'a' again in the JSON body");
}

} // namespace
} // namespace ltt::backend
