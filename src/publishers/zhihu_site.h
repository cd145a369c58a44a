#pragma once

// The Zhihu requests of a publish: the column site's draft, content, cover, topic and publish
// calls, the main site's answer to a question, and the image service (hash lookup, the put into
// the picture store signed as the object-storage service signs, the status poll) that covers
// and the pictures of an article go through.
//
// Requests raise on transport failures; the answers come back for the caller to judge. Nothing
// here writes a cookie, an upload token or a picture-store key into a log line.

#include "editor/convert/platform_content_converter.h"
#include "platforms/platform_entity.h"
#include "platforms/site_client.h"
#include "publish/model/pending_post_records.h"
#include "publishers/publisher_frame.h"
#include "workspace/view_entity.h"

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ltt::publishers {

using platforms::SiteHeaders;
using platforms::SiteResponse;

inline constexpr const char* kZhihuOssUserAgent = "aliyun-sdk-js/6.8.0 Chrome 120.0.0.0 on OS X 10.15.7 64-bit";
inline constexpr const char* kZhihuPictureBucket = "zhihu-pics";
// The image service reads a picture at most this often while it is still "processing".
inline constexpr int kZhihuImageStatusReads = 41;
inline constexpr int kZhihuImagePollMs = 200;

// A site client that carries the context of one publish: the workspace view and the pending post.
class ZhihuSiteClient : public platforms::PlatformSiteClient {
public:
    ZhihuSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewZhihuEntity draft);
    const workspace::ViewEntity& view() const { return m_view; }
    const publish::ViewZhihuEntity& draft() const { return m_draft; }

    // PATCH of baseUrl + path with the JSON text of `body`.
    [[nodiscard]] QCoro::Task<SiteResponse> zhihuPatch(QString path, Json body, SiteHeaders headers) const;

private:
    workspace::ViewEntity m_view;
    publish::ViewZhihuEntity m_draft;
};

// A client on any Zhihu origin; the column site's (articles) and the main site's (answers,
// question searches) are made through it.
[[nodiscard]] ZhihuSiteClient newZhihuClient(const QString& baseUrl, const workspace::ViewEntity& view,
                                             const publish::ViewZhihuEntity& draft);
[[nodiscard]] ZhihuSiteClient zhihuColumnClientFor(const workspace::ViewEntity& view, const publish::ViewZhihuEntity& draft);
[[nodiscard]] ZhihuSiteClient zhihuClientFor(const workspace::ViewEntity& view, const publish::ViewZhihuEntity& draft);

// "Accept", "Accept-Encoding", "Accept-Language", "Cache-Control", "Content-Type", "Pragma",
// "Referer" and "Origin" (the column site), "X-Requested-With", "User-Agent": built once, copied
// per account with its "Cookie".
[[nodiscard]] SiteHeaders zhihuHeadersFor(const platforms::PlatformEntity& account);
// The same copy with a Cookie header the caller has built already (the panel's lookups).
[[nodiscard]] SiteHeaders zhihuLookupHeaders(const QString& cookie);

// The image service's headers the way the conversion hands them on, put back in wire order.
[[nodiscard]] SiteHeaders orderedSiteHeaders(const convert::SiteHeaders& headers, const SiteHeaders& order);
[[nodiscard]] convert::SiteHeaders convertHeaders(const SiteHeaders& headers);

// Base64 of HMAC-SHA1 of `stringToSign` keyed with `accessKey`.
[[nodiscard]] QString ossSignature(const QString& stringToSign, const QString& accessKey);
// The lines the picture store checks, joined by line feeds without a final one.
[[nodiscard]] QString zhihuOssStringToSign(const QString& contentType, const QString& date, const QString& securityToken,
                                           const QString& objectKey);
// "image/" and the lower-case extension of the address (its query left out).
[[nodiscard]] QString zhihuImageContentType(const QString& address);

