/*
 * Plays the article site for a publishing client: it checks cookies, headers and form fields
 * strictly and answers as the site would, or refuses with a reason. handle locks and passes the
 * request to answerLocked, which picks the branch by method and path. The steps build on each
 * other: the entry page issues a base token, the edit request trades it for an edit token, and
 * publishing needs that one. Body pictures must carry addresses that an earlier dump or upload
 * handed out. One serial feeds the tokens, addresses and article ids; setters switch on failures
 * and getters return copies of what was received.
 */
#include "local-backend/bjh_site_stand_in.h"

#include "local-backend/body_shape.h"

#include "local-backend/local_backend.h"
#include "local-backend/site_request_helpers.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>

#include <algorithm>
#include <regex>

namespace ltt::backend {

namespace {

using BjhJson = BjhSiteStandIn::Json;
using BjhAnswer = BjhSiteStandIn::Answer;
using BjhHeaders = BjhSiteStandIn::Headers;

constexpr const char* kBjhEditor = "https://baijiahao.baidu.com/builder/rc/edit?type=news";
constexpr const char* kBjhForm = "application/x-www-form-urlencoded;charset=UTF-8";

// The reason goes out twice: in the body's errmsg for the client, and as the answer's fourth
// member, which successful replies leave empty.
BjhAnswer bjhRefuse(int status, const std::string& why)
{
    return {status, BjhJson {{"errno", status}, {"errmsg", why}}.dump(), "application/json", why, {}};
}

// The site answers JSON without a charset: the client must read it as ISO-8859-1, so the texts it
// checks are ASCII here.
BjhAnswer bjhReply(const BjhJson& body)
{
    return {200, body.dump(-1, ' ', true), "application/json", {}, {}};
}

// Returns the first value under the name. An absent field and an empty one look the same here, so
// callers that must tell them apart check the names instead.
std::string bjhValue(const std::vector<std::pair<std::string, std::string>>& pairs, const std::string& name)
{
    for (const auto& [key, value] : pairs) {
        if (key == name)
            return value;
    }
    return {};
}

// UTF-16 code units of UTF-8 text.
std::size_t bjhUtf16Length(const std::string& text)
{
    // The lead byte gives the width of a character, so the text must be valid UTF-8. Characters of
    // four bytes need a surrogate pair and count twice: a letter, a Chinese character and an emoji
    // take 1 + 3 + 4 bytes and count 1 + 1 + 2 = 4 units.
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += width == 4 ? 2 : 1;
        i += width;
    }
    return units;
}

// The names of a form body, in order.
std::vector<std::string> bjhFieldNames(const std::vector<std::pair<std::string, std::string>>& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs)
        names.push_back(pair.first);
    return names;
}

// The app_id given out here is the same constant that an upload must send back in its form.
std::string bjhUserRecord()
{
    BjhJson user {{"app_id", BjhSiteStandIn::kDemoAppId}, {"userid", 880007}, {"name", "demo"}, {"username", "demo"},
                  {"ability", {{"canAutoCutPic", "1"}, {"canPublishNews", true}, {"maxDailyNews", 5}}},
                  {"perms", BjhJson::array({"news"})}, {"telephone", BjhJson::array({BjhJson {{"ucId", 1}, {"ucName", "demo"}}})},
                  {"financeInfo", {{"accountType", "person"}, {"accountStatus", 1}}}, {"level", 1.0}};
    return BjhJson {{"errno", 0}, {"errmsg", "success"}, {"data", {{"user", user}}}}.dump();
}

using Kind = BodyField::Kind;

