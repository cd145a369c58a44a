/*
 * Turns a draft into uploaded images and a signed note. For each image uploadXhsImages fetches a
 * permit, loads a local copy, sends the bytes to the host the permit names and collects a node;
 * buildXhsNoteForm joins those nodes with the draft's text and lists, and submitXhsNote signs and
 * posts the form. Failures while uploading or submitting end in a log line and a shorter list or
 * an empty object, so callers judge by the result and not by an exception. The default headers
 * live in one shared map and are handed out as copies.
 */
#include "publishers/xhs_site.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "editor/convert/platform_image_uploads.h"
#include "models/errors.h"
#include "platforms/creator_sites.h"
#include "platforms/request_signer.h"

#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace ltt::publishers {

namespace {

// One map for the whole process, created on the first call; callers share this reference and take
// copies from it, so headers added for one request do not reach another.
DefaultHeaderMap& xhsHeaderMap()
{
    static DefaultHeaderMap map([] {
        const QString site = platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuCreator);
        return pageFetchHeaders(site, site + QLatin1Char('/'), QStringLiteral("application/json;charset=UTF-8"));
    });
    return map;
}

void xhsLog(const QString& text)
{
    logDebug(QLatin1Char('[') + QLatin1String(kXhsLogTag) + text);
}

QString errorText(const std::exception& error)
{
    return redactSecrets(QString::fromUtf8(error.what()));
}

// A JSON text of the post that stands for a list; none when absent, empty or "{}".
std::optional<Json> chosenList(const std::optional<QString>& text)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    if (trimmed.isEmpty() || trimmed == QLatin1String("{}"))
        return std::nullopt;
    const std::optional<Json> parsed = parseJson(trimmed);
    // Text that is present but is no list raises, unlike absent text; namedInText catches this and
    // gives an empty array.
    if (!parsed || !parsed->is_array())
        throw AppException(QStringLiteral("the list is no JSON list"));
    return parsed;
}

// Raises instead of skipping, so in namedInText an entry without a text name ends the reading
// there and later entries are not looked at.
QString nameOf(const Json& entry)
{
    const Json& name = jsonMember(entry, "name");
    if (!name.is_string())
        throw AppException(QStringLiteral("an entry without a name"));
    return toQString(name.get_ref<const std::string&>());
}

// The entries of the list `chosen` whose trigger and name the text holds, each as `entry` makes
// it; a list that cannot be read keeps the entries read so far (and is logged with `failure`).
Json namedInText(const std::optional<QString>& chosen, const QString& content, QChar trigger, const QString& failure,
                 const std::function<Json(const Json&)>& entry)
{
    Json named = Json::array();
    try {
        const std::optional<Json> list = chosenList(chosen);
        if (!list)
            return named;
        for (const Json& item : *list) {
            // Trigger and name are searched as one case-sensitive string: for '#' and "tea" the
            // content must hold "#tea". The result follows the order of the chosen list, not the
            // order in the text.
            if (content.contains(trigger + nameOf(item)))
                named.push_back(entry(item));
        }
    } catch (const std::exception& error) {
        xhsLog(failure + errorText(error));
    }
    return named;
}

// "image/" and the address's extension; "undefined" when it has none.
QString mimeTypeOf(const QString& address)
{
    // The fragment is cut before the query, and only the last path segment is searched for a dot,
    // so a dot in a folder name is not taken for an extension. "a.b/cat.png?x=1#top" gives
    // "image/png"; "a.b/cat" gives "image/undefined".
    const QString path = address.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
    const QString last = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return QStringLiteral("image/") + (dot < 0 ? QStringLiteral("undefined") : last.mid(dot + 1));
}

// 16 random bytes become 24 Base64 characters, long enough that the note's text will practically
// never hold the same run; xhsNoteDescription relies on this when it removes the marker
// everywhere.
QString randomMarker()
{
    QByteArray bytes(16, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding));
}

QCoro::Task<> xhsPause(const XhsUploadOptions& options)
{
    auto pausing = retryPause(RetryDelay {kXhsUploadRetryPause, options.pause});
    co_await std::move(pausing);
}

} // namespace