// PUT of the picture into the picture store, signed with the upload token of the image service's
// answer. Its object-store headers go only on a copy for this PUT.
[[nodiscard]] QCoro::Task<SiteResponse> putZhihuObject(QString address, Json uploadAnswer, QByteArray bytes, SiteHeaders headers);

// The image service's final record of the picture at `address`: hash lookup, the put when the
// service does not have it yet, the "uploading_status", then the status read every 200 ms while
// "processing", at most 41 reads.
[[nodiscard]] QCoro::Task<SiteResponse> uploadZhihuImage(QString address, SiteHeaders headers, ImageCache cache = {});

// The document as Zhihu article HTML, pictures uploaded with `headers`; the pictures that could
// not be uploaded are listed.
[[nodiscard]] QCoro::Task<convert::ConvertedBlock> zhihuDocumentToHtml(std::optional<QString> content, SiteHeaders headers,
                                                                       ImageCache cache = {});

// Step 1: the new draft's id as text; none when the answer names none or is not JSON.
[[nodiscard]] QCoro::Task<std::optional<QString>> createZhihuDraft(const ZhihuSiteClient& client, SiteHeaders headers);

// Step 2: the converted content into the draft; the pictures left out go to `dropped`.
[[nodiscard]] QCoro::Task<bool> updateZhihuDraftContent(const ZhihuSiteClient& client, QString articleId, SiteHeaders headers,
                                                        ImageCache cache, int* dropped);

// Step 3: the cover through the image service, then into the draft. Never raises.
[[nodiscard]] QCoro::Task<bool> setZhihuCover(const ZhihuSiteClient& client, QString articleId, SiteHeaders headers,
                                              ImageCache cache);

// Step 4.1: the record of the topic `topicId` among the answers of the lookup `addressTemplate`
// ("%s" standing for the percent-encoded name); none when it is not found. Never raises.
[[nodiscard]] QCoro::Task<std::optional<Json>> findZhihuTopic(QString addressTemplate, QString topicId, QString topicName);
// Step 4.2.
[[nodiscard]] QCoro::Task<bool> bindZhihuTopic(const ZhihuSiteClient& client, QString articleId, Json topic, SiteHeaders headers);

// Step 5: the published id as text, none when the site refused.
[[nodiscard]] QCoro::Task<std::optional<QString>> publishZhihuArticle(const ZhihuSiteClient& client, QString articleId,
                                                                      Json body, SiteHeaders headers);
// The publish body, in the site's order.
[[nodiscard]] Json zhihuPublishBody(const QString& creationDeclare);

// The article as an answer to the question; true when the site accepted it.
[[nodiscard]] QCoro::Task<bool> submitZhihuAnswer(const ZhihuSiteClient& mainClient, QString articleId, QString questionId,
                                                  SiteHeaders headers, ImageCache cache);
// The article id as the answer's binding takes it: the whole number, 0 when it is not one.
[[nodiscard]] qint64 zhihuBindArticleToken(const QString& articleId);
inline constexpr const char* kZhihuAnswerInclude =
    "is_visible%2Cpaid_info%2Cpaid_info_content%2Cadmin_closed_comment%2Creward_info%2Cannotation_action%2Cannotation_detail"
    "%2Ccollapse_reason%2Cis_normal%2Cis_sticky%2Ccollapsed_by%2Csuggest_edit%2Ccomment_count%2Cthanks_count%2Cfavlists_count"
    "%2Ccan_comment%2Ccontent%2Ceditable_content%2Cvoteup_count%2Creshipment_settings%2Ccomment_permission%2Ccreated_time"
    "%2Cupdated_time%2Creview_info%2Crelevant_info%2Cquestion%2Cexcerpt%2Cattachment%2Cis_labeled%2Creaction_instruction"
    "%2Cip_info%2Crelationship.is_authorized%2Cvoting%2Cis_thanked%2Cis_author%2Cis_nothelp%3Bauthor.vip_info%2Cbadge%5B*%5D"
    ".topics%3Bsettings.table_of_content.enabled";

} // namespace ltt::publishers