// The article form as the editor sends it, its names sorted; the lead and the timer only for a
// timed article, the cover lists empty texts without covers.
const BodyShape& bjhPublishShape()
{
    // Built once, on the first call. The shape lets clue and timer_time each be left out alone;
    // the publish branch adds the rule that they come together.
    static const BodyShape shape {{
        BodyField::listOf("_cover_images_map", {BodyField::of("src", Kind::text), BodyField::of("originSrc", Kind::text)}).inText().orEmptyText(),
        BodyField::fixedAt("abstract", ""),
        BodyField::fixedAt("abstract_from", "3"),
        BodyField::fixedAt("activity_list[0][id]", "408"),
        BodyField::fixedAt("activity_list[0][is_checked]", "0"),
        BodyField::fixedAt("activity_list[1][id]", "aigc_bjh_status"),
        BodyField::fixedAt("activity_list[1][is_checked]", "0"),
        BodyField::fixedAt("bjhtopic_id", ""),
        BodyField::fixedAt("bjhtopic_info", ""),
        BodyField::fixedAt("clue", "").leftOutOr(),
        BodyField::of("content", Kind::text),
        BodyField::listOf("cover_images",
                          {BodyField::of("src", Kind::text),
                           BodyField::object("cropData", {BodyField::of("x", Kind::integer), BodyField::of("y", Kind::integer),
                                                          BodyField::of("width", Kind::integer), BodyField::of("height", Kind::integer)}),
                           BodyField::fixedAt("machine_chooseimg", 0), BodyField::fixedAt("isLegal", 1)})
            .inText()
            .orEmptyText(),
        BodyField::of("cover_layout", Kind::text),
        BodyField::fixedAt("cover_source", "upload"),
        BodyField::fixedAt("isBeautify", "false"),
        BodyField::of("len", Kind::decimalText),
        BodyField::fixedAt("original_status", "0"),
        BodyField::fixedAt("source", "choose-remote"),
        BodyField::fixedAt("source_reprinted_allow", "0"),
        BodyField::fixedAt("subtitle", ""),
        BodyField::of("timer_time", Kind::decimalText).leftOutOr(),
        BodyField::of("title", Kind::text),
        BodyField::fixedAt("type", "news"),
        BodyField::fixedAt("usingImgFilter", "false"),
        BodyField::of("vertical_cover", Kind::text),
    }};
    return shape;
}

// The names of the title recommendation, the image sync and the image choice, whose lists repeat
// names or number them: the first difference from what the editor sends, empty when none.
std::string bjhListFormDifference(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    const std::vector<std::string> names = bjhFieldNames(pairs);
    // The expected names are built to fit the number of names received, so one comparison below
    // reports a wrong name, a wrong order and an incomplete group alike.
    std::vector<std::string> expected;
    if (path == "/pcui/Brain/TitleRcmd") {
        expected = {"content", "title"};
        std::size_t at = 2;
        // The domain is optional, and whatever follows it has to be a keyword. A form with just
        // content and title passes.
        if (names.size() > at && names[at] == "domain")
            expected.push_back(names[at++]);
        for (; at < names.size(); ++at)
            expected.push_back("keyword[]");
    } else if (path == "/pcui/picture/syncChooseImg") {
        expected = {"type"};
        // Asks for at least one address, even when the form has none. Four names expect type and
        // then urls[0] to urls[2].
        for (std::size_t j = 0; j + 1 < std::max<std::size_t>(names.size(), 2); ++j)
            expected.push_back("urls[" + std::to_string(j) + "]");
    } else {
        expected = {"title", "pic_num"};
        // Each picture takes three names after the first two. Five names make one picture and
        // eight make two; seven also expect two, so the incomplete group is reported as a
        // difference.
        for (std::size_t j = 0; 2 + 3 * j < std::max<std::size_t>(names.size(), 5); ++j) {
            for (const char* part : {"url", "width", "height"})
                expected.push_back("urls[" + std::to_string(j) + "][" + part + "]");
        }
    }
    if (std::string order = nameOrderDifference(names, expected, "field"); !order.empty())
        return order;
    for (const auto& [name, value] : pairs) {
        // The length test comes first because size() - 8 would wrap around for shorter names.
        const bool size = name.size() > 7 && (name.compare(name.size() - 7, 7, "[width]") == 0 || name.compare(name.size() - 8, 8, "[height]") == 0);
        if ((name == "type" && value != "news") || (size && value != "0") || (name == "pic_num" && value != "1" && value != "3"))
            return "field '" + name + "' is \"" + value + "\"";
    }
    return {};
}

} // namespace

