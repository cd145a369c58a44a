/*
 * Performs the single Zhihu requests of a publish: draft, content, cover, topics, publishing and
 * the answer to a question. Each takes a client that carries the workspace view and the pending
 * post, plus a header list copied from one shared default map. Document text passes through
 * zhihuDocumentToHtml, whose converter calls back into uploadZhihuImage for pictures; the cover
 * uses the same upload. That upload registers the picture's hash, stores the bytes with a signed
 * PUT when needed, and polls until processing ends. The article id from createZhihuDraft is needed
 * by the article calls that follow. Most calls report a refusal as false or none and let transport
 * errors through; the cover and topic search catch them.
 */
#include "publishers/zhihu_site.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "editor/convert/platform_converters.h"
#include "models/errors.h"
#include "platforms/creator_sites.h"
#include "publish/state/platform_text.h"
#include "publishers/publisher_frame.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace ltt::publishers {

namespace {

DefaultHeaderMap& zhihuDefaultHeaders()
{
    // One map for the whole process, built on first use. Callers work on copies, so an account's
    // cookie does not get into the shared headers.
    static DefaultHeaderMap map([] {
        const QString column = platforms::creatorSiteOrigin(platforms::CreatorSite::zhihuColumn);
        return SiteHeaders {{QStringLiteral("Accept"), QStringLiteral("/")},
                            {QStringLiteral("Accept-Encoding"), QStringLiteral("gzip, deflate")},
                            {QStringLiteral("Accept-Language"), QStringLiteral("zh-CN,zh;q=0.9")},
                            {QStringLiteral("Cache-Control"), QStringLiteral("no-cache")},
                            {QStringLiteral("Content-Type"), QStringLiteral("application/json")},
                            {QStringLiteral("Pragma"), QStringLiteral("no-cache")},
                            {QStringLiteral("Referer"), column},
                            {QStringLiteral("Origin"), column},
                            {QStringLiteral("X-Requested-With"), QStringLiteral("fetch")},
                            {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    });
    return map;
}

QByteArray zhihuJsonBody(const Json& body)
{
    return jsonBytes(body);
}

// The answer's JSON object; an empty object for anything else.
Json zhihuAnswerObject(const SiteResponse& response)
{
    // An error page or a JSON list ends as an empty object, so callers notice a failure by a
    // missing field or by the status they check themselves.
    std::optional<Json> parsed = parseJson(response.body);
    return parsed && parsed->is_object() ? std::move(*parsed) : Json::object();
}

int randomUpTo(int highest)
{
    // bounded() leaves its upper limit out, hence the + 1: randomUpTo(24) gives 0 to 24. `highest`
    // must not be negative or the largest int.
    return QRandomGenerator::global()->bounded(highest + 1);
}

QString articlePath(const char* pattern, const QString& articleId)
{
    // Encoding keeps the id inside its path segment: "a/b" in "/api/articles/:id/draft" gives
    // "/api/articles/a%2Fb/draft".
    return QString::fromLatin1(pattern).replace(QStringLiteral(":id"), QString::fromUtf8(QUrl::toPercentEncoding(articleId)));
}

platforms::PlatformSiteClient zhihuImageApi()
{
    return platforms::siteClientFor(platforms::creatorSiteOrigin(platforms::CreatorSite::zhihuImageApi));
}

// The value of `name` replaced in place, or added at the end.
void setSiteHeader(SiteHeaders& headers, const QString& name, const QString& value)
{
    for (auto& header : headers) {
        // Header names ignore case in HTTP. An exact comparison could leave a second
        // "content-type" beside the new one.
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QString httpDateNow()
{
    // The C locale keeps day and month names English whatever the system language. "GMT" is quoted
    // literal text, which is right only because the time is taken in UTC.
    return QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
}

convert::PlatformImageUploads zhihuImageUploads(const SiteHeaders& order, ImageCache cache)
{
    convert::PlatformImageUploads uploads;
    // The converter's headers come as a map without the sending order, so `order` is captured to
    // restore it. Both captures are copies, as the hook outlives this function. They live in the
    // lambda object and not in the coroutine frame; nothing after the co_await reads them, and
    // later changes should keep it that way.
    uploads.uploadZhihuImage = [order, cache](QString address, convert::SiteHeaders headers) -> QCoro::Task<convert::SiteAnswer> {
        auto uploading = uploadZhihuImage(std::move(address), orderedSiteHeaders(headers, order), cache);
        const SiteResponse response = co_await std::move(uploading);
        co_return convert::SiteAnswer {response.status, response.header(u"Content-Type").toLatin1(), response.body};
    };
    return uploads;
}

} // namespace

ZhihuSiteClient::ZhihuSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewZhihuEntity draft)
    : PlatformSiteClient(std::move(baseUrl)), m_view(std::move(view)), m_draft(std::move(draft))
{
}

// Encodes the JSON here so that callers pass a Json value, then leaves sending to the base
// client's PATCH.
QCoro::Task<SiteResponse> ZhihuSiteClient::zhihuPatch(QString path, Json body, SiteHeaders headers) const
{
    return platformPatch(std::move(path), zhihuJsonBody(body), std::move(headers));
}

ZhihuSiteClient newZhihuClient(const QString& baseUrl, const workspace::ViewEntity& view, const publish::ViewZhihuEntity& draft)
{
    return ZhihuSiteClient(baseUrl, view, draft);
}

ZhihuSiteClient zhihuColumnClientFor(const workspace::ViewEntity& view, const publish::ViewZhihuEntity& draft)
{
    return newZhihuClient(platforms::creatorSiteOrigin(platforms::CreatorSite::zhihuColumn), view, draft);
}

ZhihuSiteClient zhihuClientFor(const workspace::ViewEntity& view, const publish::ViewZhihuEntity& draft)
{
    return newZhihuClient(platforms::creatorSiteOrigin(platforms::CreatorSite::zhihuMain), view, draft);
}

SiteHeaders zhihuHeadersFor(const platforms::PlatformEntity& account)
{
    return zhihuDefaultHeaders().copyFor(account);
}

SiteHeaders zhihuLookupHeaders(const QString& cookie)
{
    // A cookie alone is enough here: lookups have cookie text at hand but no account entity. It is
    // added to the local copy only.
    SiteHeaders headers = zhihuDefaultHeaders().copy();
    headers.append({QStringLiteral("Cookie"), cookie});
    return headers;
}

SiteHeaders orderedSiteHeaders(const convert::SiteHeaders& headers, const SiteHeaders& order)
{
    SiteHeaders out;
    // First the names `order` knows, in its sequence, then the rest in the map's own. With the
    // order Accept, Referer and a map of Referer, X-A and Accept, the result is Accept, Referer,
    // X-A. Names are compared exactly here, case included.
    for (const auto& [name, value] : order) {
        if (headers.contains(name))
            out.append({name, headers.value(name)});
    }
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const bool ordered = std::any_of(order.cbegin(), order.cend(), [&](const auto& header) { return header.first == it.key(); });
        if (!ordered)
            out.append({it.key(), it.value()});
    }
    return out;
}

convert::SiteHeaders convertHeaders(const SiteHeaders& headers)
{
    convert::SiteHeaders out;
    for (const auto& [name, value] : headers)
        out.insert(name, value);
    return out;
}

QString ossSignature(const QString& stringToSign, const QString& accessKey)
{
    // HMAC-SHA1 of the UTF-8 text, keyed with the access key. The raw digest goes into Base64, not
    // its hex form.
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(stringToSign.toUtf8(), accessKey.toUtf8(), QCryptographicHash::Sha1).toBase64());
}

QString zhihuOssStringToSign(const QString& contentType, const QString& date, const QString& securityToken, const QString& objectKey)
{
    // These travel as headers, whose surrounding blanks HTTP drops: the store signs them without.
    return QStringList {QStringLiteral("PUT"),
                        QString(),
                        contentType.trimmed(),
                        date.trimmed(),
                        QStringLiteral("x-oss-date:") + date.trimmed(),
                        QStringLiteral("x-oss-security-token:") + securityToken.trimmed(),
                        QStringLiteral("x-oss-user-agent:") + QLatin1String(kZhihuOssUserAgent),
                        QStringLiteral("/") + QLatin1String(kZhihuPictureBucket) + QLatin1Char('/') + objectKey}
        .join(QLatin1Char('\n'));
}

QString zhihuImageContentType(const QString& address)
{
    // A signed address's query would otherwise end up in the type.
    QString path = address.section(QLatin1Char('#'), 0, 0).section(QLatin1Char('?'), 0, 0);
    // "pic/a.PNG?v=1.5" gives "image/png"; with the query left on, the last dot would make it
    // "image/5".
    return QStringLiteral("image/") + path.section(QLatin1Char('.'), -1).toLower();
}

// Stores the bytes under the key and with the temporary credentials from the image service's
// answer. `address` serves only to derive the content type. The response is returned unjudged;
// uploadZhihuImage checks its status.
QCoro::Task<SiteResponse> putZhihuObject(QString address, Json uploadAnswer, QByteArray bytes, SiteHeaders headers)
{
    // Both references point into `uploadAnswer`, which is taken by value and so stays alive in the
    // coroutine frame.
    const Json& file = jsonMember(uploadAnswer, "upload_file");
    const Json& token = jsonMember(uploadAnswer, "upload_token");
    const QString objectKey = jsonString(file, "object_key");
    const QString accessId = jsonString(token, "access_id");
    const QString securityToken = jsonString(token, "access_token");
    const QString accessKey = jsonString(token, "access_key");
    // Raised before anything is sent: without the key, the id or the secret no valid signature can
    // be made.
    if (objectKey.isEmpty() || accessId.isEmpty() || accessKey.isEmpty())
        throw AppException(QStringLiteral("知乎图片上传凭证不完整"));

    // Read once and used for both the signature and the X-Oss-Date header. A second call could
    // fall into the next second and the signature would no longer match.
    const QString date = httpDateNow();
    const QString contentType = zhihuImageContentType(address);
    const QString signature = ossSignature(zhihuOssStringToSign(contentType, date, securityToken, objectKey), accessKey);
    SiteHeaders sent = std::move(headers);
    // Replaces the JSON type that the default headers bring along. The type is part of the signed
    // text, so the very same value has to be sent.
    setSiteHeader(sent, QStringLiteral("Content-Type"), contentType);
    sent.append({QStringLiteral("X-Oss-Date"), date});
    sent.append({QStringLiteral("X-Oss-User-Agent"), QString::fromLatin1(kZhihuOssUserAgent)});
    sent.append({QStringLiteral("X-Oss-Security-Token"), securityToken});
    sent.append({QStringLiteral("Authorization"), QStringLiteral("OSS ") + accessId + QLatin1Char(':') + signature});
    const auto store = platforms::siteClientFor(platforms::creatorSiteOrigin(platforms::CreatorSite::zhihuPictureStore));
    auto putting = store.platformPut(QStringLiteral("/") + objectKey, std::move(bytes), std::move(sent));
    auto response = co_await std::move(putting);
    co_return response;
}

// Brings one picture to Zhihu and returns the last status answer, which holds the picture's final
// record once processing is over. The steps depend on each other: a local copy for the bytes,
// their hash to get an image id, the PUT, the success message, then polling. Raises when the
// picture cannot be fetched or read, or when no id comes back; a failed PUT does not raise and
// shows only in the returned status.
QCoro::Task<SiteResponse> uploadZhihuImage(QString address, SiteHeaders headers, ImageCache cache)
{
    if (!cache)
        cache = convert::cacheWithCloudStorage;
    auto caching = cache(address);
    const Result<QString> local = co_await std::move(caching);
    if (!local.ok())
        throw AppException(QStringLiteral("图片下载失败：") + local.error().message);
    QFile file(local.value());
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("图片读取失败：") + file.errorString());
    const QByteArray bytes = file.readAll();
    // The service gets the hash before the bytes, so it can tell that it holds the picture already
    // and the PUT can be skipped.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());

