/*
 * Plays the site's side of publishing a video: the creator calls and the upload host. handle takes
 * the lock for the whole request and passes it to uploads or creator, which do not lock
 * themselves. A file goes through an application for an upload id, its parts, an optional listing
 * of them and a completion that returns a download URL. That URL is then registered as a clip,
 * whose draft id the post must repeat, and an accepted post appears in the post list. One serial
 * number feeds the ids of uploads, files, clips and works, so ids differ but are not consecutive
 * within a kind.
 */
#include "local-backend/shipinhao_site_stand_in.h"
#include "local-backend/video_signature.h"

#include "local-backend/body_shape.h"

#include "local-backend/shipinhao_data_stand_in.h"
#include "local-backend/site_request_helpers.h"

#include <algorithm>
#include <cmath>
#include <regex>

namespace ltt::backend {

namespace {

using SphJson = ShipinhaoSiteStandIn::Json;
using SphAnswer = ShipinhaoSiteStandIn::Answer;

constexpr const char* kSphApiPrefix = "/cgi-bin/mmfinderassistant-bin/";
// The length of every video or cover part but the last, 8 MiB; the block count and the size
// expected of each part are worked out from it.
constexpr long long kSphPart = 8388608;

// Used by the creator calls for a request of the wrong form. The reason also fills the answer's
// last field, which sphReply leaves empty, so upload errors and a missing login do not count as
// refusals there.
SphAnswer sphRefuse(const std::string& why)
{
    return {200, SphJson {{"errCode", 300333}, {"errMsg", why}}.dump(), "application/json", why};
}

SphAnswer sphReply(const SphJson& body)
{
    return {200, body.dump(), "application/json", {}};
}

// A missing parameter and an empty one look the same to the callers.
std::string sphQuery(const std::string& query, const std::string& name)
{
    return queryValueOf(query, name).value_or(std::string());
}

} // namespace

// Decides from host, path and the body's first byte, without state or lock. The upload host is
// taken whole, so an unknown path there gets an error from uploads.
bool ShipinhaoSiteStandIn::serves(const std::string& host, const std::string& path, const std::string& body)
{
    if (host == kUploadHost)
        return true;
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (host != kCreatorHost || path.rfind(kSphApiPrefix, 0) != 0)
        return false;
    // The connectors' profile check asks auth_data with a form; the publisher with JSON.
    if (path == std::string(kSphApiPrefix) + "auth/auth_data")
        return !body.empty() && body.front() == '{';
    return true;
}

// Expects a request that serves has accepted: substr throws when the path is shorter than the
// prefix.
ShipinhaoSiteStandIn::Answer ShipinhaoSiteStandIn::handle(const std::string& method, const std::string& host, const std::string& path,
                                                          const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    std::lock_guard lock(m_mutex);
    if (host == kUploadHost)
        return uploads(method, path, rawQuery, headers, body);
    if (method != "POST")
        return sphRefuse("unexpected method");
    // "/cgi-bin/mmfinderassistant-bin/post/post_create" is passed on as "post/post_create".
    return creator(path.substr(std::string(kSphApiPrefix).size()), headers, body);
}

namespace {

using SphKind = BodyField::Kind;

BodyField sphTrace()
{
    return BodyField::object("traceInfo", {BodyField::of("traceKey", SphKind::text), BodyField::of("uploadCdnStart", SphKind::integer),
                                           BodyField::of("uploadCdnEnd", SphKind::integer)});
}

// Returns a new vector on each call, so the callers may move the fields out of it.
std::vector<BodyField> sphEnvelope()
{
    return {BodyField::of("timestamp", SphKind::text),       BodyField::fixedAt("_log_finder_uin", ""),
            BodyField::fixedAt("_log_finder_id", "v2_finder_demo"), BodyField::fixedAt("rawKeyBuff", nullptr),
            BodyField::fixedAt("pluginSessionId", nullptr), BodyField::fixedAt("scene", 7),
            BodyField::fixedAt("reqScene", 7)};
}

// The video's registration, as the post page sends it.
const BodyShape& sphClipBody()
{
    // Built once, on the first call, and shared afterwards; the initialisation of a static local
    // is thread-safe.
    static const BodyShape shape = [] {
        std::vector<BodyField> fields {
            BodyField::of("url", SphKind::text),         BodyField::fixedAt("timeStart", 0), BodyField::fixedAt("cropDuration", 0),
            BodyField::of("height", SphKind::integer),   BodyField::of("width", SphKind::integer), BodyField::fixedAt("x", 0),
            BodyField::fixedAt("y", 0),
            BodyField::object("clipOriginVideoInfo", {BodyField::of("width", SphKind::integer), BodyField::of("height", SphKind::integer),
                                                      BodyField::of("duration", SphKind::number), BodyField::of("fileSize", SphKind::integer)}),
            sphTrace(), BodyField::of("targetWidth", SphKind::integer), BodyField::of("targetHeight", SphKind::integer),
            BodyField::fixedAt("type", 4)};
        // The envelope goes after the clip's own fields, so its place in the shape is the end of
        // the body. The temporary vector lives until the loop is over.
        for (BodyField& field : sphEnvelope())
            fields.push_back(std::move(field));
        return BodyShape {std::move(fields)};
    }();
    return shape;
}

// The post itself; the topic's collection, the location and a later publication time are there
// only when the user chose them.
const BodyShape& sphPostBody()
{
    static const BodyShape shape = [] {
        // The shape asks only for an array here; creator checks its single entry against
        // sphPostMedia.
        const BodyField media = BodyField::of("media", SphKind::array);
        const BodyField objectDesc = BodyField::object(
            "objectDesc", {BodyField::fixedAt("mpTitle", ""), BodyField::of("description", SphKind::text), BodyField::fixedAt("extReading", SphJson::object()),
                           BodyField::fixedAt("mediaType", 4),
                           BodyField::object("topic", {BodyField::of("finderTopicInfo", SphKind::text),
                                                       BodyField::of("collectionId", SphKind::any).leftOutOr(),
                                                       BodyField::of("collectionName", SphKind::any).leftOutOr()}),
                           BodyField::of("event", SphKind::object), BodyField::of("mentionedUser", SphKind::array), media,
                           BodyField::of("shortTitle", SphKind::array), BodyField::fixedAt("member", SphJson::object()),
                           BodyField::of("location", SphKind::any).leftOutOr()});
        // The complete envelope belongs inside the report. The post itself carries only timestamp,
        // _log_finder_id and rawKeyBuff of it, which are listed one by one below.
        std::vector<BodyField> report {BodyField::of("clipKey", SphKind::text),  BodyField::of("draftId", SphKind::text),
                                       BodyField::of("height", SphKind::integer), BodyField::of("width", SphKind::integer),
                                       BodyField::of("duration", SphKind::number), BodyField::of("fileSize", SphKind::integer),
                                       BodyField::of("uploadCost", SphKind::integer)};
        for (BodyField& field : sphEnvelope())
            report.push_back(std::move(field));
        return BodyShape {{BodyField::fixedAt("objectType", 0), BodyField::fixedAt("longitude", 0), BodyField::fixedAt("latitude", 0),
                           BodyField::fixedAt("feedLongitude", 0), BodyField::fixedAt("feedLatitude", 0), BodyField::fixedAt("originalFlag", 0),
                           BodyField::fixedAt("topics", SphJson::array()), BodyField::fixedAt("postFlag", 0), BodyField::of("isFullPost", SphKind::integer),
                           BodyField::fixedAt("handleFlag", 1), BodyField::of("videoClipTaskId", SphKind::text), objectDesc,
                           BodyField::object("report", std::move(report)), BodyField::of("clientid", SphKind::text),
                           BodyField::of("timestamp", SphKind::text), BodyField::fixedAt("_log_finder_id", "v2_finder_demo"),
                           BodyField::fixedAt("rawKeyBuff", nullptr), sphTrace(), BodyField::of("effectiveTime", SphKind::integer).leftOutOr()}};
    }();
    return shape;
}

// One media entry of the post.
const BodyShape& sphPostMedia()
{
    static const BodyShape shape {{BodyField::of("url", SphKind::text), BodyField::of("fileSize", SphKind::integer),
                                   BodyField::of("thumbUrl", SphKind::text), BodyField::fixedAt("mediaType", 4),
                                   BodyField::of("videoPlayLen", SphKind::number), BodyField::of("width", SphKind::integer),
                                   BodyField::of("height", SphKind::integer), BodyField::of("md5sum", SphKind::text),
                                   BodyField::of("coverUrl", SphKind::text), BodyField::of("fullCoverUrl", SphKind::text),
                                   BodyField::of("urlCdnTaskId", SphKind::text)}};
    return shape;
}

} // namespace

// The order of the checks decides which answer a request gets: login, user agent, JSON, lookups,
// timestamp, set answers, account data, finder id and then the call's own body. State changes only
// in the last step, after that call's checks have passed.
ShipinhaoSiteStandIn::Answer ShipinhaoSiteStandIn::creator(const std::string& api, const Headers& headers, const std::string& body)
{
    // A missing login is answered as the site's own state, with a code of its own, and not as a
    // refusal.
    if (headerOf(headers, "cookie").find("sessionid=") == std::string::npos)
        return sphReply(SphJson {{"errCode", 300330}, {"errMsg", "no login"}});
    if (headerOf(headers, "user-agent").empty())
        return sphRefuse("missing header user-agent");
    // With exceptions off, a broken body gives a discarded value, which is no object and is
    // refused below.
    const SphJson request = SphJson::parse(body, nullptr, false);
    if (!request.is_object())
        return sphRefuse("the body is no JSON object");
    // Lookups leave before the timestamp check because they check their own envelope and name the
    // problem themselves.
    if (servesLookup(api))
        return lookup(api, headers, request);
    // dump keeps the quotes of a text, and the pattern makes them optional, so both
    // "1734300000000" and the bare number pass.
    const std::string timestamp = request.contains("timestamp") ? request["timestamp"].dump() : std::string();
    if (!std::regex_search(timestamp, std::regex("^\"?[0-9]{13}\"?$")))
        return sphRefuse("timestamp is not 13 digits");
    // A set answer replaces the call altogether: one for post/post_create records no post, and one
    // for post/post_list does not raise the listing count.
    if (const auto answer = m_answers.find(api); answer != m_answers.end())
        return sphReply(answer->second);
    // Comes before the finder id check because this reply is where a client learns that id.
    if (api == "auth/auth_data")
        return sphReply(SphJson {{"errCode", 0}, {"errMsg", "ok"}, {"data", {{"finderUser", {{"finderUsername", "v2_finder_demo"},
                                                                                                     {"nickname", "岚拓拓演示"},
                                                                                                     {"headImgUrl", "https://wx.qlogo.cn/finderhead/demo/0"},
                                                                                                     {"feedsCount", ShipinhaoDataStandIn::kFeeds},
                                                                                                     {"fansCount", ShipinhaoDataStandIn::kFans},
                                                                                                     {"uniqId", "sph_demo"}}}}}});
    if (request.value("_log_finder_id", "") != "v2_finder_demo")
        return sphRefuse("_log_finder_id is not the account's finder user");
    if (api == "helper/helper_upload_params")
        return sphReply(SphJson {{"errCode", 0}, {"errMsg", "ok"}, {"data", {{"authKey", kAuthKey}, {"uin", kUin}, {"appType", 251}}}});
    if (api == "post/post_clip_video") {
        if (const std::string difference = bodyDifference(request, sphClipBody()); !difference.empty())
            return sphRefuse(difference);
        // uploads puts 251 and the file type into the download URL, so a video's URL passes and a
        // cover's, with 20304, does not.
        if (request.value("url", "").find("/251/20302/") == std::string::npos)
            return sphRefuse("the clip names no uploaded video");
        // Both ids carry the same number, for example draft-3 and clip-3.
        const long long id = m_serial++;
        return sphReply(SphJson {{"errCode", 0}, {"errMsg", "ok"}, {"data", {{"draftId", "draft-" + std::to_string(id)}, {"clipKey", "clip-" + std::to_string(id)}}}});
    }
    if (api == "post/post_create") {
        if (headerOf(headers, "content-type") != "application/json")
            return sphRefuse("unexpected content type");
        // This check must stay ahead of the operator[] reads below, which need their keys to exist
        // on a const object.
        if (const std::string difference = bodyDifference(request, sphPostBody()); !difference.empty())
            return sphRefuse(difference);
        const SphJson& media = request["objectDesc"]["media"];
        if (!media.is_array() || media.size() != 1)
            return sphRefuse("the post names no media");
        if (const std::string difference = bodyDifference(media[0], sphPostMedia(), "objectDesc.media[0]"); !difference.empty())
            return sphRefuse(difference);
        // The draft id has to appear three times: in the report, as videoClipTaskId and as the
        // media's urlCdnTaskId. With draft-3 in two of them and draft-2 in the third, the post is
        // refused. Of the clip key only the "clip-" start is compared.
        if (request["report"]["clipKey"].get<std::string>().rfind("clip-", 0) != 0
            || request["report"]["draftId"] != request["videoClipTaskId"] || media[0]["urlCdnTaskId"] != request["videoClipTaskId"])
            return sphRefuse("the post names another clip than the registered one");
        m_posts.push_back(request);
        const std::string thumb = media[0].value("thumbUrl", "");
        // Inserted at the front, so the list shows the newest post first although all share one
        // creation time.
        m_works.insert(m_works.begin(), SphJson {{"objectId", "export/obj-" + std::to_string(m_serial++)}, {"createTime", 1734300000},
                                                 {"desc", {{"description", request["objectDesc"].value("description", "")},
                                                           {"media", {{{"thumbUrl", thumb}, {"fullThumbUrl", ""}}}}}}});
        return sphReply(SphJson {{"errCode", 0}, {"errMsg", "ok"}, {"data", SphJson::object()}});
    }
    if (api == "post/post_list") {
        // Every listing counts, whatever page it asks for and whether or not a post exists yet.
        ++m_listings;
        SphJson list = SphJson::array();
        // With a setting of 2, listings one and two are empty and the third shows the works; 0
        // shows them at once and a negative number hides them for good.
        const bool shows = m_listingsBeforeWorkShows >= 0 && m_listings > m_listingsBeforeWorkShows;
        if (request.value("currentPage", 0) == 1 && shows) {
            for (const SphJson& work : m_works)
                list.push_back(work);
        }
        // totalCount is the length of this reply's list, so it is 0 while the works are hidden or
        // for a page after the first.
        return sphReply(SphJson {{"errCode", 0}, {"errMsg", "ok"}, {"data", {{"list", list}, {"totalCount", list.size()}}}});
    }
    return sphRefuse("unknown api " + api);
}

// Checks the key and X-Arguments for every call, then chooses the step by method and path. Errors
// come back as errMsg in a reply with status 200, some with a status number inside the body.
ShipinhaoSiteStandIn::Answer ShipinhaoSiteStandIn::uploads(const std::string& method, const std::string& path, const std::string& rawQuery,
                                                           const Headers& headers, const std::string& body)
{
    if (headerOf(headers, "authorization") != kAuthKey)
        return sphReply(SphJson {{"errMsg", "bad auth key"}});
    const std::string arguments = headerOf(headers, "x-arguments");
    // The groups are file type, account number, file key and file size. The account number is
    // converted only after a match, since || stops at the first true side.
    static const std::regex shape("apptype=251&filetype=(20302|20304)&weixinnum=([0-9]+)&filekey=([^&]*)&filesize=([0-9]+)&taskid=[0-9a-f-]{36}&scene=0");
    std::smatch match;
    if (!std::regex_match(arguments, match, shape) || std::stoll(match[2]) != kUin)
        return sphReply(SphJson {{"errMsg", "bad X-Arguments " + arguments}});
    const long long size = std::stoll(match[4]);
    // The same path serves two calls: with no query it opens an upload, and with one it lists the
    // parts further down.
    if (method == "POST" && path == "/applyuploaddfs" && rawQuery.empty()) {
        static const BodyShape layoutBody {{BodyField::of("BlockSum", SphKind::integer), BodyField::of("BlockPartLength", SphKind::array)}};
        if (const std::string difference = bodyTextDifference(body, layoutBody); !difference.empty())
            return sphReply(SphJson {{"errMsg", difference}});
        const SphJson layout = SphJson::parse(body, nullptr, false);
        // Rounds up: 8388608 bytes make one block, 8388609 make two, 20000000 make three and an
        // empty file makes none.
        const long long sum = (size + kSphPart - 1) / kSphPart;
        if (!layout.is_object() || layout.value("BlockSum", -1LL) != sum || !layout["BlockPartLength"].is_array())
            return sphReply(SphJson {{"errMsg", "bad block layout"}});
        m_layouts.push_back(layout);
        // The id holds "+" and "/" on purpose of the checks below: up+7/id is written up%2B7%2Fid
        // when percent-encoded, so the two forms can be told apart.
        const std::string id = "up+" + std::to_string(m_serial++) + "/id";
        // The arguments are kept whole, because each part must send the same text again. File type
        // 20304 marks a cover.
        m_uploads[id] = Upload {arguments, size, {}, match[1] == "20304"};
        m_uploadOrder.push_back(id);
        return sphReply(SphJson {{"UploadID", id}});
    }
    const std::string rawId = sphQuery(rawQuery, "UploadID");
    auto findUpload = [&](const std::string& id) { return m_uploads.find(id); };
    if (method == "PUT" && path == "/uploadpartdfs") {
        const long long part = std::stoll(sphQuery(rawQuery, "PartNumber").empty() ? "0" : sphQuery(rawQuery, "PartNumber"));
        auto upload = findUpload(rawId);
        // A video's id is found as written. An id found only after decoding must be a cover's, so
        // a video part with an encoded id gets the 404.
        if (upload == m_uploads.end()) {
            upload = findUpload(percentDecoded(rawId));
            if (upload == m_uploads.end() || !upload->second.cover)
                return sphReply(SphJson {{"status", 404}, {"errMsg", "unknown upload id"}});
        }
        // The other half of the rule: a cover's id that was found without any encoding is turned
        // down.
        if (upload->second.cover && rawId.find('%') == std::string::npos)
            return sphReply(SphJson {{"status", 400}, {"errMsg", "the cover's upload id is not percent-encoded"}});
        // The text includes the file size and the task id, so the size used below is the one the
        // upload was opened with.
        if (upload->second.arguments != arguments)
            return sphReply(SphJson {{"status", 400}, {"errMsg", "X-Arguments changed"}});
        // Only covers need the header, which holds the base64 text of the body's MD5 digest.
        if (upload->second.cover && headerOf(headers, "content-md5") != digestBase64(body, EVP_md5()))
            return sphReply(SphJson {{"status", 400}, {"errMsg", "Content-MD5 does not match"}});
        // For 20000000 bytes, parts 1 and 2 must have 8388608 bytes and part 3 the remaining
        // 3222784. Part 4 would come out negative, which no body matches.
        const long long expected = std::min(kSphPart, size - (part - 1) * kSphPart);
        if (static_cast<long long>(body.size()) != expected)
            return sphReply(SphJson {{"status", 400}, {"errMsg", "part of the wrong size"}});
        // Returns before the part is stored, so it is absent from the listing and from the count
        // the completion expects. It fails on each attempt while the setting stands.
        if (!upload->second.cover && part == m_partWithoutETag)
            return sphReply(SphJson {{"status", 500}, {"errMsg", "part not stored"}});
        // Keyed by part number, so a part sent again replaces its earlier size and is not counted
        // twice.
        upload->second.parts[part] = static_cast<long long>(body.size());
        // Only the first part holds the beginning of the file; the result is kept for the
        // completion.
        if (part == 1)
            upload->second.startsAsVideo = looksLikeVideoStart(body);
        return sphReply(SphJson {{"ETag", "etag-" + std::to_string(part)}, {"X-Errno", 0}});
    }
    if (method == "POST" && path == "/applyuploaddfs") {
        const auto upload = findUpload(rawId);
        // The query has to begin with "&", and the id is looked up as written, without decoding.
        if (rawQuery.rfind("&PartNumberMarker=1&", 0) != 0 || upload == m_uploads.end())
            return sphReply(SphJson {{"errMsg", "bad listing"}});
        if (const std::string difference = bodyTextDifference(body, BodyShape {}); !difference.empty())
            return sphReply(SphJson {{"errMsg", difference}});
        SphJson parts = SphJson::array();
        // The marker is 1, so the listing starts after part 1. The map keeps the numbers
        // ascending, whatever order the parts arrived in.
        for (const auto& [part, bytes] : upload->second.parts) {
            if (part > 1)
                parts.push_back(SphJson {{"PartNumber", std::to_string(part)}, {"ETag", "etag-" + std::to_string(part)}});
        }
        return sphReply(SphJson {{"ListPartsResult", {{"PartNumberMarker", 1}, {"Part", parts}}}});
    }
    if (method == "POST" && path == "/completepartuploaddfs") {
        // The completion wants an encoded id for videos too, unlike the sending of their parts.
        if (rawId.find('%') == std::string::npos)
            return sphReply(SphJson {{"errMsg", "the completion's upload id is not percent-encoded"}});
        static const BodyShape completionBody {
            {BodyField::fixedAt("TransFlag", "0_0"),
             BodyField::listOf("PartInfo", {BodyField::of("PartNumber", SphKind::integer), BodyField::of("ETag", SphKind::text)})}};
        if (const std::string difference = bodyTextDifference(body, completionBody); !difference.empty())
            return sphReply(SphJson {{"errMsg", difference}});
        const auto upload = findUpload(percentDecoded(rawId));
        const SphJson request = SphJson::parse(body, nullptr, false);
        if (upload == m_uploads.end() || !request.is_object() || request.value("TransFlag", "") != "0_0")
            return sphReply(SphJson {{"errMsg", "bad completion"}});
        // An upload without stored parts, such as an empty file, must still name one part.
        const std::size_t expected = upload->second.parts.empty() ? 1 : upload->second.parts.size();
        if (request["PartInfo"].size() != expected)
            return sphReply(SphJson {{"errMsg", "PartInfo does not name every part"}});
        // Counted before the video is judged, so completions() includes files that turn out not to
        // be a video, but not the calls turned down above.
        ++m_completions;
        // An empty or unrecognised video is reported only here, after its parts were accepted;
        // covers are not examined.
        if (!upload->second.cover && (upload->second.size == 0 || !upload->second.startsAsVideo))
            return sphReply(SphJson {{"X-Errno", -10012}, {"errMsg", "视频文件无法解析"}});
        const std::string kind = upload->second.cover ? "20304" : "20302";
        const std::string key = "enc" + std::to_string(m_serial++) + (upload->second.cover ? "cover" : "video");
        // The type in this path is what post/post_clip_video looks for when the URL is registered.
        return sphReply(SphJson {{"DownloadURL", std::string("https://") + kDownloadHost + "/251/" + kind + "/stodownload?encfilekey=" + key + "&bizid=1023"}});
    }
    return sphReply(SphJson {{"errMsg", "unknown upload path " + path}});
}

// A set answer is not used up: it goes to each later call of that api until it is replaced, or
// removed by passing no value. The lookups read the same map.
void ShipinhaoSiteStandIn::setAnswer(const std::string& api, std::optional<Json> answer)
{
    std::lock_guard lock(m_mutex);
    if (answer)
        m_answers[api] = *answer;
    else
        m_answers.erase(api);
}

// The count is compared with all listings since the object was made, and setting it does not
// restart them. After five listings, a value of 6 hides the works for one more.
void ShipinhaoSiteStandIn::setListingsBeforeWorkShows(int count)
{
    std::lock_guard lock(m_mutex);
    m_listingsBeforeWorkShows = count;
}

// Returns a copy made under the lock, so the caller can read it while requests go on. Only
// accepted posts are in it, oldest first.
std::vector<ShipinhaoSiteStandIn::Json> ShipinhaoSiteStandIn::posts() const
{
    std::lock_guard lock(m_mutex);
    return m_posts;
}

// One list for each opened upload, in the order they were opened, with sizes by part number and
// not by arrival. A complete upload of 20000000 bytes gives 8388608, 8388608 and 3222784; one
// without stored parts gives an empty list.
std::vector<std::vector<long long>> ShipinhaoSiteStandIn::partSizes() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::vector<long long>> out;
    for (const std::string& id : m_uploadOrder) {
        std::vector<long long> sizes;
        // at cannot fail here, because uploads adds an id to the map before it adds it to the
        // order.
        for (const auto& [part, bytes] : m_uploads.at(id).parts)
            sizes.push_back(bytes);
        out.push_back(sizes);
    }
    return out;
}

// Holds accepted layouts only, each added together with its upload, so entry n belongs to entry n
// of partSizes().
std::vector<ShipinhaoSiteStandIn::Json> ShipinhaoSiteStandIn::blockLayouts() const
{
    std::lock_guard lock(m_mutex);
    return m_layouts;
}

// Names the video part whose sending is answered with an error and no ETag; covers are not
// affected.
void ShipinhaoSiteStandIn::setPartWithoutETag(long long part)
{
    std::lock_guard lock(m_mutex);
    m_partWithoutETag = part;
}

int ShipinhaoSiteStandIn::completions() const
{
    std::lock_guard lock(m_mutex);
    return m_completions;
}

// Tells a test how often the list was asked for, on the same count that decides when the works
// show.
int ShipinhaoSiteStandIn::listings() const
{
    std::lock_guard lock(m_mutex);
    return m_listings;
}

} // namespace ltt::backend