// Looks at nothing but its arguments, so it needs no lock.
bool BjhSiteStandIn::serves(const std::string& host, const std::string& path, const Headers& headers)
{
    if (host != kHost)
        return false;
    // The connector asks for the app info from the site's pages; the publisher without them.
    if (path == "/builder/app/appinfo")
        return !hasHeaderNamed(headers, "accept-language");
    return path == "/" || path.rfind("/pcui/", 0) == 0;
}

BjhSiteStandIn::Answer BjhSiteStandIn::handle(const std::string& method, const std::string& path, const std::string& rawQuery,
                                              const Headers& headers, const std::string& body)
{
    // Held for the whole request, so the serial, the tokens and the recorded bodies change
    // together. answerLocked, placed and categories rely on it and take no lock themselves.
    std::lock_guard lock(m_mutex);
    return answerLocked(method, path, rawQuery, headers, body);
}

// Makes a new address for every call and remembers it. Later requests are compared with the
// remembered text exactly, so a client must send the address back unchanged.
std::string BjhSiteStandIn::placed(const std::string& source)
{
    const std::string address = "https://pic.rmb.bdstatic.com/bjh/news/" + std::to_string(++m_serial) + ".jpeg";
    m_placed.insert(address);
    (void)source;
    return address;
}

BjhSiteStandIn::Answer BjhSiteStandIn::answerLocked(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                    const Headers& headers, const std::string& body)
{
    // A missing login is reported with HTTP status 200 and errno 110, so a client has to read the
    // body to notice it.
    if (cookieValue(headerNamed(headers, "cookie"), "BDUSS").empty())
        return bjhReply(BjhJson {{"errno", 110}, {"errmsg", "not logged in"}});
    // The category lookup has header rules of its own, so it branches off before the general
    // user-agent check.
    if (path == "/pcui/article/cateusercms")
        return categories(method, rawQuery, headers);
    if (headerNamed(headers, "user-agent").empty())
        return bjhRefuse(400, "missing header user-agent");
    if (method == "GET") {
        if (headerNamed(headers, "host") != kHost)
            return bjhRefuse(400, "missing header host");
        if (path == "/builder/app/appinfo") {
            if (headerNamed(headers, "referer") != "https://baijiahao.baidu.com/" || headerNamed(headers, "user-agent").empty())
                return bjhRefuse(400, "unexpected app info headers");
            return {200, bjhUserRecord(), "application/json", {}, {}};
        }
        if (path == "/" && rawQuery == "source=inner") {
            if (hasHeaderNamed(headers, "referer"))
                return bjhRefuse(400, "the entry page is asked without a referer");
            // Each visit replaces the token, so an edit request must carry the one from the latest
            // entry page. The page puts it on the line after the equals sign, and a client's
            // search has to span that break.
            m_baseToken = "bjh-base-" + std::to_string(++m_serial);
            return {200, "<html><script>\nwindow.BJH__INIT__AUTH__=\n  \"" + m_baseToken + "\";\n</script></html>", "text/html", {}, {}};
        }
        if (path == "/pcui/article/edit" && rawQuery == "type=news") {
            // Without the test for an empty base token, a request with no token header would match
            // before the entry page was ever asked for.
            if (headerNamed(headers, "referer") != kBjhEditor || m_baseToken.empty() || headerNamed(headers, "token") != m_baseToken)
                return bjhRefuse(403, "unexpected edit-token request");
            // The edit token travels in a response header; the body tells just that the request
            // succeeded.
            m_editToken = "bjh-edit-" + std::to_string(++m_serial);
            return {200, "{\"errno\":0}", "application/json", {}, {{"token", m_editToken}}};
        }
        return bjhRefuse(404, "no such site request");
    }
    // The GET branch above returns on every path, so the rest handles the POST requests.
    if (method != "POST" || headerNamed(headers, "referer") != kBjhEditor)
        return bjhRefuse(400, "unexpected method or referer");
    const bool placement = path == "/pcui/picture/dumpproxy" || path == "/pcui/picture/uploadproxy";
    // One comparison checks both directions: a placement must carry the header value, and any
    // other POST must not.
    if (placement != (headerNamed(headers, "x-requested-with") == "XMLHttpRequest"))
        return bjhRefuse(400, "x-requested-with belongs to the placements only");
    // Uploads are multipart, so they are handled before the check for the urlencoded content type.
    // The file name must be ten ASCII letters or digits and ".jpeg", such as "a1B2c3D4e5.jpeg",
    // and it is recorded once the whole body has passed.
    if (path == "/pcui/picture/uploadproxy") {
        static const std::regex name("filename=\"([A-Za-z0-9]{10}\\.jpeg)\"\r\nContent-Type: image/jpeg\r\n\r\n");
        std::smatch match;
        const std::string type = headerNamed(headers, "content-type");
        if (type.rfind("multipart/form-data; boundary=", 0) != 0 || !std::regex_search(body, match, name)
            || body.find("name=\"app_id\"\r\n\r\n" + std::to_string(kDemoAppId) + "\r\n") == std::string::npos)
            return bjhRefuse(400, "unexpected upload body");
        m_fileNames.push_back(match[1].str());
        return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"},
                                 {"ret", {{"app_id", kDemoAppId}, {"bos_url", placed(match[1].str())}, {"mime", "image/jpeg"}, {"size", 100}}}});
    }
    if (headerNamed(headers, "content-type") != kBjhForm)
        return bjhRefuse(400, "unexpected content-type");
    const auto pairs = queryPairs(body);
    if (path == "/pcui/Brain/KeywordRcmd") {
        if (const std::string difference =
                nameOrderDifference(bjhFieldNames(pairs), {"title", "content", "content_text", "location", "type", "tag_only"}, "field");
            !difference.empty())
            return bjhRefuse(400, difference);
        if (bjhValue(pairs, "type") != "news" || bjhValue(pairs, "tag_only") != "1")
            return bjhRefuse(400, "unexpected keyword body");
        return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"}, {"domain", "tech"},
                                 {"data", BjhJson::array({BjhJson {{"name", "AI"}}, BjhJson {{"name", "writing"}}})}});
    }
    if (path == "/pcui/Brain/TitleRcmd" || path == "/pcui/picture/syncChooseImg" || path == "/pcui/Picture/ChooseImg") {
        // Recorded before the checks, so raw() also returns bodies that were refused.
        m_bodies.emplace_back(path == "/pcui/Brain/TitleRcmd" ? "title" : path == "/pcui/picture/syncChooseImg" ? "sync" : "choose", body);
        if (const std::string difference = bjhListFormDifference(path, pairs); !difference.empty())
            return bjhRefuse(400, difference);
        for (const auto& [name, value] : pairs) {
            // Matches the two ways an address is named: "urls[0][url]" and plain "urls[0]", whose
            // first closing bracket is its last character. In "urls[0][width]" that bracket comes
            // earlier, so sizes are not taken for addresses.
            if (name.find("[url]") != std::string::npos || (name.rfind("urls[", 0) == 0 && name.find(']') == name.size() - 1)) {
                if (!m_placed.count(value))
                    return bjhRefuse(400, "a picture that was never placed");
            }
        }
        if (path == "/pcui/Brain/TitleRcmd")
            return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"}, {"data", BjhJson::array()}});
        if (path == "/pcui/picture/syncChooseImg")
            return bjhReply(BjhJson {{"data", true}, {"errmsg", "success"}, {"errno", 0}});
        return bjhReply(BjhJson {{"errmsg", "success"}, {"errno", 0}, {"ret", BjhJson::object()}});
    }
    if (path == "/pcui/picture/dumpproxy") {
        static const BodyShape dumpBody {{BodyField::fixedAt("usage", "content"), BodyField::fixedAt("is_waterlog", "1"),
                                          BodyField::fixedAt("article_type", "news"), BodyField::of("url", Kind::text)}};
        if (const std::string difference = formDifference(pairs, dumpBody); !difference.empty())
            return bjhRefuse(400, difference);
        // The shape accepts any text as url; this adds that it must begin with "http".
        if (bjhValue(pairs, "usage") != "content" || bjhValue(pairs, "url").rfind("http", 0) != 0)
            return bjhRefuse(400, "unexpected dump body");
        // A failed fetch also has HTTP status 200 and shows in errno. It returns before placed()
        // runs, so no address comes to exist.
        if (m_fetchFails)
            return bjhReply(BjhJson {{"errno", 1}, {"errmsg", "fetch failed"}, {"data", nullptr}});
        // The height is written as 720.0 and the width as 1280, so a client has to accept both
        // number forms.
        BjhJson data {{"bos_url", placed(bjhValue(pairs, "url"))}, {"mime", "image/jpeg"}, {"height", 720.0}, {"width", 1280}};
        if (m_fetchWithoutSize) {
            data.erase("height");
            data.erase("width");
        }
        return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"}, {"data", data}});
    }
    if (path == "/pcui/Brain/CoordRcmd") {
        m_bodies.emplace_back("coord", body);
        if (const std::string difference = nameOrderDifference(bjhFieldNames(pairs), {"width", "height", "url", "type"}, "field");
            !difference.empty())
            return bjhRefuse(400, difference);
        // Unlike the failed fetch, this is an HTTP error with a plain-text body, which a client
        // cannot parse as JSON.
        if (m_cropFails)
            return {500, "busy", "text/plain", {}, {}};
        // The x of 10.9 is fractional, while the cropData of the publish form takes integers.
        return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"}, {"data", {{"x", 10.9}, {"y", 0}, {"w", 640}, {"h", 360}, {"url", ""}}}});
    }
    if (path == "/pcui/Picture/CuttingPicproxy") {
        m_bodies.emplace_back("cut", body);
        if (const std::string difference = nameOrderDifference(bjhFieldNames(pairs), {"auto", "x", "y", "w", "h", "src", "type"}, "field");
            !difference.empty())
            return bjhRefuse(400, difference);
        if (bjhValue(pairs, "auto") != "false" || bjhValue(pairs, "src").empty())
            return bjhRefuse(400, "unexpected cut body");
        // A cut address is not added to m_placed, so it would be refused as a picture in the
        // article body.
        const std::string cut = "https://pic.rmb.bdstatic.com/bjh/cut/" + std::to_string(++m_serial) + ".jpeg";
        return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"}, {"data", {{"src", cut}, {"origin_src", cut + "?origin"}, {"https_src", cut}}}});
    }
    if (path == "/pcui/article/publish" && rawQuery == "callback=bjhpublish") {
        // Publishing does not use the token up: it stays valid until another edit request replaces
        // it. The test for an empty token refuses a publish that comes before any edit request.
        if (m_editToken.empty() || headerNamed(headers, "token") != m_editToken)
            return bjhRefuse(403, "token expired");
        m_bodies.emplace_back("publish", body);
        if (const std::string difference = formDifference(pairs, bjhPublishShape()); !difference.empty())
            return bjhRefuse(400, difference);
        const auto named = [&](const char* name) {
            return std::any_of(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == name; });
        };
        // Both names present or both absent is accepted; either one alone is refused.
        if (named("clue") != named("timer_time"))
            return bjhRefuse(400, "clue and timer_time come together");
        const std::string content = bjhValue(pairs, "content");
        if (bjhValue(pairs, "title").empty() || content.empty() || bjhValue(pairs, "type") != "news")
            return bjhRefuse(400, "unexpected publish form");
        // The length counts UTF-16 units of the whole HTML, tags included, as a JavaScript string
        // length does. Two Chinese characters are six bytes but add 2.
        if (std::to_string(bjhUtf16Length(content)) != bjhValue(pairs, "len"))
            return bjhRefuse(400, "len is not the content's length");
        // The blank before src keeps attributes such as data-src from matching.
        static const std::regex image("<img[^>]* src=\"([^\"]*)\"");
        for (auto it = std::sregex_iterator(content.begin(), content.end(), image); it != std::sregex_iterator(); ++it) {
            if (!m_placed.count((*it)[1].str()))
                return bjhRefuse(400, "a body picture that was never placed");
        }
        // Just the forms that passed every check get here. They are kept even when a set answer
        // then reports a failure, so a recorded form does not prove that the client saw success.
        m_forms.push_back(pairs);
        if (m_publishAnswer)
            return bjhReply(*m_publishAnswer);
        // With the serial at 7 the id is 1800000000000000007. It is sent as text, since a number
        // of that size loses digits in a client that reads JSON numbers as doubles.
        const std::string id = std::to_string(1800000000000000000LL + ++m_serial);
        return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"}, {"ret", {{"id", id}, {"status", "publish"}, {"article_id", id}}}, {"nid", id}});
    }
    return bjhRefuse(404, "no such site request");
}