XhsUploadNode XhsUploadNode::fromPermitAnswer(const Json& answer)
{
    const Json& permits = jsonMember(jsonMember(answer, "data"), "uploadTempPermits");
    // The emptiness check has to come before front(), which is undefined on an empty array. Only
    // the first permit is used.
    if (!permits.is_array() || permits.empty() || !permits.front().is_object())
        throw AppException(QStringLiteral("the permit answer holds no uploadTempPermits"));
    const Json& permit = permits.front();
    XhsUploadNode node;
    node.fileIds = jsonStringList(permit, "fileIds");
    node.token = jsonString(permit, "token");
    node.expireTime = jsonInt(permit, "expireTime");
    node.qos = jsonInt(permit, "qos");
    node.cloudType = jsonInt(permit, "cloudType");
    node.uploadAddr = jsonString(permit, "uploadAddr");
    node.bucket = jsonString(permit, "bucket");
    node.region = jsonString(permit, "region");
    node.uploadId = jsonInt(permit, "uploadId");
    // The upload needs both: the host to connect to and the first file id as the path. The other
    // fields may keep whatever default the readers give.
    if (node.fileIds.isEmpty() || node.uploadAddr.isEmpty())
        throw AppException(QStringLiteral("the permit names no file id or upload host"));
    return node;
}

// The token is left out on purpose of this form, since the result goes to the log; keep it out
// when adding fields.
Json XhsUploadNode::toLogJson() const
{
    Json ids = Json::array();
    for (const QString& id : fileIds)
        ids.push_back(toStd(id));
    return Json {{"fileIds", ids}, {"expireTime", expireTime}, {"qos", qos},          {"cloudType", cloudType},
                 {"uploadAddr", toStd(uploadAddr)}, {"bucket", toStd(bucket)}, {"region", toStd(region)}, {"uploadId", uploadId}};
}

XhsSiteClient::XhsSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewXhsEntity draft)
    : PlatformSiteClient(std::move(baseUrl)), m_view(std::move(view)), m_draft(std::move(draft))
{
}

XhsSiteClient newXhsClient(const QString& baseUrl, const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft)
{
    return XhsSiteClient(baseUrl, view, draft);
}

XhsSiteClient xhsCreatorClientFor(const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft)
{
    return newXhsClient(platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuCreator), view, draft);
}

XhsSiteClient xhsClientFor(const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft)
{
    return newXhsClient(platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuMain), view, draft);
}

// The note is posted through this client, while upload permits are asked for through the creator
// one; runXiaohongshu builds it from the same view and draft.
XhsSiteClient xhsApiClientFor(const workspace::ViewEntity& view, const publish::ViewXhsEntity& draft)
{
    return newXhsClient(platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuApi), view, draft);
}

platforms::SiteHeaders xhsDefaultHeaders()
{
    return xhsHeaderMap().copy();
}

platforms::SiteHeaders xhsHeadersFor(const platforms::PlatformEntity& account)
{
    platforms::SiteHeaders headers = xhsHeaderMap().copyFor(account);
    headers.append({QStringLiteral("Authorization"), QString()});
    return headers;
}