    const auto api = zhihuImageApi();
    const QByteArray lookup = zhihuJsonBody(Json {{"image_hash", toStd(hash)}, {"source", "article"}});
    auto creating = api.platformPost(QStringLiteral("/images"), lookup, headers);
    const SiteResponse created = co_await std::move(creating);
    const Json answer = zhihuAnswerObject(created);
    const Json& uploadFile = jsonMember(answer, "upload_file");
    const QString imageId = jsonIdText(uploadFile, "image_id");
    // The id is needed for all the requests below. Its absence counts as failure whatever the HTTP
    // status says, and the status goes into the message.
    if (imageId.isEmpty())
        throw AppException(QStringLiteral("知乎图片服务没有给出图片 id（HTTP %1）").arg(created.status));

    // A state of 1 counts as already stored: no PUT follows, but success is reported all the same.
    bool stored = jsonInt(uploadFile, "state") == 1;
    if (!stored) {
        auto putting = putZhihuObject(address, answer, bytes, headers);
        stored = (co_await std::move(putting)).status == 200;
    }
    const QString imagePath = QStringLiteral("/images/") + QString::fromUtf8(QUrl::toPercentEncoding(imageId));
    // Success is reported only for bytes that are really in the store. After a failed PUT the code
    // goes straight to the status reads.
    if (stored) {
        const QByteArray result = zhihuJsonBody(Json {{"upload_result", "success"}});
        auto reporting = api.platformPut(imagePath + QStringLiteral("/uploading_status"), result, headers);
        co_await std::move(reporting);
    }

