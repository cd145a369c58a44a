/*
 * Answers requests to four Zhihu hosts from memory. `handle` takes the mutex, picks a handler by
 * host and path, and the handler either refuses with a reason or changes the shared maps and
 * replies in JSON. A draft has to be created before its content, cover, topics or publication are
 * accepted. A picture has its own sequence: the hash lookup issues upload credentials, a signed
 * PUT stores the bytes, a status report starts processing, and repeated status reads end in
 * "success", after which a cover save accepts its address. The setters change how later requests
 * are answered, and the getters hand out copies of what was collected.
 */
#include "local-backend/zhihu_site_stand_in.h"

#include "local-backend/body_shape.h"
#include "local-backend/oss_signing.h"
#include "local-backend/text_helpers.h"

#include <httplib.h>

#include <algorithm>
#include <regex>

namespace ltt::backend {

namespace {

using ZhihuJson = ZhihuSiteStandIn::Json;
using ZhihuAnswer = ZhihuSiteStandIn::Answer;

// Compared with both `referer` and `origin` as a whole string, so a trailing slash or a longer
// page address is refused.
constexpr const char* kZhihuColumnOrigin = "https://zhuanlan.zhihu.com";
// Has to match the uploader's `x-oss-user-agent` byte for byte. That header also enters the signed
// text in `store`, as every `x-oss-` header does.
constexpr const char* kOssUserAgent = "aliyun-sdk-js/6.8.0 Chrome 120.0.0.0 on OS X 10.15.7 64-bit";
// Compared with the raw query without decoding, so the percent escapes and the order of the names
// count as much as the names themselves.
constexpr const char* kAnswerInclude =
    "include=is_visible%2Cpaid_info%2Cpaid_info_content%2Cadmin_closed_comment%2Creward_info%2Cannotation_action%2Cannotation_detail"
    "%2Ccollapse_reason%2Cis_normal%2Cis_sticky%2Ccollapsed_by%2Csuggest_edit%2Ccomment_count%2Cthanks_count%2Cfavlists_count"
    "%2Ccan_comment%2Ccontent%2Ceditable_content%2Cvoteup_count%2Creshipment_settings%2Ccomment_permission%2Ccreated_time"
    "%2Cupdated_time%2Creview_info%2Crelevant_info%2Cquestion%2Cexcerpt%2Cattachment%2Cis_labeled%2Creaction_instruction"
    "%2Cip_info%2Crelationship.is_authorized%2Cvoting%2Cis_thanked%2Cis_author%2Cis_nothelp%3Bauthor.vip_info%2Cbadge%5B*%5D"
    ".topics%3Bsettings.table_of_content.enabled";

// The first header of that name wins, and names are compared as they stand, hence the lower-case
// rule of `Headers`. A missing header and an empty one both give an empty string; `zhihuHasHeader`
// tells them apart.
std::string zhihuHeader(const ZhihuSiteStandIn::Headers& headers, const std::string& name)
{
    for (const auto& [key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

// Needed where presence alone matters: in the topic lookup an empty `cookie` header still counts
// as sending cookies.
bool zhihuHasHeader(const ZhihuSiteStandIn::Headers& headers, const std::string& name)
{
    return std::any_of(headers.begin(), headers.end(), [&](const auto& header) { return header.first == name; });
}

// The reason goes out twice, in the JSON body for the client and in `refusal` for the caller of
// `handle`. The error code in the body repeats the HTTP status.
ZhihuAnswer zhihuRefuse(int status, const std::string& why)
{
    return {status, ZhihuJson {{"error", {{"code", status}, {"message", why}}}}.dump(), "application/json;charset=UTF-8", why};
}

ZhihuAnswer zhihuReply(const ZhihuJson& body)
{
    // The empty `refusal` is what marks the request as passed.
    return {200, body.dump(), "application/json;charset=UTF-8", {}};
}

// Why the headers are not those of the site's own pages, empty when they are.
std::string zhihuHeaderProblem(const ZhihuSiteStandIn::Headers& headers)
{
    const std::vector<std::pair<const char*, const char*>> expected {
        {"accept", "/"}, {"accept-language", "zh-CN,zh;q=0.9"}, {"cache-control", "no-cache"}, {"pragma", "no-cache"},
        {"referer", kZhihuColumnOrigin}, {"origin", kZhihuColumnOrigin}, {"x-requested-with", "fetch"}};
    for (const auto& [name, value] : expected) {
        if (zhihuHeader(headers, name) != value)
            return std::string("header ") + name + " is \"" + zhihuHeader(headers, name) + "\"";
    }
    // The browser's name and version are free here; the header just has to be present and not
    // empty.
    if (zhihuHeader(headers, "user-agent").empty())
        return "missing header user-agent";
    return {};
}

// The body as a JSON object whose keys are exactly `keys`, in that order.
std::optional<ZhihuJson> zhihuObjectWithKeys(const std::string& body, const std::vector<std::string>& keys)
{
    // With exceptions switched off, text that is not JSON gives a discarded value, which is no
    // object and so ends in nullopt like a wrong shape.
    ZhihuJson parsed = ZhihuJson::parse(body, nullptr, false);
    if (!parsed.is_object() || parsed.size() != keys.size())
        return std::nullopt;
    std::size_t i = 0;
    // `ordered_json` keeps the keys as they arrived, so walking them beside `keys` checks the
    // order too. The size test above keeps the index in range.
    for (const auto& item : parsed.items()) {
        if (item.key() != keys[i++])
            return std::nullopt;
    }
    return parsed;
}

using ZhihuKind = BodyField::Kind;

// The topic record as the topic search answers it; the page binds the record it found unchanged.
std::vector<BodyField> zhihuTopicFields()
{
    // The same six keys in the same order as the records built by the topic lookup in `main`.
    // Change both together, or a record the lookup gave out can no longer be bound to an article.
    return {BodyField::of("id", ZhihuKind::text),  BodyField::fixedAt("type", "topic"),         BodyField::of("name", ZhihuKind::text),
            BodyField::of("url", ZhihuKind::text), BodyField::of("avatar_url", ZhihuKind::text), BodyField::of("introduction", ZhihuKind::text)};
}

// Both bounds are inclusive. The type is tested first, so a fraction, a string or a boolean gives
// false and is never converted.
bool zhihuWholeIn(const ZhihuJson& value, long long lowest, long long highest)
{
    return value.is_number_integer() && value.get<long long>() >= lowest && value.get<long long>() <= highest;
}

// "/api/articles/123/draft" -> {"123", "draft"}; none for another shape.
std::optional<std::pair<std::string, std::string>> articleAction(const std::string& path)
{
    // `regex_match` has to cover the whole path, so a trailing slash or a further segment does not
    // fit. The id may be any text without a slash; whether it exists is left to `articleLocked`.
    static const std::regex shape("/api/articles/([^/]+)/(draft|topics|publish)");
    std::smatch match;
    if (!std::regex_match(path, match, shape))
        return std::nullopt;
    return std::make_pair(match[1].str(), match[2].str());
}

// Used both for the address a finished picture reports and for the test of a cover save. Keeping
// it in one place makes the two agree.
std::string zhihuOriginalSource(const std::string& objectKey)
{
    return "https://picx.zhimg.com/" + objectKey + "_r.jpg";
}

} // namespace

// These topics serve two purposes: the lookup searches their names, and binding a topic to an
// article checks its id against them. Another topic has to come in through `addTopic` first.
ZhihuSiteStandIn::ZhihuSiteStandIn()
    : m_topics {{"19550517", "互联网"}, {"19551275", "人工智能"}, {"19551556", "写作"}, {"19563625", "自媒体"}}
{
}

bool ZhihuSiteStandIn::serves(const std::string& host, const std::string& path)
{
    if (host == kColumnHost || host == kImageHost || host == kPictureHost)
        return true;
    // The main site is claimed only for these paths. The last test is a mere prefix, so a path
    // such as `/api/v4/questions/abc` is served here and then answered with 404 by `main`.
    return host == kMainHost
        && (path == "/api/v4/topics/autocomplete" || path == kQuestionSearchPath || path == "/api/v4/creators/article_publish/check/question"
            || path.rfind("/api/v4/questions/", 0) == 0);
}

ZhihuSiteStandIn::Answer ZhihuSiteStandIn::handle(const std::string& method, const std::string& host, const std::string& path,
                                                  const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    // Held until the chosen handler returns, so the private methods work on the maps without
    // locking. The mutex is not recursive: a handler that called a public getter or setter would
    // lock it a second time.
    std::lock_guard lock(m_mutex);
    // This branch and the two below come before the common header and login checks because they
    // have rules of their own: the store goes by its signature, the topic lookup also works
    // without cookies, and the question search answers a missing login with 403.
    if (host == kPictureHost)
        return store(method, path, headers, body);
    if (host == kMainHost && path == "/api/v4/topics/autocomplete")
        return main(method, path, rawQuery, headers, body);
    if (host == kMainHost && path == kQuestionSearchPath)
        return questionSearch(method, rawQuery, headers);
    // Everything else is asked as the signed-in account from the column site's pages.
    if (const std::string problem = zhihuHeaderProblem(headers); !problem.empty())
        return zhihuRefuse(400, problem);
    if (cookieValue(zhihuHeader(headers, "cookie"), "z_c0").empty())
        return zhihuRefuse(401, "请登录");
    // The column and image sites take no query at all, so one is refused before the handler sees
    // the request. `main` gets the query passed on, since the answer to a question requires a
    // fixed one.
    if (host == kColumnHost)
        return rawQuery.empty() ? column(method, path, headers, body) : zhihuRefuse(400, "unexpected query");
    if (host == kImageHost)
        return rawQuery.empty() ? images(method, path, body) : zhihuRefuse(400, "unexpected query");
    return main(method, path, rawQuery, headers, body);
}

std::string ZhihuSiteStandIn::nextSerial()
{
    // One counter numbers drafts, upload credentials and answers, so no two of them share a
    // number. It is raised before use: the first value is 1700000001. The text is plain decimal,
    // which lets callers turn it back with `stoll`.
    return std::to_string(++m_serial);
}

// Null when there is no such draft. The pointer leads into `m_articles`, so it may be used only
// while the caller holds the mutex.
ZhihuJson* ZhihuSiteStandIn::articleLocked(const std::string& id)
{
    const auto it = m_articles.find(id);
    return it == m_articles.end() ? nullptr : &it->second;
}

ZhihuSiteStandIn::Answer ZhihuSiteStandIn::column(const std::string& method, const std::string& path, const Headers& headers,
                                                  const std::string& body)
{
    // An exact comparison, so `application/json; charset=utf-8` is refused. It holds for every
    // request to the column site, whatever its method.
    if (zhihuHeader(headers, "content-type") != "application/json")
        return zhihuRefuse(400, "content-type is \"" + zhihuHeader(headers, "content-type") + "\"");
    // Handled before `articleAction`, whose pattern needs an id and an action and would turn this
    // path into a 404.
    if (method == "POST" && path == "/api/articles/drafts") {
        static const BodyShape draftBody {{BodyField::of("title", BodyField::Kind::text), BodyField::fixedAt("delta_time", 0)}};
        // An empty difference means the text fits the shape; otherwise the difference itself
        // becomes the reason for the refusal. The same pattern opens the other JSON body checks.
        if (const std::string difference = bodyTextDifference(body, draftBody); !difference.empty())
            return zhihuRefuse(400, difference);
        // `get` throws on a title that is not a string, so the shape check has to come first.
        const auto draft = zhihuObjectWithKeys(body, {"title", "delta_time"});
        if (!draft || (*draft)["title"].get<std::string>().empty())
            return zhihuRefuse(400, "unexpected draft body");
        // Comes after the body checks, so a malformed request is still refused. No draft is
        // created and no number used up, and the answer goes out with status 200 until
        // `setDraftAnswer` clears it.
        if (m_draftAnswer)
            return zhihuReply(*m_draftAnswer);
        const std::string id = nextSerial();
        // The content starts as null, which publishing takes as "nothing saved yet".
        m_articles[id] = ZhihuJson {{"id", id},      {"title", (*draft)["title"]}, {"content", nullptr},
                               {"titleImage", nullptr}, {"topics", ZhihuJson::array()}, {"published", false}};
        // The id leaves as a number, while the stored record and the key of `m_articles` hold it
        // as text.
        return zhihuReply(ZhihuJson {{"id", std::stoll(id)}, {"type", "article"}, {"title", (*draft)["title"]}});
    }
    const auto action = articleAction(path);
    if (!action)
        return zhihuRefuse(404, "no such site request");
    ZhihuJson* article = articleLocked(action->first);
    if (!article)
        return zhihuRefuse(404, "文章不存在");
    const std::string& kind = action->second;
    // Tested after the draft is found but before the body is checked, so a busy step answers 503
    // even to a body it would otherwise refuse, and the draft stays unchanged.
    if (m_busyStep) {
        const ZhihuJson sent = ZhihuJson::parse(body, nullptr, false);
        // Content and cover share the `draft` path, so only the key `titleImage` tells them apart;
        // a body that is not JSON counts as "content". For the other two actions the last path
        // segment is the step's name.
        const std::string step = kind != "draft" ? kind : sent.is_object() && sent.contains("titleImage") ? "cover" : "content";
        // `refusal` stays empty on purpose of the result: the caller sees a 503 without a
        // complaint about the request.
        if (step == *m_busyStep)
            return {503, ZhihuJson {{"error", {{"code", 10003}, {"message", "系统繁忙，请稍后再试"}}}}.dump(), "application/json;charset=UTF-8", {}};
    }
    if (method == "PATCH" && kind == "draft") {
        // The content and the cover are two separate saves of the draft.
        static const BodyShape contentBody {{BodyField::of("content", ZhihuKind::text), BodyField::of("delta_time", ZhihuKind::integer),
                                             BodyField::fixedAt("table_of_contents", false)}};
        static const BodyShape coverBody {{BodyField::fixedAt("isTitleImageFullScreen", false), BodyField::of("delta_time", ZhihuKind::integer),
                                           BodyField::of("titleImage", ZhihuKind::text)}};
        const ZhihuJson sent = ZhihuJson::parse(body, nullptr, false);
        // Picks the shape to compare with, so that a faulty cover save is explained against the
        // cover's fields and not against the content's.
        const bool coverSave = sent.is_object() && sent.contains("titleImage");
        if (const std::string difference = bodyTextDifference(body, coverSave ? coverBody : contentBody); !difference.empty())
            return zhihuRefuse(400, difference);
        if (const auto content = zhihuObjectWithKeys(body, {"content", "delta_time", "table_of_contents"})) {
            // `delta_time` may be 0 to 24 inclusive: 24 passes, 25 is refused. A passing save
            // replaces the earlier content as a whole.
            if (!(*content)["content"].is_string() || !zhihuWholeIn((*content)["delta_time"], 0, 24) || (*content)["table_of_contents"] != false)
                return zhihuRefuse(400, "unexpected content body");
            (*article)["content"] = (*content)["content"];
            return zhihuReply(ZhihuJson::object());
        }
        if (const auto cover = zhihuObjectWithKeys(body, {"isTitleImageFullScreen", "delta_time", "titleImage"})) {
            // A cover has to be the original address of a picture that reached "success". An
            // uploaded picture whose status was not yet read to the end does not count.
            const bool known = std::any_of(m_pictures.begin(), m_pictures.end(), [&](const auto& picture) {
                return picture.second.status == "success" && (*cover)["titleImage"] == ZhihuJson(zhihuOriginalSource(picture.second.objectKey));
            });
            // The range is wider than for the content: 119 passes, 120 is refused.
            if ((*cover)["isTitleImageFullScreen"] != false || !zhihuWholeIn((*cover)["delta_time"], 0, 119) || !known)
                return zhihuRefuse(400, "unexpected cover body");
            (*article)["titleImage"] = (*cover)["titleImage"];
            return zhihuReply(ZhihuJson::object());
        }
        return zhihuRefuse(400, "unexpected draft body");
    }
    if (method == "POST" && kind == "topics") {
        static const BodyShape topicBody {zhihuTopicFields()};
        if (const std::string difference = bodyTextDifference(body, topicBody); !difference.empty())
            return zhihuRefuse(400, difference);
        const ZhihuJson topic = ZhihuJson::parse(body, nullptr, false);
        // A missing id becomes null through the default of `value`, and `wireText` makes the id
        // comparable with the text ids in `m_topics`.
        const std::string id = topic.is_object() ? wireText(topic.value("id", ZhihuJson())) : std::string();
        // Only the id is compared with the known topics; name and address are stored as sent. Each
        // request appends, so binding the same topic twice lists it twice.
        const bool known = std::any_of(m_topics.begin(), m_topics.end(), [&](const auto& entry) { return entry.first == id; });
        if (!known)
            return zhihuRefuse(400, "话题不存在");
        (*article)["topics"].push_back(topic);
        return zhihuReply(topic);
    }
    if (method == "PUT" && kind == "publish") {
        static const BodyShape publishBody {{BodyField::fixedAt("column", nullptr), BodyField::fixedAt("commentPermission", "anyone"),
                                             BodyField::of("disclaimer_type", BodyField::Kind::text), BodyField::fixedAt("disclaimer_status", "close"),
                                             BodyField::fixedAt("table_of_contents_enabled", false),
                                             BodyField::fixedAt("commercial_report_info", ZhihuJson {{"commercial_types", ZhihuJson::array()}}),
                                             BodyField::fixedAt("commercial_zhitask_bind_info", nullptr)}};
        if (const std::string difference = bodyTextDifference(body, publishBody); !difference.empty())
            return zhihuRefuse(400, difference);
        const auto publish = zhihuObjectWithKeys(body, {"column", "commentPermission", "disclaimer_type", "disclaimer_status",
                                                   "table_of_contents_enabled", "commercial_report_info",
                                                   "commercial_zhitask_bind_info"});
        const ZhihuJson types {{"commercial_types", ZhihuJson::array()}};
        if (!publish || !(*publish)["column"].is_null() || (*publish)["commentPermission"] != "anyone"
            || !(*publish)["disclaimer_type"].is_string() || (*publish)["disclaimer_status"] != "close"
            || (*publish)["table_of_contents_enabled"] != false || (*publish)["commercial_report_info"] != types
            || !(*publish)["commercial_zhitask_bind_info"].is_null())
            return zhihuRefuse(400, "unexpected publish body");
        // Publishing needs saved, non-empty content, while cover and topics may be absent. Null is
        // ruled out first because `get` would throw on it.
        if (!(*article)["content"].is_string() || (*article)["content"].get<std::string>().empty())
            return zhihuRefuse(400, "内容不能为空");
        (*article)["published"] = true;
        // `stoll` can rely on digits here: the article was found, and the keys of `m_articles`
        // come from `nextSerial` alone. Publishing again gives the same answer.
        return zhihuReply(ZhihuJson {{"id", std::stoll(action->first)}, {"url", "https://zhuanlan.zhihu.com/p/" + action->first}});
    }
    return zhihuRefuse(404, "no such site request");
}

// Takes a picture through "init", "processing" and "success". The lookup creates the record, the
// report of a finished upload starts the processing, and the status reads complete it. The bytes
// themselves arrive through `store`.
ZhihuSiteStandIn::Answer ZhihuSiteStandIn::images(const std::string& method, const std::string& path, const std::string& body)
{
    if (method == "POST" && path == "/images") {
        static const BodyShape lookupBody {{BodyField::of("image_hash", ZhihuKind::text), BodyField::fixedAt("source", "article")}};
        if (const std::string difference = bodyTextDifference(body, lookupBody); !difference.empty())
            return zhihuRefuse(400, difference);
        const auto lookup = zhihuObjectWithKeys(body, {"image_hash", "source"});
        // Exactly 32 lower-case hex digits. The value is compared later with `md5Hex` of the
        // uploaded bytes.
        static const std::regex hex("[0-9a-f]{32}");
        if (!lookup || !(*lookup)["image_hash"].is_string() || !std::regex_match((*lookup)["image_hash"].get<std::string>(), hex)
            || (*lookup)["source"] != "article")
            return zhihuRefuse(400, "unexpected image body");
        const std::string hash = (*lookup)["image_hash"].get<std::string>();
        const std::string imageId = "v2-" + hash;
        // The id derives from the hash, so announcing the same picture again finds the same
        // record. `operator[]` creates a blank one for a new id, and the empty hash is what shows
        // that; credentials are therefore issued once and repeated afterwards.
        Picture& picture = m_pictures[imageId];
        if (picture.hash.empty()) {
            const std::string serial = nextSerial();
            picture.hash = hash;
            picture.objectKey = imageId;
            picture.accessId = "STS.local" + serial;
            picture.accessKey = "stand-in-key-" + serial;
            picture.token = "stand-in-token-" + serial;
        }
        // `state` is 1 once the bytes are in the store and 2 before that. The timestamp lies an
        // hour after the present one and is worked out anew for each lookup.
        return zhihuReply(ZhihuJson {{"upload_vendor", "aliyun"},
                           {"upload_token", {{"access_id", picture.accessId}, {"access_key", picture.accessKey},
                                             {"access_token", picture.token}, {"access_timestamp", epochSeconds() + 3600}}},
                           {"upload_file", {{"image_id", imageId}, {"object_key", picture.objectKey}, {"state", picture.stored ? 1 : 2}}}});
    }
    static const std::regex shape("/images/([^/]+)(/uploading_status)?");
    std::smatch match;
    if (!std::regex_match(path, match, shape))
        return zhihuRefuse(404, "no such site request");
    const auto it = m_pictures.find(match[1].str());
    if (it == m_pictures.end())
        return zhihuRefuse(404, "图片不存在");
    Picture& picture = it->second;
    // The optional second group tells the two paths apart: with the suffix it is the client's
    // report, without it the status read.
    if (method == "PUT" && match[2].matched) {
        static const BodyShape statusBody {{BodyField::fixedAt("upload_result", "success")}};
        if (const std::string difference = bodyTextDifference(body, statusBody); !difference.empty())
            return zhihuRefuse(400, difference);
        const auto result = zhihuObjectWithKeys(body, {"upload_result"});
        // The report is believed only if `store` has accepted the bytes, so the PUT has to come
        // first.
        if (!result || (*result)["upload_result"] != "success" || !picture.stored)
            return zhihuRefuse(400, "the picture is not in the store");
        // A finished picture stays finished when the report is repeated. Before that, a repeated
        // report starts the countdown over.
        if (picture.status != "success") {
            picture.status = "processing";
            picture.processingReads = 1;
        }
        return zhihuReply(ZhihuJson::object());
    }
    if (method == "GET" && !match[2].matched) {
        ++picture.reads;
        // With the counter at 1, the first read compares 1, lowers it to 0 and still answers
        // "processing"; the second compares 0 and turns to "success". While `m_staysProcessing` is
        // on, the counter is not touched, so the countdown goes on where it stood once the switch
        // is off.
        if (picture.status == "processing" && !m_staysProcessing && picture.processingReads-- <= 0)
            picture.status = "success";
        ZhihuJson record {{"status", picture.status}};
        // The addresses appear only at the end, so a client has to keep reading until then to
        // learn the `original_src` that a cover save requires.
        if (picture.status == "success") {
            record["original_hash"] = picture.hash;
            record["original_src"] = zhihuOriginalSource(picture.objectKey);
            record["watermark"] = "watermark";
            record["watermark_hash"] = picture.hash;
            record["watermark_src"] = "https://picx.zhimg.com/" + picture.objectKey + "_b.jpg";
        }
        return zhihuReply(record);
    }
    return zhihuRefuse(404, "no such site request");
}

// Accepts a PUT only if key, credentials, date, signature and bytes fit what the lookup issued.
// The writes come last, so a refused upload leaves both the record and the stored bytes as they
// were.
ZhihuSiteStandIn::Answer ZhihuSiteStandIn::store(const std::string& method, const std::string& path, const Headers& headers,
                                                 const std::string& body)
{
    // Drops the leading slash. The path must not be empty, as `substr(1)` would throw.
    const std::string objectKey = path.substr(1);
    // The map is keyed by image id, so the object key has to be searched for in the records. An
    // upload without an earlier lookup finds nothing.
    const auto it = std::find_if(m_pictures.begin(), m_pictures.end(), [&](const auto& entry) { return entry.second.objectKey == objectKey; });
    if (method != "PUT" || it == m_pictures.end())
        return zhihuRefuse(404, "NoSuchKey");
    Picture& picture = it->second;
    const std::string authorization = zhihuHeader(headers, "authorization");
    // The header reads `OSS <access id>:<signature>`; the part after this prefix is compared
    // below.
    const std::string keyPrefix = "OSS " + picture.accessId + ":";
    if (authorization.rfind(keyPrefix, 0) != 0)
        return zhihuRefuse(403, "InvalidAccessKeyId");
    if (zhihuHeader(headers, "x-oss-security-token") != picture.token)
        return zhihuRefuse(403, "InvalidSecurityToken");
    if (zhihuHeader(headers, "x-oss-user-agent") != kOssUserAgent)
        return zhihuRefuse(403, "unexpected x-oss-user-agent");
    if (!dateIsRecent(zhihuHeader(headers, "x-oss-date")))
        return zhihuRefuse(403, "RequestTimeTooSkewed");
    const std::string contentType = zhihuHeader(headers, "content-type");
    if (contentType.rfind("image/", 0) != 0)
        return zhihuRefuse(400, "content-type is \"" + contentType + "\"");
    // Method, content MD5, content type and date, one to a line. Without a `content-md5` header
    // its line stays empty, so a PNG upload begins with `PUT`, a blank line and `image/png`. The
    // date is the value of `x-oss-date`, which appears again among the `x-oss-` lines.
    std::string toSign = "PUT\n" + zhihuHeader(headers, "content-md5") + "\n" + contentType + "\n" + zhihuHeader(headers, "x-oss-date") + "\n";
    std::vector<std::pair<std::string, std::string>> ossHeaders;
    for (const auto& header : headers) {
        if (header.first.rfind("x-oss-", 0) == 0)
            ossHeaders.push_back(header);
    }
    // The headers come in the order they arrived, but the signature needs them sorted by name;
    // without this the result would depend on the client's sending order.
    std::sort(ossHeaders.begin(), ossHeaders.end());
    for (const auto& [name, value] : ossHeaders)
        toSign += name + ":" + value + "\n";
    // The resource is the bucket and the key. It ends the signed text without a line break.
    toSign += "/zhihu-pics/" + objectKey;
    if (authorization.substr(keyPrefix.size()) != hmacSha1Base64(picture.accessKey, toSign))
        return zhihuRefuse(403, "SignatureDoesNotMatch");
    // A valid signature does not cover the body when no MD5 header was sent, so the bytes are
    // compared with the announced hash separately.
    if (md5Hex(body) != picture.hash)
        return zhihuRefuse(400, "the picture's bytes are not those of its hash");
    m_objects[objectKey] = body;
    // Makes the upload report acceptable and the lookup answer `state` 1. The status itself does
    // not move until that report.
    picture.stored = true;
    return {200, "", "application/xml", {}};
}

ZhihuSiteStandIn::Answer ZhihuSiteStandIn::questionSearch(const std::string& method, const std::string& rawQuery, const Headers& headers)
{
    if (method != "GET")
        return zhihuRefuse(405, "method not allowed");
    if (const std::string problem = zhihuHeaderProblem(headers); !problem.empty())
        return zhihuRefuse(400, problem);
    // The creators' search answers 403, not the login prompt, to a visitor.
    if (cookieValue(zhihuHeader(headers, "cookie"), "z_c0").empty())
        return zhihuRefuse(403, "没有权限");
    // The names, their order and the paging values are fixed. The keyword is matched while still
    // encoded, so it ends at the first bare `&`, and it may be empty.
    static const std::regex query("no_draft=1&no_answer=1&query=([^&#]*)&offset=0&limit=20");
    std::smatch match;
    if (!std::regex_match(rawQuery, match, query))
        return zhihuRefuse(400, "unexpected query \"" + rawQuery + "\"");
    // The second argument turns a plus sign into a space, so `a+b` becomes `a b`.
    const std::string keyword = httplib::detail::decode_url(match[1].str(), true);
    // Recorded after the last check, so refused searches leave no trace in `questionQueries`.
    m_questionQueries.push_back(keyword);
    ZhihuJson found = ZhihuJson::array();
    // Two questions built from the keyword itself: ids 610000001 and 610000002, with 10 and 20
    // answers, 100 and 200 followers. `totals` below repeats the count of this loop.
    for (int i = 1; i <= 2; ++i)
        found.push_back(ZhihuJson {{"type", "question"},
                                   {"question", {{"id", std::to_string(610000000 + i)}, {"title", keyword + (i == 1 ? "是怎样一种体验？" : "有哪些值得推荐的？")},
                                                 {"answer_count", 10 * i}, {"follower_count", 100 * i}}}});
    return zhihuReply({{"paging", {{"is_end", true}, {"totals", 2}}}, {"data", found}});
}

std::vector<std::string> ZhihuSiteStandIn::questionQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_questionQueries;
}

ZhihuSiteStandIn::Answer ZhihuSiteStandIn::main(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                const Headers& headers, const std::string& body)
{
    if (path == "/api/v4/topics/autocomplete") {
        // The publisher asks it as a plain address; the settings panel as the signed-in account
        // with the browser's user agent.
        if (method != "GET")
            return zhihuRefuse(405, "method not allowed");
        // A request without a cookie header passes whatever its user agent. Once the header is
        // there, it has to hold a login and come with a user agent.
        if (zhihuHasHeader(headers, "cookie")
            && (cookieValue(zhihuHeader(headers, "cookie"), "z_c0").empty() || zhihuHeader(headers, "user-agent").empty()))
            return zhihuRefuse(400, "the lookup is asked with a login cookie and a user agent, or without cookies");
        static const std::regex query("token=([^&=#]*)&max_matches=5&use_similar=0");
        std::smatch match;
        if (!std::regex_match(rawQuery, match, query))
            return zhihuRefuse(400, "unexpected query \"" + rawQuery + "\"");
        const std::string token = httplib::detail::decode_url(match[1].str(), true);
        ZhihuJson found = ZhihuJson::array();
        for (const auto& [id, name] : m_topics) {
            // An empty token would be found in every name, so it is excluded and gives an empty
            // list. Otherwise any part of a name matches: `工智` finds `人工智能`.
            if (!token.empty() && name.find(token) != std::string::npos)
                found.push_back(ZhihuJson {{"id", id}, {"type", "topic"}, {"name", name}, {"url", "https://www.zhihu.com/topic/" + id},
                                      {"avatar_url", ""}, {"introduction", ""}});
        }
        return zhihuReply(found);
    }
    // The paths below are POSTs with a JSON body, so one test covers them.
    if (method != "POST" || zhihuHeader(headers, "content-type") != "application/json")
        return zhihuRefuse(400, "unexpected request");
    if (path == "/api/v4/creators/article_publish/check/question") {
        static const BodyShape checkBody {{BodyField::of("article_token", ZhihuKind::text), BodyField::of("question_token", ZhihuKind::text)}};
        if (const std::string difference = bodyTextDifference(body, checkBody); !difference.empty())
            return zhihuRefuse(400, difference);
        const auto check = zhihuObjectWithKeys(body, {"article_token", "question_token"});
        if (!check || !(*check)["article_token"].is_string() || !(*check)["question_token"].is_string())
            return zhihuRefuse(400, "unexpected check body");
        const ZhihuJson* article = articleLocked((*check)["article_token"].get<std::string>());
        // An unknown article gives `is_valid` false and no 404. The value turns true only after
        // the publish step; the question's token has to be text but is not looked up.
        return zhihuReply(ZhihuJson {{"is_valid", article && (*article)["published"] == true}});
    }
    static const std::regex answers("/api/v4/questions/([0-9]+)/answers");
    std::smatch match;
    if (!std::regex_match(path, match, answers))
        return zhihuRefuse(404, "no such site request");
    if (rawQuery != kAnswerInclude)
        return zhihuRefuse(400, "unexpected query");
    // Each field stands in the order it has to arrive in. The key list passed to
    // `zhihuObjectWithKeys` below repeats that order, so a field added or moved here has to change
    // there too.
    static const BodyShape answerBody {{
        BodyField::object("biz_ext", {BodyField::of("bind_article_token", ZhihuKind::integer)}),
        BodyField::fixedAt("comment_permission", "all"),
        BodyField::fixedAt("commercial_report_info", ZhihuJson {{"is_report", false}}),
        BodyField::of("content", ZhihuKind::text),
        BodyField::fixedAt("disclaimer_status", "close"),
        BodyField::of("disclaimer_type", ZhihuKind::text),
        BodyField::fixedAt("is_report", false),
        BodyField::fixedAt("push_activity", false),
        BodyField::fixedAt("reshipment_settings", "allowed"),
        BodyField::fixedAt("reward_setting", ZhihuJson {{"can_reward", false}}),
        BodyField::fixedAt("table_of_contents_enabled", false),
        BodyField::fixedAt("thank_inviter_status", "close"),
    }};
    if (const std::string difference = bodyTextDifference(body, answerBody); !difference.empty())
        return zhihuRefuse(400, difference);
    const auto answer = zhihuObjectWithKeys(body, {"biz_ext", "comment_permission", "commercial_report_info", "content",
                                              "disclaimer_status", "disclaimer_type", "is_report", "push_activity",
                                              "reshipment_settings", "reward_setting", "table_of_contents_enabled",
                                              "thank_inviter_status"});
    // The article is bound by a number here, while the check request above names it as text. Its
    // existence is not tested at this point.
    if (!answer || !(*answer)["biz_ext"].is_object() || !(*answer)["biz_ext"]["bind_article_token"].is_number_integer()
        || !(*answer)["content"].is_string() || (*answer)["content"].get<std::string>().empty())
        return zhihuRefuse(400, "unexpected answer body");
    const std::string id = nextSerial();
    // Keeps the whole accepted body beside the question's id, which stays text here and becomes a
    // number in the reply.
    m_answers.push_back(ZhihuJson {{"question", match[1].str()}, {"body", *answer}});
    return zhihuReply(ZhihuJson {{"id", std::stoll(id)}, {"type", "answer"}, {"question", {{"id", std::stoll(match[1].str())}}}});
}

// Stays in force for each following draft request until it is set to none; drafts created before
// are untouched.
void ZhihuSiteStandIn::setDraftAnswer(std::optional<ZhihuJson> answer)
{
    std::lock_guard lock(m_mutex);
    m_draftAnswer = std::move(answer);
}

// The name is compared as it stands with the step of each request, so a name other than the four
// has no effect.
void ZhihuSiteStandIn::setBusyStep(std::optional<std::string> step)
{
    std::lock_guard lock(m_mutex);
    m_busyStep = std::move(step);
}

void ZhihuSiteStandIn::setImagesStayProcessing(bool on)
{
    std::lock_guard lock(m_mutex);
    m_staysProcessing = on;
}

// Appends without looking for an existing entry, so adding a known id again makes the lookup list
// both.
void ZhihuSiteStandIn::addTopic(const std::string& id, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    m_topics.emplace_back(id, name);
}

// Ordered by the id as text. As the ids have the same number of digits, this is also the order of
// creation.
std::vector<ZhihuJson> ZhihuSiteStandIn::articles() const
{
    std::lock_guard lock(m_mutex);
    std::vector<ZhihuJson> out;
    for (const auto& [id, article] : m_articles)
        out.push_back(article);
    return out;
}

std::vector<ZhihuJson> ZhihuSiteStandIn::answers() const
{
    std::lock_guard lock(m_mutex);
    return m_answers;
}

// Counts reads in every state, also those before the upload. An unknown id gives 0, the same as a
// picture that was never read.
int ZhihuSiteStandIn::statusReads(const std::string& imageId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_pictures.find(imageId);
    return it == m_pictures.end() ? 0 : it->second.reads;
}

// None until a PUT has passed every check in `store`, so a lookup alone does not make a picture
// appear here.
std::optional<std::string> ZhihuSiteStandIn::picture(const std::string& objectKey) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_objects.find(objectKey);
    return it == m_objects.end() ? std::nullopt : std::optional<std::string>(it->second);
}

} // namespace ltt::backend