QString xhsLoggableHeaders(const platforms::SiteHeaders& headers)
{
    Json shown = Json::object();
    for (const auto& [name, value] : headers) {
        // Header names are case-insensitive, so "cookie" has to be dropped just like "Cookie". A
        // name that occurs twice is shown once, with its last value.
        if (name.compare(QLatin1String("Cookie"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Authorization"), Qt::CaseInsensitive) == 0)
            continue;
        shown[toStd(name)] = toStd(value);
    }
    return jsonText(shown);
}

// Sends one image to the storage host of its permit. The status is not examined here: the preview
// header, or the body when that header is empty, is returned as text, and uploadXhsImages looks
// for the file id in it.
QCoro::Task<QString> putXhsImage(QByteArray bytes, XhsUploadNode node, QString userAgent)
{
    const QString site = platforms::creatorSiteOrigin(platforms::CreatorSite::xiaohongshuCreator);
    const platforms::SiteHeaders headers {{QStringLiteral("x-cos-security-token"), node.token},
                                          {QStringLiteral("referer"), site + QLatin1Char('/')},
                                          {QStringLiteral("Origin"), site},
                                          {QStringLiteral("Authorization"), QString()},
                                          {QStringLiteral("Content-Type"), QString()},
                                          {QStringLiteral("User-Agent"), userAgent}};
    // The permit gives a bare host name, so the scheme is added here, and a client is made per
    // upload because each permit may name another host.
    const auto host = platforms::siteClientFor(QStringLiteral("https://") + node.uploadAddr);
    auto putting = host.platformPut(QLatin1Char('/') + node.fileIds.value(0), std::move(bytes), headers);
    const platforms::SiteResponse response = co_await std::move(putting);
    const QString preview = response.header(u"x-ros-preview-url");
    co_return preview.isEmpty() ? response.utf8Text() : preview;
}

QCoro::Task<std::vector<XhsUploadNode>> uploadXhsImages(const XhsSiteClient& client, platforms::SiteHeaders headers,
                                                        PublishProgress onProgress, QString accountKey, XhsUploadOptions options)
{
    if (!options.imageCache)
        options.imageCache = convert::cacheWithCloudStorage;
    std::vector<XhsUploadNode> nodes;
    const std::vector<publish::ViewXhsMedia> media = client.draft().viewXhsMedia.value_or(std::vector<publish::ViewXhsMedia> {});
    // A post without images has nothing to divide the 90 by; it goes on to its refusal.
    if (media.empty())
        co_return nodes;
    // Whole-number steps: 4 images report 22, 44, 66 and 88, and 7 images end at 84. The 90 itself
    // is reported by runXiaohongshu after all uploads.
    const int step = 90 / int(media.size());
    // Taken from the permit request's headers so that the storage host is sent the same browser
    // identification.
    const QString userAgent = platforms::headerValue(headers, u"User-Agent");
    // This outer try covers all images. An unreadable permit, a failed fetch or an unreadable file
    // raises past the inner try and ends the loop, but the nodes gathered before it are still
    // returned. An image that merely uses up its attempts is left out and the next one goes on.
    try {
        for (std::size_t d = 1; d <= media.size(); ++d) {
            const publish::ViewXhsMedia& medium = media[d - 1];
            const int percent = step * int(d);
            if (onProgress)
                onProgress(accountKey, percent, {});
            xhsLog(QStringLiteral("] 平台ID: %1, 进度: %2").arg(accountKey).arg(percent));
            std::optional<XhsUploadNode> uploaded;
            // Each attempt starts over with a fresh permit and so a new file id. A permit status
            // other than 200 uses up an attempt and goes straight to the next one without the
            // pause.
            for (int attempt = 1; attempt <= kXhsUploadAttempts && !uploaded; ++attempt) {
                auto asking = client.platformGet(QString::fromLatin1(kXhsPermitPath), headers);
                const platforms::SiteResponse permit = co_await std::move(asking);
                if (permit.status != 200)
                    continue;
                const std::optional<Json> answer = parseJson(permit.text());
                if (!answer)
                    throw AppException(QStringLiteral("the permit answer is no JSON"));
                XhsUploadNode node = XhsUploadNode::fromPermitAnswer(*answer);
                xhsLog(QStringLiteral("] 小红书获取上传凭证: ") + jsonText(node.toLogJson()));

                auto caching = options.imageCache(medium.mediaURL);
                const Result<QString> local = co_await std::move(caching);
                if (!local.ok())
                    throw AppException(QStringLiteral("the image could not be fetched: ") + local.error().message);
                QFile file(local.value());
                if (!file.open(QIODevice::ReadOnly))
                    throw AppException(QStringLiteral("the image cannot be read: ") + file.errorString());
                const QByteArray bytes = file.readAll();
                QImageReader reader(local.value());
                // Read from the image's header without decoding the picture. When the format does
                // not tell it, the size is invalid, the node's width and height stay unset and
                // buildXhsNoteForm uses kXhsDefaultImageSide.
                const QSize size = reader.size();

                // C++ does not allow co_await inside a catch handler, so the handler only sets
                // this flag and the pause follows after the try block.
                bool retry = false;
                try {
                    auto putting = putXhsImage(bytes, node, userAgent);
                    const QString result = co_await std::move(putting);
                    xhsLog(QStringLiteral("] 小红书上传结果:") + redactSecrets(result));
                    // The file id in the returned text is the sign of success. Setting `uploaded`
                    // then ends the attempt loop through its condition.
                    if (result.contains(node.fileIds.value(0))) {
                        if (size.isValid()) {
                            node.width = size.width();
                            node.height = size.height();
                        }
                        node.mimeType = mimeTypeOf(medium.mediaURL);
                        uploaded = std::move(node);
                    } else if (attempt < kXhsUploadAttempts) {
                        xhsLog(QStringLiteral("] 图片上传失败，3 秒后重试 (%1/%2)").arg(attempt).arg(kXhsUploadAttempts));
                        retry = true;
                    }
                } catch (const std::exception& error) {
                    const bool last = attempt == kXhsUploadAttempts;
                    xhsLog(QStringLiteral("] 图片上传异常：") + errorText(error) + QStringLiteral("，")
                           + (last ? QStringLiteral("放弃上传") : QStringLiteral("3秒后重试"))
                           + QStringLiteral(" (%1/%2)").arg(attempt).arg(kXhsUploadAttempts));
                    // No pause after the final attempt, since nothing follows it for this image.
                    retry = !last;
                }
                if (retry) {
                    auto pausing = xhsPause(options);
                    co_await std::move(pausing);
                }
            }
            if (uploaded)
                nodes.push_back(std::move(*uploaded));
        }
    } catch (const std::exception& error) {
        xhsLog(QStringLiteral("] 转换 XhsUploadNode 失败：") + errorText(error));
    }
    co_return nodes;
}

QString xhsNoteDescription(const QString& content, const Json& hashTags)
{
    if (!hashTags.is_array() || hashTags.empty())
        return content;
    QStringList names;
    for (const Json& tag : hashTags) {
        const QString name = jsonString(tag, "name");
        if (!name.isEmpty())
            names << name;
    }
    // Longer names are handled first; the stable sort leaves names of equal length in the order of
    // the list.
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // The "#" that closes a converted topic must not open a shorter one; the markers keep it
    // apart until every topic is done.
    const QString marker = randomMarker();
    QString text = content;
    for (const QString& name : names) {
        // Escaping makes punctuation in a name match literally. The lookahead refuses a name that
        // runs on into a letter, digit or Chinese character: with the topic "tea", "#tea time"
        // becomes "#tea[话题]# time" while "#teacup" stays as it is.
        const QRegularExpression mark(QLatin1Char('#') + QRegularExpression::escape(name) + QStringLiteral("(?![\\x{4E00}-\\x{9FFF}\\p{L}\\p{N}])"),
                                      QRegularExpression::UseUnicodePropertiesOption);
        text.replace(mark, marker + QLatin1Char('#') + name + QStringLiteral("[话题]#") + marker);
    }
    text.remove(marker);
    return text;
}

Json xhsHashTags(const publish::ViewXhsEntity& draft)
{
    // The same array serves twice in buildXhsNoteForm, as the form's hash_tag and as the names
    // xhsNoteDescription marks in the text.
    return namedInText(draft.topics, draft.publishContent, QLatin1Char('#'), QStringLiteral("] 读取小红书话题失败："), [](const Json& topic) {
        return Json {{"id", jsonMember(topic, "id")},
                     {"name", jsonMember(topic, "name")},
                     {"link", jsonMember(topic, "link")},
                     {"type", jsonMember(topic, "type")}};
    });
}

Json xhsMentions(const publish::ViewXhsEntity& draft)
{
    return namedInText(draft.ats, draft.publishContent, QLatin1Char('@'), QStringLiteral("] 构建小红书 @ 信息失败："), [](const Json& user) {
        const Json& nickname = jsonMember(jsonMember(user, "user_base_dto"), "user_nickname");
        // The nickname falls back to the entry's own name when "user_base_dto" gives none, so the
        // field is filled for entries stored without that part.
        return Json {{"user_id", jsonMember(user, "user_id")},
                     {"name", jsonMember(user, "name")},
                     {"nickname", nickname.is_null() ? jsonMember(user, "name") : nickname}};
    });
}

// Empty text means publish at once, either by the draft's flag or because no time is set.
// Otherwise the time goes out as milliseconds since the epoch in text form, so one second after
// the epoch is "1000".
QString xhsPostTime(const publish::ViewXhsEntity& draft)
{
    const QString delayAt = draft.delayAt.value_or(QString());
    if (draft.immediatelyPublish || delayAt.isEmpty())
        return {};
    const std::optional<QDateTime> time = parseDelayAt(delayAt);
    return QString::number(time ? time->toMSecsSinceEpoch() : 0);
}

Json buildXhsNoteForm(const XhsSiteClient& client, const std::vector<XhsUploadNode>& nodes)
{
    const publish::ViewXhsEntity& draft = client.draft();
    Json form = Json::object();
    try {
        const QString postTime = xhsPostTime(draft);
        const Json hashTags = xhsHashTags(draft);
        Json place = Json::object();
        const QString location = draft.location.value_or(QString()).trimmed();
        if (!location.isEmpty() && location != QLatin1String("{}")) {
            // The inner try keeps a bad place from costing the whole form: the check raises before
            // a field is set, so the note goes on with an empty post_loc.
            try {
                const std::optional<Json> chosen = parseJson(location);
                if (!chosen || !chosen->is_object())
                    throw AppException(QStringLiteral("the location is no JSON object"));
                place["poi_id"] = jsonMember(*chosen, "poiOid");
                place["name"] = jsonMember(*chosen, "name");
                place["poi_tyupe"] = jsonMember(*chosen, "recommendType");
                place["subname"] = jsonMember(*chosen, "subname");
            } catch (const std::exception& error) {
                xhsLog(QStringLiteral("] 读取小红书位置失败：") + errorText(error));
            }
        }
        form["common"] = Json {{"type", "normal"},
                               {"title", toStd(draft.name)},
                               {"note_id", ""},
                               {"desc", toStd(xhsNoteDescription(draft.publishContent, hashTags))},
                               {"source", {{"type", "web"}, {"ids", ""}, {"extraInfo", {{"systemId", ""}, {"web", ""}}}}},
                               {"business_binds",
                                {{"version", 1},
                                 {"notId", 0},
                                 {"bizType", 0},
                                 {"noteOrderBind", Json::object()},
                                 {"notePostTiming", {{"postTime", toStd(postTime)}}},
                                 {"noteCollectionBind", {{"id", ""}}}}},
                               {"ats", xhsMentions(draft)},
                               {"hash_tag", hashTags},
                               {"post_loc", place},
                               {"privacy_info", {{"op_type", 1}, {"type", draft.isPublic ? 0 : 1}}}};
    } catch (const std::exception& error) {
        xhsLog(QStringLiteral("] 构建小红书提交表单错误:") + errorText(error));
        // Returns before the video and image parts are added, so the caller gets a completely
        // empty object and not half a form.
        return Json::object();
    }
    form["video_info"] = nullptr;
    Json images = Json::array();
    for (const XhsUploadNode& node : nodes) {
        // Nodes arrive in the draft's image order with failed ones missing, so the note shows the
        // remaining images in that order. The file id is the one used as the upload path in
        // putXhsImage.
        images.push_back(Json {{"extra_info_json", {{"mimeType", toStd(node.mimeType)}}},
                               {"file_id", toStd(node.fileIds.value(0))},
                               {"height", node.height.value_or(kXhsDefaultImageSide)},
                               {"width", node.width.value_or(kXhsDefaultImageSide)},
                               {"stickers", {{"floating", Json::array()}, {"version", 2}}},
                               {"metadata", {{"source", -1}}}});
    }
    form["image_info"] = Json {{"images", images}};
    return form;
}

QCoro::Task<Json> submitXhsNote(const XhsSiteClient& apiClient, Json form, platforms::SiteHeaders headers)
{
    try {
        xhsLog(QStringLiteral("] 小红书表单数据: ") + jsonText(form) + QStringLiteral(", 请求头数据: ") + xhsLoggableHeaders(headers));
        QMap<QString, QString> signature;
        // Only a missing signer is tolerated here; other signing errors reach the outer handler
        // and nothing is posted.
        try {
            auto signing = platforms::signXhsRequest(QString::fromLatin1(kXhsNotePath), form);
            signature = co_await std::move(signing);
        } catch (const platforms::SignerUnavailable& error) {
            // Sent unsigned, the site refuses the note and its refusal is what the user sees.
            xhsLog(QStringLiteral("] 小红书签名不可用：") + QString::fromUtf8(error.what()));
        }
        // Map keys are case-sensitive, so the signer's "X-s" and "X-t" must be spelled exactly so.
        // Without a signature both headers are sent empty. The form must not change between
        // signing and posting, because the signature was made from it.
        headers.append({QStringLiteral("X-S"), signature.value(QStringLiteral("X-s"))});
        headers.append({QStringLiteral("X-T"), signature.value(QStringLiteral("X-t"))});
        auto posting = apiClient.platformPost(QString::fromLatin1(kXhsNotePath), jsonBytes(form), std::move(headers));
        const platforms::SiteResponse response = co_await std::move(posting);
        xhsLog(QStringLiteral("] 小红书提交结果: ") + redactSecrets(response.utf8Text()));
        const std::optional<Json> answer = parseJson(response.utf8Text());
        // The status is not consulted, so a refusal with a JSON body reaches the caller intact.
        // Unreadable text or JSON other than an object becomes {}, which runXiaohongshu reports as
        // a failure.
        co_return answer && answer->is_object() ? *answer : Json::object();
    } catch (const std::exception& error) {
        xhsLog(QStringLiteral("] 小红书发布失败: ") + errorText(error));
    }
    co_return Json::object();
}

} // namespace ltt::publishers