    SiteResponse last;
    // Stops at the first status other than "processing", which includes an error answer without a
    // status. The limit is tested before the pause, so n reads have n - 1 pauses and none follows
    // the last one. When the limit is reached the answer may still say "processing"; callers have
    // to check it.
    for (int read = 1; read <= kZhihuImageStatusReads; ++read) {
        auto reading = api.platformGet(imagePath, headers);
        last = co_await std::move(reading);
        if (jsonString(zhihuAnswerObject(last), "status") != QLatin1String("processing") || read == kZhihuImageStatusReads)
            break;
        auto pausing = QCoro::sleepFor(std::chrono::milliseconds(kZhihuImagePollMs));
        co_await std::move(pausing);
    }
    co_return last;
}

QCoro::Task<convert::ConvertedBlock> zhihuDocumentToHtml(std::optional<QString> content, SiteHeaders headers, ImageCache cache)
{
    // The headers are used twice: as a list that gives the upload hook its order, and as a map for
    // the conversion. They are therefore copied, while `cache` can be moved.
    const convert::ZhihuHtmlConverter converter(zhihuImageUploads(headers, std::move(cache)));
    auto converting = publish::convertDocumentToPlatformContent(std::move(content), converter, convertHeaders(headers));
    auto converted = co_await std::move(converting);
    co_return converted;
}

