/*
 * Plays the upload and publish steps of the site in memory: a permit hands out a file id and
 * token, an upload stores bytes under that id, and a note may refer only to ids stored that way.
 * All requests enter through handle, which takes the lock, checks the headers and picks the step
 * by host. Permits and notes draw from one serial, so their numbers never repeat within an
 * instance. Injected failures and a replaced note answer take effect only after the request has
 * passed its own checks, so a malformed request is still reported as malformed.
 */
#include "local-backend/xiaohongshu_site_stand_in.h"

#include "local-backend/body_shape.h"
#include "local-backend/stand_in_signatures.h"
#include "local-backend/text_helpers.h"

#include <set>

namespace ltt::backend {

namespace {

using XhsJson = XiaohongshuSiteStandIn::Json;
using XhsAnswer = XiaohongshuSiteStandIn::Answer;

constexpr const char* kXhsCreatorOrigin = "https://creator.xiaohongshu.com";
// Compared as plain text, so the same parameters in another order are refused.
constexpr const char* kXhsPermitQuery = "biz_name=spectrum&scene=image&file_count=1&version=1&source=web";
constexpr const char* kXhsLoginCookie = "access-token-creator.xiaohongshu.com";

// Repeats the reason in the refusal field, which separates a rejected request from an answer that
// only simulates trouble.
XhsAnswer xhsRefuse(int status, const std::string& why)
{
    return {status, XhsJson {{"success", false}, {"code", -1}, {"msg", why}}.dump(), "application/json;charset=UTF-8", why, {}};
}

XhsAnswer xhsReply(const XhsJson& body)
{
    return {200, body.dump(), "application/json;charset=UTF-8", {}, {}};
}

// Why the headers are not those of the creator site's pages, empty when they are.
std::string xhsHeaderProblem(const XiaohongshuSiteStandIn::Headers& headers)
{
    // These are compared for exact equality and in this order, so the reason names the first
    // header that differs.
    const std::vector<std::pair<const char*, std::string>> expected {
        {"accept", "application/json, text/plain, */*"},
        {"accept-encoding", "gzip"},
        {"accept-language", "zh-CN,zh;q=0.9"},
        {"content-type", "application/json;charset=UTF-8"},
        {"pragma", "no-cache"},
        {"referer", std::string(kXhsCreatorOrigin) + "/"},
        {"origin", kXhsCreatorOrigin},
        {"sec-ch-ua-mobile", "?0"},
        {"sec-fetch-site", "same-site"},
        {"sec-fetch-mode", "cors"},
        {"sec-fetch-dest", "empty"}};
    for (const auto& [name, value] : expected) {
        if (requestHeader(headers, name) != value)
            return std::string("header ") + name + " is \"" + requestHeader(headers, name) + "\"";
    }
    // The user agent may be any text, as long as there is one.
    if (requestHeader(headers, "user-agent").empty())
        return "missing header user-agent";
    // An empty header arrives as none at all.
    if (!requestHeader(headers, "authorization").empty())
        return "authorization is not the empty text";
    // Comes last, so "not signed in" tells that the other headers were all right.
    if (cookieValue(requestHeader(headers, "cookie"), kXhsLoginCookie).empty())
        return "not signed in";
    return {};
}

} // namespace

// The upload host is accepted with any path, because the path carries the file id; upload itself
// answers 404 for an id it never issued.
bool XiaohongshuSiteStandIn::serves(const std::string& host, const std::string& path)
{
    return (host == kCreatorHost && path == "/api/media/v1/upload/web/permit") || host == kUploadHost
        || (host == kApiHost && path == "/web_api/sns/v2/note") || servesLookup(host, path);
}

XiaohongshuSiteStandIn::Answer XiaohongshuSiteStandIn::handle(const std::string& method, const std::string& host, const std::string& path,
                                                              const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    // Held for the whole request. The private steps rely on it and must not lock again or call the
    // public accessors, since std::mutex is not recursive and that would deadlock.
    std::lock_guard lock(m_mutex);
    // Has to come before the page header check: uploads follow a different rule, under which the
    // cookie and the accept headers required there are refused.
    if (host == kUploadHost)
        return rawQuery.empty() ? upload(method, path, headers, body) : xhsRefuse(400, "unexpected query");
    if (const std::string problem = xhsHeaderProblem(headers); !problem.empty())
        return xhsRefuse(401, problem);
    if (servesLookup(host, path)) {
        // A signature on a lookup is an error in the client, just as a missing one is on a note.
        if (!requestHeader(headers, "x-s").empty() || !requestHeader(headers, "x-t").empty())
            return xhsRefuse(400, "the lookups are not signed");
        return lookup(method, rawQuery, path, body);
    }
    // The lookups are gone by now, so the creator host means a permit, and what remains is taken
    // as a note submission. This counts on serves having been asked first.
    if (host == kCreatorHost)
        return method == "GET" ? permit(rawQuery, headers) : xhsRefuse(405, "method not allowed");
    return rawQuery.empty() ? note(method, path, headers, body) : xhsRefuse(400, "unexpected query");
}

XiaohongshuSiteStandIn::Answer XiaohongshuSiteStandIn::permit(const std::string& rawQuery, const Headers&)
{
    // Counts requests refused below as well, but not those handle turned away for their headers or
    // method.
    ++m_permitRequests;
    if (rawQuery != kXhsPermitQuery)
        return xhsRefuse(400, "unexpected query \"" + rawQuery + "\"");
    // Each simulated refusal uses up one count. After refusePermits(2) two well-formed requests
    // get 503 and the third gets a permit; one with a wrong query leaves the count alone.
    if (m_refusedPermits > 0) {
        --m_refusedPermits;
        return xhsRefuse(503, "service busy");
    }
    // Incremented before use: the first permit of a fresh instance has serial 1040000001 and file
    // id spectrum/1040g0k01040000001.
    const std::string serial = std::to_string(++m_serial);
    const std::string fileId = "spectrum/1040g0k0" + serial;
    const std::string token = "stand-in-xhs-upload-token-" + serial;
    // The entry is what makes an id uploadable. It is not removed after an upload, so the same
    // permit serves a retry.
    m_tokens[fileId] = token;
    return xhsReply(XhsJson {{"code", 0},
                             {"success", true},
                             {"msg", "成功"},
                             {"data",
                              {{"uploadTempPermits",
                                XhsJson::array({XhsJson {{"fileIds", {fileId}},
                                                         {"token", token},
                                                         {"expireTime", (epochSeconds() + 3600) * 1000},
                                                         {"qos", 0},
                                                         {"cloudType", 4},
                                                         {"uploadAddr", kUploadHost},
                                                         {"bucket", "ltt-spectrum"},
                                                         {"region", "cn-east"},
                                                         {"uploadId", std::stoll(serial)}}})}}}});
}

XiaohongshuSiteStandIn::Answer XiaohongshuSiteStandIn::upload(const std::string& method, const std::string& path, const Headers& headers,
                                                              const std::string& body)
{
    // Drops the leading slash, turning /spectrum/1040g0k01040000001 into the key under which
    // permit stored the token.
    const std::string fileId = path.substr(1);
    const auto token = m_tokens.find(fileId);
    // A wrong method and an unknown id share one answer. Past this point the iterator is valid and
    // may be dereferenced.
    if (method != "PUT" || token == m_tokens.end())
        return xhsRefuse(404, "NoSuchUpload");
    // The host takes these six and the transport's own, nothing else (no cookie above all).
    static const std::set<std::string> allowed {"x-cos-security-token", "referer", "origin", "authorization", "content-type",
                                                "user-agent", "host", "content-length"};
    // Runs before the token is compared, so a stray cookie is reported even when the token is
    // wrong too. The match is by exact name and relies on lower-case header names.
    for (const auto& header : headers) {
        if (!allowed.count(header.first))
            return xhsRefuse(400, "unexpected header " + header.first);
    }
    if (requestHeader(headers, "x-cos-security-token") != token->second)
        return xhsRefuse(403, "InvalidSecurityToken");
    // Authorization and content-type are in the permitted set, yet they must carry no value if
    // they come at all.
    if (requestHeader(headers, "referer") != std::string(kXhsCreatorOrigin) + "/" || requestHeader(headers, "origin") != kXhsCreatorOrigin
        || !requestHeader(headers, "authorization").empty()
        || !requestHeader(headers, "content-type").empty() || requestHeader(headers, "user-agent").empty())
        return xhsRefuse(400, "unexpected upload headers");
    if (body.empty())
        return xhsRefuse(400, "empty body");
    // Only a fully valid upload uses up a simulated failure. Nothing is stored then, and the
    // refusal stays empty because the request was not at fault.
    if (m_failedUploads > 0) {
        --m_failedUploads;
        return {500, "upload failed", "text/plain", {}, {}};
    }
    // A repeated upload replaces the earlier bytes. The entry is also what note looks for when it
    // checks an image's file_id.
    m_images[fileId] = body;
    return {200, "", "text/plain", {}, {{"x-ros-preview-url", "https://ros-preview.xhscdn.com/" + fileId + "?imageView2/2/w/1080"}}};
}

namespace {

using XhsKind = BodyField::Kind;

// The note form as the creator site's publish page sends it.
const BodyShape& xhsNoteForm()
{
    // Built once on first use and shared by reference. The entries of the images array are not
    // described here; note checks each one against xhsNoteImage.
    static const BodyShape shape {{
        BodyField::object(
            "common",
            {BodyField::fixedAt("type", "normal"), BodyField::of("title", XhsKind::text), BodyField::fixedAt("note_id", ""),
             BodyField::of("desc", XhsKind::text),
             BodyField::fixedAt("source", XhsJson {{"type", "web"}, {"ids", ""}, {"extraInfo", {{"systemId", ""}, {"web", ""}}}}),
             BodyField::object("business_binds",
                               {BodyField::fixedAt("version", 1), BodyField::fixedAt("notId", 0), BodyField::fixedAt("bizType", 0),
                                BodyField::fixedAt("noteOrderBind", XhsJson::object()),
                                BodyField::object("notePostTiming", {BodyField::of("postTime", XhsKind::text)}),
                                BodyField::fixedAt("noteCollectionBind", XhsJson {{"id", ""}})}),
             BodyField::of("ats", XhsKind::array), BodyField::of("hash_tag", XhsKind::array), BodyField::of("post_loc", XhsKind::object),
             BodyField::object("privacy_info", {BodyField::fixedAt("op_type", 1), BodyField::of("type", XhsKind::integer)})}),
        BodyField::fixedAt("video_info", nullptr),
        BodyField::object("image_info", {BodyField::of("images", XhsKind::array)}),
    }};
    return shape;
}

// The shape of one entry in image_info.images, kept apart so that a mismatch can be reported with
// the entry's index.
const BodyShape& xhsNoteImage()
{
    static const BodyShape shape {{BodyField::object("extra_info_json", {BodyField::of("mimeType", XhsKind::text)}),
                                   BodyField::of("file_id", XhsKind::text), BodyField::of("height", XhsKind::number),
                                   BodyField::of("width", XhsKind::number),
                                   BodyField::fixedAt("stickers", XhsJson {{"floating", XhsJson::array()}, {"version", 2}}),
                                   BodyField::fixedAt("metadata", XhsJson {{"source", -1}})}};
    return shape;
}

} // namespace

// Accepts a note only after the signature, the form's shape, the title and each image have passed,
// in that order. Nothing is recorded before the last check, so a refused note leaves no trace.
XiaohongshuSiteStandIn::Answer XiaohongshuSiteStandIn::note(const std::string& method, const std::string& path, const Headers& headers,
                                                            const std::string& body)
{
    if (method != "POST")
        return xhsRefuse(405, "method not allowed");
    // Computed over the raw body, before parsing, because writing the JSON out again could change
    // its bytes. The x-t header only has to be present with some value.
    if (requestHeader(headers, "x-s") != standInXhsSignature(path, body) || requestHeader(headers, "x-t").empty())
        return xhsRefuse(406, "签名校验失败");
    const XhsJson form = XhsJson::parse(body, nullptr, false);
    // Must precede the lookups below, which index a const object and need the keys to exist.
    if (const std::string difference = bodyDifference(form, xhsNoteForm()); !difference.empty())
        return xhsRefuse(400, difference);
    const XhsJson& common = form["common"];
    // An empty description passes, an empty title does not.
    if (!common.is_object() || !common["title"].is_string() || common["title"].get<std::string>().empty() || !common["desc"].is_string())
        return xhsRefuse(400, "标题不能为空");
    const XhsJson& images = form["image_info"]["images"];
    if (!images.is_array() || images.empty())
        return xhsRefuse(400, "请上传图片");
    for (std::size_t i = 0; i < images.size(); ++i) {
        const XhsJson& image = images[i];
        // The path makes the reason precise: a fault in the second image is reported under
        // image_info.images[1].
        if (const std::string difference = bodyDifference(image, xhsNoteImage(), "image_info.images[" + std::to_string(i) + "]");
            !difference.empty())
            return xhsRefuse(400, difference);
        // Having a permit is not enough; the bytes must have been uploaded successfully.
        if (!m_images.count(image["file_id"].get<std::string>()))
            return xhsRefuse(400, "图片不存在");
    }
    // The replacement is used only for a valid note. That note is not recorded and takes no
    // serial, and the replacement stays in force until setNoteAnswer is called with no value.
    if (m_noteAnswer)
        return xhsReply(*m_noteAnswer);
    // Shares the counter with the permits: after a single permit on a fresh instance, the first
    // note gets id 65f1040000002.
    const std::string id = "65f" + std::to_string(++m_serial);
    m_notes.push_back(XhsJson {{"id", id}, {"form", form}});
    return xhsReply(XhsJson {{"success", true}, {"code", 0}, {"msg", "成功"}, {"data", {{"id", id}, {"score", 0}}}});
}

// Sets the remaining count and does not add to it, so 0 ends the refusals early.
void XiaohongshuSiteStandIn::refusePermits(int count)
{
    std::lock_guard lock(m_mutex);
    m_refusedPermits = count;
}

void XiaohongshuSiteStandIn::failUploads(int count)
{
    std::lock_guard lock(m_mutex);
    m_failedUploads = count;
}

void XiaohongshuSiteStandIn::setNoteAnswer(std::optional<XhsJson> answer)
{
    std::lock_guard lock(m_mutex);
    m_noteAnswer = std::move(answer);
}

// Returns a copy made under the lock, which later submissions do not change.
std::vector<XhsJson> XiaohongshuSiteStandIn::notes() const
{
    std::lock_guard lock(m_mutex);
    return m_notes;
}

int XiaohongshuSiteStandIn::permitRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_permitRequests;
}

// Empty for an unknown id and for one that has a permit but no successful upload. Stored bytes are
// never empty, since upload refuses an empty body.
std::optional<std::string> XiaohongshuSiteStandIn::image(const std::string& fileId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_images.find(fileId);
    return it == m_images.end() ? std::nullopt : std::optional<std::string>(it->second);
}

} // namespace ltt::backend
