/*
 * Plays the signing service, the upload host and the creator site for a video post, keeping what
 * it receives in memory. handle passes lookups on, then locks m_mutex and chooses by host; upload
 * and creator run under that lock. A post asks for a token, sends fragments and completes them,
 * finishes the file, submits, then finds its work in the works list and refreshes it until it
 * counts as published. Requests that break a rule get status 400 with the reason. The setters
 * change later answers, and the getters return copies of what was recorded.
 */
#include "local-backend/kuaishou_site_stand_in.h"
#include "local-backend/video_signature.h"

#include "local-backend/body_shape.h"
#include "local-backend/site_request_helpers.h"

#include <algorithm>
#include <map>
#include <regex>

namespace ltt::backend {

namespace {

using KsJson = KuaishouSiteStandIn::Json;
using KsAnswer = KuaishouSiteStandIn::Answer;

// Refusals carry "result" 0, while the signed-out answer in creator is a status 200 with "result"
// 109, so a client can tell the two apart.
KsAnswer ksRefuse(const std::string& why)
{
    return {400, KsJson {{"result", 0}, {"message", why}}.dump(), "application/json;charset=UTF-8", why};
}

KsAnswer ksReply(const KsJson& body)
{
    return {200, body.dump(), "application/json;charset=UTF-8", {}};
}

// Returns the first problem found, or an empty text when the request passes. creator relies on
// this having run before it parses the body again.
std::string ksCreatorProblem(const KuaishouSiteStandIn::Headers& headers, const std::string& body, bool signedBody,
                             const std::string& rawQuery)
{
    if (headerOf(headers, "cookie").find("userId=") == std::string::npos)
        return "no login cookie";
    if (headerOf(headers, "user-agent").empty())
        return "missing header user-agent";
    // Broken JSON gives a value that is no object, so it is refused on the next line instead of
    // throwing.
    const KsJson parsed = KsJson::parse(body, nullptr, false);
    if (!parsed.is_object() || !parsed.contains("kuaishou.web.cp.api_ph"))
        return "no kuaishou.web.cp.api_ph in the body";
    if (signedBody) {
        // The signature covers the MD5 of the body's exact bytes, so even a changed space or key
        // order invalidates it. The query value is decoded before it is compared.
        const std::optional<std::string> signature = queryValueOf(rawQuery, "__NS_sig3");
        if (!signature || percentDecoded(*signature) != KuaishouSiteStandIn::signatureFor(digestHex(body, EVP_md5())))
            return "__NS_sig3 does not sign the body";
    }
    return {};
}

using Kind = BodyField::Kind;

// The bodies of the creator-site JSON requests, exactly as the site's pages send them.
const BodyShape* ksCreatorBody(const std::string& path)
{
    // Shared by the shapes below. Its place in each list matters, because the body is compared in
    // that order.
    static const BodyField apiPh = BodyField::of("kuaishou.web.cp.api_ph", Kind::text);
    // Built on the first call and kept for the rest of the run, so the pointers handed out stay
    // valid.
    static const std::map<std::string, BodyShape> shapes {
        {"/rest/cp/works/v2/video/pc/upload/pre", {{BodyField::fixedAt("uploadType", 1), apiPh}}},
        {"/rest/cp/works/v2/video/pc/upload/finish",
         {{BodyField::fixedAt("token", KuaishouSiteStandIn::kUploadToken), BodyField::of("fileName", Kind::text),
           BodyField::fixedAt("fileType", "video/mp4"), BodyField::of("fileLength", Kind::integer), apiPh}}},
        {"/rest/cp/works/v2/video/pc/photo/list",
         {{BodyField::fixedAt("queryType", "2"), BodyField::fixedAt("cursor", "9007199254740991"), BodyField::of("startTime", Kind::integer),
           BodyField::fixedAt("endTime", "9007199254740991"), BodyField::fixedAt("limit", 30), apiPh}}},
        {"/rest/cp/works/v2/video/pc/publish/refresh", {{BodyField::of("ids", Kind::array), apiPh}}},
        // The place, the cover's time stamp, the download and nearby settings and the collection
        // only when the post has them.
        {"/rest/cp/works/v2/video/pc/submit",
         {{BodyField::of("caption", Kind::text), BodyField::of("poiId", Kind::any).leftOutOr(), BodyField::of("latitude", Kind::any).leftOutOr(),
           BodyField::of("longitude", Kind::any).leftOutOr(), BodyField::of("domain", Kind::text), BodyField::of("secondDomain", Kind::text),
           BodyField::of("coverKey", Kind::text), BodyField::of("coverType", Kind::integer), BodyField::fixedAt("coverTitle", ""),
           BodyField::fixedAt("coverCropped", true), BodyField::fixedAt("coverTimeStamp", -1).leftOutOr(), BodyField::of("fileId", Kind::integer),
           BodyField::of("mediaId", Kind::text), BodyField::of("photoIdStr", Kind::text), apiPh, BodyField::fixedAt("notifyResult", 0),
           BodyField::of("photoStatus", Kind::integer), BodyField::fixedAt("photoType", 0), BodyField::fixedAt("pkCoverKey", ""),
           BodyField::of("publishTime", Kind::integer), BodyField::fixedAt("downloadType", 2).leftOutOr(),
           BodyField::fixedAt("disableNearbyShow", true).leftOutOr(), BodyField::of("allowSameFrame", Kind::boolean),
           BodyField::of("collectionId", Kind::integer).leftOutOr()}}},
    };
    // No shape means no comparison; such a path goes on to the refusal of unknown paths at the end
    // of creator.
    const auto found = shapes.find(path);
    return found == shapes.end() ? nullptr : &found->second;
}

} // namespace

// The signing host is matched with a colon and a port behind it, the other two hosts exactly.
// Under the video prefix unknown paths are accepted as well, so that creator can refuse them by
// name.
bool KuaishouSiteStandIn::serves(const std::string& host, const std::string& path)
{
    if (host == kUploadHost)
        return true;
    if (host.rfind(std::string(kSignHost) + ":", 0) == 0)
        return path == "/Sign/GetSign";
    return host == kCreatorHost && (path.rfind("/rest/cp/works/v2/video/pc/", 0) == 0 || servesLookup(path));
}

// Depends on nothing but the key, so the creator check can compute again what the signing service
// issued without storing it. The result is the first 40 of the 64 hex digits of a SHA-256.
std::string KuaishouSiteStandIn::signatureFor(const std::string& key)
{
    return digestHex("ltt-kuaishou-sign:" + key, EVP_sha256()).substr(0, 40);
}

KuaishouSiteStandIn::Answer KuaishouSiteStandIn::handle(const std::string& method, const std::string& host, const std::string& path,
                                                        const std::string& rawQuery, const Headers& headers, const std::string& body)
{
    // Must come before the lock, since lookup takes m_mutex itself, and before the POST check,
    // since the domain list is a GET.
    if (host == kCreatorHost && servesLookup(path))
        return lookup(method, path, rawQuery, headers, body);
    std::lock_guard lock(m_mutex);
    if (method != "POST")
        return ksRefuse("unexpected method " + method);
    if (host.rfind(std::string(kSignHost) + ":", 0) == 0) {
        const KsJson request = KsJson::parse(body, nullptr, false);
        // The order of the keys counts. The comparison needs a Json type that keeps the order of
        // the text, as this order is not alphabetical.
        const std::vector<std::string> keys {"url", "cookie", "signType", "signCommand"};
        if (!request.is_object() || request.size() != keys.size())
            return ksRefuse("unexpected signing request");
        // The sizes were found equal above, so the index cannot run past the end of keys.
        std::size_t i = 0;
        for (const auto& item : request.items()) {
            if (item.key() != keys[i++])
                return ksRefuse("unexpected signing request key " + item.key());
        }
        // The "cookie" field carries the 32 hex digits to be signed, not a cookie header. For a
        // signed creator request these must be the MD5 of its body.
        if (request["signType"] != "browser" || request["signCommand"] != "kuaishou" || request["url"] != ""
            || !std::regex_match(request["cookie"].get<std::string>(), std::regex("[0-9a-f]{32}")))
            return ksRefuse("unexpected signing request values");
        // Keeps the text after the colon, "8123" for a host ending in ":8123", and only for
        // signing requests that passed the checks.
        m_signPorts.push_back(host.substr(host.find(':') + 1));
        return ksReply(KsJson {{"signature", signatureFor(request["cookie"].get<std::string>())}});
    }
    // A raw answer goes out before any check of host or path, so the request leaves no trace: a
    // submit answered this way is not recorded. Lookups have already returned above and are not
    // affected.
    if (const auto raw = m_rawAnswers.find(path); raw != m_rawAnswers.end() && (host == kUploadHost || host == kCreatorHost))
        return raw->second;
    if (host == kUploadHost)
        return upload(path, rawQuery, headers, body);
    return creator(path, rawQuery, headers, body);
}

KuaishouSiteStandIn::Answer KuaishouSiteStandIn::upload(const std::string& path, const std::string& rawQuery, const Headers& headers,
                                                        const std::string& body)
{
    // Both upload paths require the bare site address here, not the publishing page that the
    // lookups expect.
    if (headerOf(headers, "referer") != "https://cp.kuaishou.com/")
        return ksRefuse("unexpected referer");
    if (path == "/api/upload/fragment") {
        const std::optional<std::string> token = queryValueOf(rawQuery, "upload_token");
        const std::optional<std::string> id = queryValueOf(rawQuery, "fragment_id");
        // A fragment must send the token percent-encoded: no raw plus sign, and equal to the token
        // once decoded. The completion below wants the opposite, the token as it stands.
        if (!token || token->find('+') != std::string::npos || percentDecoded(*token) != kUploadToken)
            return ksRefuse("the token is not percent-encoded in the fragment address");
        static const std::regex range("bytes ([0-9]+)-([0-9]+)/([0-9]+)");
        std::smatch match;
        const std::string contentRange = headerOf(headers, "content-range");
        if (!id || !std::regex_match(contentRange, match, range))
            return ksRefuse("no fragment id or Content-Range");
        // The range's end is inclusive, hence the + 1. For a file of 15000000 bytes, fragment 1 is
        // "bytes 10485760-14999999/15000000" with a body of 4514240 bytes, and its start must be 1
        // * 10485760.
        if (std::stoll(match[2]) - std::stoll(match[1]) + 1 != static_cast<long long>(body.size())
            || std::stoll(match[1]) != std::stoll(*id) * 10485760LL)
            return ksRefuse("Content-Range does not name the fragment's bytes");
        // Each fragment that passes the checks uses up one queued result; with none queued it
        // succeeds. After queueing 0 and 1, the first try fails and the next one is stored.
        int result = 1;
        if (!m_fragmentResults.empty()) {
            result = m_fragmentResults.front();
            m_fragmentResults.pop_front();
        }
        // A failed fragment is not stored, so the client has to send it again before the
        // completion. Sending a stored one twice replaces its digest here but adds another entry
        // to m_fragments.
        if (result == 1) {
            m_fragmentBytes[*id] = digestHex(body, EVP_md5());
            // Only fragment 0 holds the start of the file, so it alone decides whether the whole
            // counts as a video.
            if (*id == "0")
                m_startsAsVideo = looksLikeVideoStart(body);
            m_fragments.push_back(KsJson {{"range", contentRange}, {"fragment", std::stoll(*id)}});
        }
        return ksReply(KsJson {{"result", result}, {"checksum", digestHex(body, EVP_md5())}, {"size", body.size()}});
    }
    if (path == "/api/upload/complete") {
        const std::optional<std::string> token = queryValueOf(rawQuery, "upload_token");
        const std::optional<std::string> count = queryValueOf(rawQuery, "fragment_count");
        if (!token || *token != kUploadToken)
            return ksRefuse("the token is not sent unchanged in the completion");
        // Compares with the number of different fragment ids, so repeats do not disturb it. A
        // refusal here keeps the fragments, and the completion can be tried again.
        if (!count || std::stoull(*count) != m_fragmentBytes.size())
            return ksRefuse("fragment_count does not match the fragments received");
        // Recorded before the video check, so completions() also lists those answered with the
        // parse failure.
        m_completions.push_back(rawQuery);
        // Worked out before the reset below, which lets the next upload count its fragments from
        // zero. An upload without fragments passes with a count of 0 but is no video.
        const bool video = !m_fragmentBytes.empty() && m_startsAsVideo;
        m_fragmentBytes.clear();
        m_startsAsVideo = false;
        // The upload service checks the file once it is whole; an empty one or one that is no
        // video fails there.
        if (!video)
            return ksReply(KsJson {{"result", 500002}, {"message", "视频文件无法解析"}});
        return ksReply(KsJson {{"result", 1}, {"message", "ok"}});
    }
    return ksRefuse("unknown upload path " + path);
}

// Called with m_mutex held by handle; it must not lock again. The order is signed-out answer,
// cover form, common checks, page headers, body shape, then the path's own reply.
KuaishouSiteStandIn::Answer KuaishouSiteStandIn::creator(const std::string& path, const std::string& rawQuery, const Headers& headers,
                                                         const std::string& body)
{
    // Comes first, so a signed-out path answers the same however the request looks, and nothing is
    // recorded.
    if (m_signedOutPaths.count(path) > 0)
        return ksReply(KsJson {{"result", 109}, {"message", kSignedOutMessage}});
    // The cover is a multipart form, not JSON, so it is answered before the JSON checks and has to
    // test the cookie itself.
    if (path == "/rest/cp/works/v2/video/pc/upload/cover/upload") {
        if (headerOf(headers, "cookie").find("userId=") == std::string::npos)
            return ksRefuse("no login cookie");
        if (body.find("name=\"kuaishou.web.cp.api_ph\"") == std::string::npos
            || body.find("name=\"file\"; filename=\"blob\"\r\nContent-Type: image/jpeg") == std::string::npos)
            return ksRefuse("the cover form lacks its parts");
        // Covers, finished files and submits draw on the same serial, so each gets a number of its
        // own.
        return ksReply(KsJson {{"result", 1}, {"message", "成功"}, {"data", {{"coverKey", "cover-" + std::to_string(m_serial++)}}}});
    }
    const bool signedBody = path == "/rest/cp/works/v2/video/pc/upload/finish" || path == "/rest/cp/works/v2/video/pc/photo/list";
    if (const std::string problem = ksCreatorProblem(headers, body, signedBody, rawQuery); !problem.empty())
        return ksRefuse(problem);
    // The referer differs between the two: the refresh adds "&from=publish" to the address the
    // works list sends.
    if (path == "/rest/cp/works/v2/video/pc/photo/list" || path == "/rest/cp/works/v2/video/pc/publish/refresh") {
        // The works manager's page asks these.
        const std::string referer = std::string("https://") + kCreatorHost + "/article/manage/video?status=2"
            + (path == "/rest/cp/works/v2/video/pc/publish/refresh" ? "&from=publish" : "");
        const std::vector<std::pair<const char*, std::string>> expected {
            {"origin", std::string("https://") + kCreatorHost}, {"host", kCreatorHost}, {"referer", referer},
            {"returnsetrootdomainloginurl", "true"}, {"content-type", "application/json;charset=UTF-8"}};
        for (const auto& [name, value] : expected) {
            if (headerOf(headers, name) != value)
                return ksRefuse(std::string("header ") + name + " is \"" + headerOf(headers, name) + "\", expected \"" + value + "\"");
        }
    }
    // Runs on the raw text, since parsing would lose differences in how the body was written.
    if (const BodyShape* shape = ksCreatorBody(path)) {
        if (const std::string difference = bodyTextDifference(body, *shape); !difference.empty())
            return ksRefuse(difference);
    }
    // Parsing may throw here, but ksCreatorProblem has already found the body to be a JSON object.
    const KsJson request = KsJson::parse(body);
    if (path == "/rest/cp/works/v2/video/pc/publish/refresh"
        && (request["ids"].size() != 1 || !request["ids"][0].is_string() || request["ids"][0].get<std::string>().empty()))
        return ksRefuse("ids is not one publish id text");
    // Hands out the token and upload host that the fragment and completion requests then have to
    // use.
    if (path == "/rest/cp/works/v2/video/pc/upload/pre")
        return ksReply(KsJson {{"currentTime", 1734300000000LL}, {"result", 1},
                               {"data", {{"token", kUploadToken}, {"endPoints", {kUploadHost}}}}, {"message", "成功"}});
    if (path == "/rest/cp/works/v2/video/pc/upload/finish") {
        if (request.value("token", "") != kUploadToken || request.value("fileType", "") != "video/mp4")
            return ksRefuse("unexpected finish body");
        // One number runs through the whole reply: 7 gives fileId 9007, mediaId "m7", photoIdStr
        // "p7" and cover "auto-cover-7".
        const long long id = m_serial++;
        return ksReply(KsJson {{"result", 1}, {"message", "成功"},
                               {"data", {{"fileId", 9000 + id}, {"duration", 12}, {"coverKey", "auto-cover-" + std::to_string(id)},
                                         {"width", 1080}, {"height", 1920}, {"videoFrameRate", 30}, {"mediaId", "m" + std::to_string(id)},
                                         {"coverMediaId", "c" + std::to_string(id)}, {"photoIdStr", "p" + std::to_string(id)},
                                         {"videoDuration", 12000}}}});
    }
    if (path == "/rest/cp/works/v2/video/pc/submit") {
        // Recorded before the set answer is looked at, so submitted() shows the body even when the
        // submit is made to fail. Such a submit adds no pending work.
        m_submitted.push_back(request);
        if (m_submitAnswer)
            return ksReply(*m_submitAnswer);
        // The reply does not name this id. A client learns it from the works list, by looking for
        // the cover key it submitted.
        const long long publishId = 880000 + m_serial++;
        m_pendingWorks.push_back(KsJson {{"publishId", publishId}, {"unPublishCoverKey", request.value("coverKey", "")}, {"uploadTime", 1}});
        return ksReply(KsJson {{"result", 1}, {"currentTime", 1734300000123LL}, {"message", "成功"}});
    }
    if (path == "/rest/cp/works/v2/video/pc/photo/list") {
        KsJson list = KsJson::array();
        // A foreign work always leads the list, so a client that takes the first entry instead of
        // matching its cover key gets the wrong id. It counts towards "total" too.
        list.push_back(KsJson {{"publishId", 1}, {"unPublishCoverKey", "someone-else"}, {"uploadTime", 1}});
        if (!m_hideSubmitted) {
            for (const KsJson& work : m_pendingWorks)
                list.push_back(work);
        }
        return ksReply(KsJson {{"result", 1}, {"data", {{"list", list}, {"total", list.size()}}}, {"message", "成功"}});
    }
    if (path == "/rest/cp/works/v2/video/pc/publish/refresh") {
        ++m_refreshes;
        // With 2 refreshes set, the first two report status 1 and the third reports 4 with a work
        // id. With 0 the first one does, and a negative count never publishes.
        const bool published = m_refreshesBeforePublished >= 0 && m_refreshes > m_refreshesBeforePublished;
        // The id arrives as text and goes back as a number: "880003" returns id 880003 and, once
        // published, "work-880003". It is not looked up among the pending works.
        const std::string id = request["ids"].empty() ? std::string() : request["ids"][0].get<std::string>();
        return ksReply(KsJson {{"result", 1}, {"message", "成功"},
                               {"data", {{"list", {{{"id", std::stoll(id.empty() ? "0" : id)}, {"publishStatus", published ? 4 : 1},
                                                    {"workId", published ? "work-" + id : ""}}}}}}});
    }
    return ksRefuse("unknown path " + path);
}

// Takes effect in creator only, so lookups and the upload host go on answering as before.
void KuaishouSiteStandIn::setSignedOutAt(const std::string& path, bool on)
{
    std::lock_guard lock(m_mutex);
    if (on)
        m_signedOutPaths.insert(path);
    else
        m_signedOutPaths.erase(path);
}

// The answer stays for each later request of the path until it is removed with an empty one.
void KuaishouSiteStandIn::setRawAnswerAt(const std::string& path, std::optional<Answer> answer)
{
    std::lock_guard lock(m_mutex);
    if (answer)
        m_rawAnswers[path] = *answer;
    else
        m_rawAnswers.erase(path);
}

// Replaces results still waiting from an earlier call instead of adding to them.
void KuaishouSiteStandIn::queueFragmentResults(std::vector<int> results)
{
    std::lock_guard lock(m_mutex);
    m_fragmentResults.assign(results.begin(), results.end());
}

// An empty value brings back the normal reply, which also adds the pending work.
void KuaishouSiteStandIn::setSubmitAnswer(std::optional<Json> answer)
{
    std::lock_guard lock(m_mutex);
    m_submitAnswer = std::move(answer);
}

// Does not reset the refreshes counted so far: a limit of 2 set after three refreshes publishes at
// the next one.
void KuaishouSiteStandIn::setRefreshesBeforePublished(int count)
{
    std::lock_guard lock(m_mutex);
    m_refreshesBeforePublished = count;
}

// Hides the works in the list's reply only. They stay pending and show up again once this is off.
void KuaishouSiteStandIn::setPendingWorksHideSubmitted(bool on)
{
    std::lock_guard lock(m_mutex);
    m_hideSubmitted = on;
}

// Holds accepted fragments in order of arrival, across uploads, since a completion does not clear
// them.
std::vector<KuaishouSiteStandIn::Json> KuaishouSiteStandIn::fragments() const
{
    std::lock_guard lock(m_mutex);
    return m_fragments;
}

std::vector<std::string> KuaishouSiteStandIn::completions() const
{
    std::lock_guard lock(m_mutex);
    return m_completions;
}

std::vector<KuaishouSiteStandIn::Json> KuaishouSiteStandIn::submitted() const
{
    std::lock_guard lock(m_mutex);
    return m_submitted;
}

std::vector<std::string> KuaishouSiteStandIn::signPorts() const
{
    std::lock_guard lock(m_mutex);
    return m_signPorts;
}

// Counts the refreshes that passed the checks; refused, signed-out and raw answers are not
// included.
int KuaishouSiteStandIn::refreshes() const
{
    std::lock_guard lock(m_mutex);
    return m_refreshes;
}

} // namespace ltt::backend