QCoro::Task<std::optional<QString>> createZhihuDraft(const ZhihuSiteClient& client, SiteHeaders headers)
{
    const Json body {{"title", toStd(client.draft().name)}, {"delta_time", 0}};
    auto posting = client.platformPost(QStringLiteral("/api/articles/drafts"), zhihuJsonBody(body), std::move(headers));
    const SiteResponse response = co_await std::move(posting);
    const QString id = jsonIdText(zhihuAnswerObject(response), "id");
    // The id alone decides. The HTTP status is not looked at, because without an id the later
    // steps have no article to work on.
    if (id.isEmpty())
        co_return std::nullopt;
    co_return id;
}

QCoro::Task<bool> updateZhihuDraftContent(const ZhihuSiteClient& client, QString articleId, SiteHeaders headers, ImageCache cache,
                                          int* dropped)
{
    // `headers` is copied here and moved only into the last request, as both the picture uploads
    // and the PATCH need it.
    auto converting = zhihuDocumentToHtml(client.view().content, headers, std::move(cache));
    const convert::ConvertedBlock html = co_await std::move(converting);
    // Set before the PATCH, so the caller can mention the dropped pictures even when the site then
    // refuses the content. A null pointer is allowed for callers that do not need the count.
    if (dropped)
        *dropped = int(html.droppedImages.size());
    const Json body {{"content", toStd(html.text)}, {"delta_time", randomUpTo(24)}, {"table_of_contents", false}};
    auto patching = client.zhihuPatch(articlePath("/api/articles/:id/draft", articleId), body, std::move(headers));
    co_return (co_await std::move(patching)).status == 200;
}

