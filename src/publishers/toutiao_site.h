#pragma once

// The Toutiao requests of a publish: the article form and its encoding, the signed article
// requests (draft, then publish with its covers), the cover uploads and the document as
// Toutiao article HTML. The site client and the default header map serve the settings panel's
// lookups too.
//
// Requests raise on transport failures; the article calls catch what they must and answer a
// result. Nothing here writes a cookie or the request token (msToken) into a log line.

#include "editor/convert/platform_content_converter.h"
#include "platforms/platform_entity.h"
#include "platforms/site_client.h"
#include "publish/model/pending_post_records.h"
#include "publishers/publisher_frame.h"
#include "workspace/view_entity.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ltt::publishers {

inline constexpr const char* kToutiaoArticlePath = "/mp/agw/article/publish";
inline constexpr const char* kToutiaoCoverUploadPath = "/spice/image?upload_source=20020003&aid=1231&device_platform=web";
// The characters of the request token, and its length.
inline constexpr const char* kToutiaoMsTokenAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-=";
inline constexpr int kToutiaoMsTokenLength = 128;

inline constexpr const char* kToutiaoDraftFailed = "创建头条草稿失败";
inline constexpr const char* kToutiaoDraftError = "创建草稿发生错误";

// A site client that carries the context of one publish: the workspace view and the pending post.
class ToutiaoSiteClient : public platforms::PlatformSiteClient {
public:
    ToutiaoSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewToutiaoEntity draft);
    const workspace::ViewEntity& view() const { return m_view; }
    const publish::ViewToutiaoEntity& draft() const { return m_draft; }

private:
    workspace::ViewEntity m_view;
    publish::ViewToutiaoEntity m_draft;
};

// The client of the Toutiao creator site (its origin a setting).
[[nodiscard]] ToutiaoSiteClient toutiaoClientFor(const workspace::ViewEntity& view, const publish::ViewToutiaoEntity& draft);

// "Accept", "Accept-Encoding", "Accept-Language", "Content-Type" (form), "Pragma", "Referer"
// (the publish page), "Origin", "sec-ch-ua-mobile", the three "Sec-Fetch-" headers and
// "User-Agent": built once. The copy alone, and a copy with the account's "Cookie".
[[nodiscard]] platforms::SiteHeaders toutiaoDefaultHeaders();
[[nodiscard]] platforms::SiteHeaders toutiaoHeadersFor(const platforms::PlatformEntity& account);

// The article form in the site's order. `content` is the converted article, `idStr` the account's
// Toutiao user id, `nowMs` the time of the title id.
[[nodiscard]] Json buildToutiaoArticleForm(const publish::ViewToutiaoEntity& draft, const QString& content, const QString& idStr,
                                           qint64 nowMs);
// "key=value&…": texts percent-encoded as a URI component (a space as "%20"), a map as its JSON
// text, a list as "[" + its elements' texts joined by ", " + "]".
[[nodiscard]] QString formEncode(const Json& form);
// "/mp/agw/article/publish?source=mp&type=article&aid=1231&msToken=" and a fresh token.
[[nodiscard]] QString toutiaoPublishPath();
// The cover record of an upload answer's "data", as the JSON text the form lists.
[[nodiscard]] QString toutiaoCoverRecord(const Json& data);

// "a_bogus" of one article request, computed by the signing script. Raises SignerUnavailable
// when no script is configured.
[[nodiscard]] QCoro::Task<QString> signToutiaoRequest(QString address, QString body, QString userAgent);

// The document as Toutiao article HTML, pictures uploaded with `headers`; the pictures that
// could not be uploaded are listed.
[[nodiscard]] QCoro::Task<convert::ConvertedBlock> toutiaoDocumentToHtml(std::optional<QString> content,
                                                                         platforms::SiteHeaders headers, ImageCache cache = {});

// One signed article request; the answer's "pgc_id", or the reason it is missing (one of the
// "创建草稿发生错误" texts or the site's "message"). Never raises.
[[nodiscard]] QCoro::Task<Result<QString>> postToutiaoArticle(const ToutiaoSiteClient& client, QString path, QString body,
                                                              platforms::SiteHeaders headers);

// The draft: its "pgc_id", or why there is none ("创建头条草稿失败" among them). Never raises.
// `dropped` counts the pictures the article went without.
[[nodiscard]] QCoro::Task<Result<QString>> createToutiaoDraft(const ToutiaoSiteClient& client, platforms::SiteHeaders headers,
                                                              QString accountExtra, ImageCache cache = {}, int* dropped = nullptr);

// The covers the cover type asks for, each uploaded; an upload whose "code" is not 0 is left
// out. Raises when a cover medium is missing or an upload fails.
[[nodiscard]] QCoro::Task<QStringList> uploadToutiaoCovers(const ToutiaoSiteClient& client, platforms::SiteHeaders headers,
                                                           ImageCache cache = {});

// The covers, then the draft published; true when the site took it. Never raises.
[[nodiscard]] QCoro::Task<bool> publishToutiaoArticle(const ToutiaoSiteClient& client, QString pgcId, platforms::SiteHeaders headers,
                                                      QString accountExtra, ImageCache cache = {}, int* dropped = nullptr);

} // namespace ltt::publishers