BjhSiteStandIn::Answer BjhSiteStandIn::categories(const std::string& method, const std::string& rawQuery, const Headers& headers)
{
    if (method != "GET" || !rawQuery.empty())
        return bjhRefuse(400, "unexpected category request");
    if (const std::string problem = lookupHeaderProblem(headers, {{"host", kHost}, {"referer", std::string("https://") + kHost + "/builder/rc/edit?type=news"}});
        !problem.empty())
        return bjhRefuse(400, problem);
    if (m_categoryErrno != 0)
        return bjhReply(BjhJson {{"errno", m_categoryErrno}, {"errmsg", "category service busy"}, {"data", nullptr}});
    // Leaves carry an empty children list, not a missing one. They sit at different depths: value
    // 111 is on the third level and value 12 on the second, so a client cannot assume a fixed
    // depth.
    const auto leaf = [](const char* label, int value) { return BjhJson {{"label", label}, {"value", value}, {"children", BjhJson::array()}}; };
    return bjhReply(BjhJson {{"errno", 0}, {"errmsg", "success"},
                             {"data", {{{"label", "科技"}, {"value", 1}, {"children", {{{"label", "互联网"}, {"value", 11}, {"children", {leaf("人工智能", 111), leaf("云计算", 112)}}},
                                                                                       leaf("数码", 12)}}},
                                       {{"label", "生活"}, {"value", 2}, {"children", {leaf("美食", 21)}}}}}});
}