// Uploads the cover and then patches its address into the draft, using the same path as the
// content but sending only the cover's fields. Transport and upload errors become false here, so a
// bad cover fails this one account instead of raising out of the run.
QCoro::Task<bool> setZhihuCover(const ZhihuSiteClient& client, QString articleId, SiteHeaders headers, ImageCache cache)
{
    try {
        auto uploading = uploadZhihuImage(client.draft().cover, headers, std::move(cache));
        const SiteResponse uploaded = co_await std::move(uploading);
        logDebug(QStringLiteral("上传封面到知乎返回：") + redactSecrets(uploaded.utf8Text()));
        const Json record = zhihuAnswerObject(uploaded);
        // Both checks are needed: uploadZhihuImage may give up while the status is still
        // "processing", and that answer can have HTTP status 200 too.
        if (uploaded.status != 200 || jsonString(record, "status") != QLatin1String("success"))
            co_return false;
        const Json body {{"isTitleImageFullScreen", false},
                         {"delta_time", randomUpTo(119)},
                         {"titleImage", toStd(jsonString(record, "original_src"))}};
        auto patching = client.zhihuPatch(articlePath("/api/articles/:id/draft", articleId), body, std::move(headers));
        co_return (co_await std::move(patching)).status == 200;
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("上传封面到知乎失败：") + redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return false;
}

QCoro::Task<std::optional<Json>> findZhihuTopic(QString addressTemplate, QString topicId, QString topicName)
{
    try {
        // The name is a query value: a raw "&", "#" or "%" would cut it or change its meaning.
        const QString address = addressTemplate.replace(QStringLiteral("%s"), QString::fromUtf8(QUrl::toPercentEncoding(topicName)));
        const platforms::PlatformSiteClient lookup = platforms::siteClientFor(address);
        auto getting = lookup.platformGet(QString(), {});
        const SiteResponse response = co_await std::move(getting);
        if (response.status != 200) {
            logDebug(QStringLiteral("Failed to load topics with status code: %1").arg(response.status));
            co_return std::nullopt;
        }
        const std::optional<Json> list = parseJson(response.body);
        if (!list || !list->is_array())
            co_return std::nullopt;
        for (const Json& element : *list) {
            // Matched by id, since a search by name can return other topics. The whole element is
            // returned because bindZhihuTopic posts it to the site as it stands. If nothing
            // matches, the result is none.
            if (element.is_object() && jsonIdText(element, "id") == topicId)
                co_return element;
        }
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("Failed to load topics: ") + redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> bindZhihuTopic(const ZhihuSiteClient& client, QString articleId, Json topic, SiteHeaders headers)
{
    // The id goes into the path and the topic record is the entire body; only status 200 counts as
    // bound.
    auto posting = client.platformPost(articlePath("/api/articles/:id/topics", articleId), zhihuJsonBody(topic), std::move(headers));
    const SiteResponse response = co_await std::move(posting);
    co_return response.status == 200;
}

Json zhihuPublishBody(const QString& creationDeclare)
{
    // Only the disclaimer type comes from the post, the rest is fixed. The doubled braces matter:
    // {{"commercial_types", ...}} makes an object with one member, while single braces would make
    // a two-element array.
    return Json {{"column", nullptr},
                 {"commentPermission", "anyone"},
                 {"disclaimer_type", toStd(creationDeclare)},
                 {"disclaimer_status", "close"},
                 {"table_of_contents_enabled", false},
                 {"commercial_report_info", {{"commercial_types", Json::array()}}},
                 {"commercial_zhitask_bind_info", nullptr}};
}

QCoro::Task<std::optional<QString>> publishZhihuArticle(const ZhihuSiteClient& client, QString articleId, Json body,
                                                        SiteHeaders headers)
{
    auto putting = client.platformPut(articlePath("/api/articles/:id/publish", articleId), zhihuJsonBody(body), std::move(headers));
    const SiteResponse response = co_await std::move(putting);
    // Any other status is a refusal and gives none, which the publisher turns into a failure
    // report. On success the id is taken from the answer and not from `articleId`.
    if (response.status != 200) {
        logDebug(QStringLiteral("知乎发布失败") + redactSecrets(response.utf8Text()));
        co_return std::nullopt;
    }
    logDebug(QStringLiteral("知乎发布成功") + redactSecrets(response.utf8Text()));
    // A 200 without an id names no article: nothing can be shown as published.
    const QString id = jsonIdText(zhihuAnswerObject(response), "id");
    if (id.isEmpty())
        co_return std::nullopt;
    co_return id;
}

qint64 zhihuBindArticleToken(const QString& articleId)
{
    bool whole = false;
    // `whole` is false for empty text, for "12a" and for a number too large for qint64; those give
    // 0. "123" gives 123.
    const qint64 token = articleId.toLongLong(&whole);
    return whole ? token : 0;
}

// Posts the article's content as an answer to a question, linked to the article by its token.
// Needs the main site's client, since the paths lie there. The result reflects the final POST
// alone; transport and conversion errors are raised to the caller.
QCoro::Task<bool> submitZhihuAnswer(const ZhihuSiteClient& mainClient, QString articleId, QString questionId, SiteHeaders headers,
                                    ImageCache cache)
{
    const Json check {{"article_token", toStd(articleId)}, {"question_token", toStd(questionId)}};
    // The answer to this check is only logged and does not decide whether the POST below is sent.
    // An error raised by the request does end the function.
    auto checking = mainClient.platformPost(QStringLiteral("/api/v4/creators/article_publish/check/question"), zhihuJsonBody(check), headers);
    const SiteResponse checked = co_await std::move(checking);
    logDebug(QStringLiteral("投稿到知乎问题-查询返回：") + redactSecrets(checked.utf8Text()));

    // The document is converted again from the view, not taken from the content step, so its
    // pictures pass through the upload a second time. Those the image service reports as stored
    // are not sent again.
    auto converting = zhihuDocumentToHtml(mainClient.view().content, headers, std::move(cache));
    const convert::ConvertedBlock html = co_await std::move(converting);
    // The article token goes in as a number, unlike the text tokens of the check above.
    const Json body {{"biz_ext", {{"bind_article_token", zhihuBindArticleToken(articleId)}}},
                     {"comment_permission", "all"},
                     {"commercial_report_info", {{"is_report", false}}},
                     {"content", toStd(html.text)},
                     {"disclaimer_status", "close"},
                     {"disclaimer_type", toStd(mainClient.draft().creationDeclare)},
                     {"is_report", false},
                     {"push_activity", false},
                     {"reshipment_settings", "allowed"},
                     {"reward_setting", {{"can_reward", false}}},
                     {"table_of_contents_enabled", false},
                     {"thank_inviter_status", "close"}};
    // The include list is appended and not filled in by a second arg() call: the encoded id may
    // contain text like "%2F", which arg() would take for a place marker.
    const QString path = QStringLiteral("/api/v4/questions/%1/answers?include=")
                             .arg(QString::fromUtf8(QUrl::toPercentEncoding(questionId)))
        + QLatin1String(kZhihuAnswerInclude);
    auto answering = mainClient.platformPost(path, zhihuJsonBody(body), std::move(headers));
    const SiteResponse answered = co_await std::move(answering);
    logDebug(QStringLiteral("投稿到知乎问题-发布返回：") + redactSecrets(answered.utf8Text()));
    co_return answered.status == 200;
}

} // namespace ltt::publishers