// Any value but zero makes the category lookup fail with that errno; zero brings the tree back.
void BjhSiteStandIn::setCategoryErrno(int errnoValue)
{
    std::lock_guard lock(m_mutex);
    m_categoryErrno = errnoValue;
}

// The answer is not used up: it serves each accepted publish until an empty optional restores the
// success reply.
void BjhSiteStandIn::setPublishAnswer(std::optional<Json> answer)
{
    std::lock_guard lock(m_mutex);
    m_publishAnswer = std::move(answer);
}

void BjhSiteStandIn::setFetchFails(bool on)
{
    std::lock_guard lock(m_mutex);
    m_fetchFails = on;
}

void BjhSiteStandIn::setCropFails(bool on)
{
    std::lock_guard lock(m_mutex);
    m_cropFails = on;
}

// Has no effect while fetches are set to fail, because that answer is returned first.
void BjhSiteStandIn::setFetchWithoutSize(bool on)
{
    std::lock_guard lock(m_mutex);
    m_fetchWithoutSize = on;
}

// Returns a copy made under the lock, so the caller can read it while further requests arrive.
std::vector<std::vector<std::pair<std::string, std::string>>> BjhSiteStandIn::publishedForms() const
{
    std::lock_guard lock(m_mutex);
    return m_forms;
}

std::vector<std::string> BjhSiteStandIn::uploadedFileNames() const
{
    std::lock_guard lock(m_mutex);
    return m_fileNames;
}

// The kinds are "title", "sync", "choose", "coord", "cut" and "publish". Bodies come back in order
// of arrival, and another name gives an empty list.
std::vector<std::string> BjhSiteStandIn::raw(const std::string& what) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& [kind, body] : m_bodies) {
        if (kind == what)
            out.push_back(body);
    }
    return out;
}

} // namespace ltt::backend
