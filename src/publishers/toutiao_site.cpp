#include "publishers/toutiao_site.h"

#include "core/logging.h"
#include "editor/convert/platform_converters.h"
#include "models/errors.h"
#include "platforms/creator_sites.h"
#include "platforms/request_signer.h"
#include "publish/state/platform_text.h"
#include "publishers/zhihu_site.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUrl>

namespace ltt::publishers {

namespace {

DefaultHeaderMap& toutiaoHeaderMap()
{
    static DefaultHeaderMap map([] {
        const QString site = platforms::creatorSiteOrigin(platforms::CreatorSite::toutiaoMedia);
        return pageFetchHeaders(site, site + QStringLiteral("/profile_v4/graphic/publish"), QStringLiteral("application/x-www-form-urlencoded"));
    });
    return map;
}

// A URI component as the site's own pages encode it: letters, digits and -_.!~*'() stay.
// A value's plain text form: texts as they are, maps as JSON, lists element by element.
QString formValueText(const Json& value)
{
    if (value.is_string())
        return toQString(value.get_ref<const std::string&>());
    if (value.is_array()) {
        QStringList items;
        for (const Json& item : value)
            items << formValueText(item);
        return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return jsonText(value);
}

Json optionalNumber(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

QString idStrOf(const QString& accountExtra)
{
    const std::optional<Json> extra = parseJson(accountExtra);
    if (!extra || !extra->is_object())
        throw AppException(QStringLiteral("the account's extra data is no JSON object"));
    return jsonIdText(*extra, "id_str");
}

struct ToutiaoArticle {
    QString path;
    Json form;
};

QCoro::Task<ToutiaoArticle> toutiaoArticle(const ToutiaoSiteClient& client, const platforms::SiteHeaders& headers,
                                           const QString& accountExtra, ImageCache cache, int* dropped)
{
    const QString idStr = idStrOf(accountExtra);
    const QString path = toutiaoPublishPath();
    auto converting = toutiaoDocumentToHtml(client.view().content, headers, std::move(cache));
    const convert::ConvertedBlock html = co_await std::move(converting);
    if (dropped)
        *dropped = int(html.droppedImages.size());
    co_return ToutiaoArticle {path, buildToutiaoArticleForm(client.draft(), html.text, idStr, QDateTime::currentMSecsSinceEpoch())};
}

convert::PlatformImageUploads toutiaoImageUploads(const platforms::SiteHeaders& order, ImageCache cache)
{
    convert::PlatformImageUploads uploads;
    uploads.platformUploadFile = [order](QString pathAndQuery, convert::SiteHeaders headers,
                                         QString localFile) -> QCoro::Task<convert::SiteAnswer> {
        const auto site = platforms::siteClientFor(platforms::creatorSiteOrigin(platforms::CreatorSite::toutiaoMedia));
        auto uploading = site.platformMultipartUpload(std::move(pathAndQuery), orderedSiteHeaders(headers, order), std::move(localFile));
        const platforms::SiteResponse response = co_await std::move(uploading);
        co_return convert::SiteAnswer {response.status, response.header(u"Content-Type").toLatin1(), response.body};
    };
    uploads.cacheRemoteImage = std::move(cache);
    return uploads;
}

} // namespace

ToutiaoSiteClient::ToutiaoSiteClient(QString baseUrl, workspace::ViewEntity view, publish::ViewToutiaoEntity draft)
    : PlatformSiteClient(std::move(baseUrl)), m_view(std::move(view)), m_draft(std::move(draft))
{
}

ToutiaoSiteClient toutiaoClientFor(const workspace::ViewEntity& view, const publish::ViewToutiaoEntity& draft)
{
    return ToutiaoSiteClient(platforms::creatorSiteOrigin(platforms::CreatorSite::toutiaoMedia), view, draft);
}

platforms::SiteHeaders toutiaoDefaultHeaders()
{
    return toutiaoHeaderMap().copy();
}

platforms::SiteHeaders toutiaoHeadersFor(const platforms::PlatformEntity& account)
{
    return toutiaoHeaderMap().copyFor(account);
}

Json buildToutiaoArticleForm(const publish::ViewToutiaoEntity& draft, const QString& content, const QString& idStr, qint64 nowMs)
{
    const qint64 mediaCount = draft.viewToutiaoMedia ? qint64(draft.viewToutiaoMedia->size()) : 0;
    // A post that names no timer status is published at once: a timed one without its time
    // would be refused or land at a time nobody chose.
    const bool timed = draft.timerStatus.value_or(0) != 0;
    Json form {{"source", 0},
               {"title", toStd(draft.name)},
               {"content", toStd(content)},
               {"title_id", toStd(QString::number(nowMs) + QLatin1Char('_') + idStr)},
               {"search_creation_info", {{"searchTopOne", 0}, {"abstract", ""}, {"clue_id", ""}}},
               {"disable_praise", 0},
               {"star_order_id", ""},
               {"star_order_name", ""},
               {"educluecard", ""},
               {"customer_nick_name", ""},
               {"is_fans_article", 0},
               {"is_refute_rumor", 0},
               {"mp_editor_stat", Json::object()},
               {"activity_tag", optionalNumber(draft.activityTag)},
               {"tree_plan_article", 0},
               {"trends_writing_tag", 0},
               {"praise", 0},
               {"save", 0},
               {"draft_form_data", {{"coverType", mediaCount == 0 ? 1 : mediaCount == 1 ? 2 : 3}}},
               {"pgc_feed_covers", Json::array()},
               {"article_ad_type", draft.articleAdType.value_or(0) == 2 ? 2 : 3},
               {"extra",
                {{"content_word_cnt", 0},
                 {"is_multi_title", 0},
                 {"sub_titles", Json::array()},
                 {"tuwen_wtt_transfer_switch", toStd(formValueText(optionalNumber(draft.syncWeiToutiao)))},
                 {"gd_ext",
                  {{"entrance", ""}, {"from_page", "publisher_mp"}, {"enter_from", "PC"}, {"device_platform", "mp"}, {"is_message", 0}}}}},
               {"timer_status", timed ? 1 : 0},
               {"timer_time", timed ? Json(toStd(draft.timerTime.value_or(QString()))) : Json("")},
               {"govern_forward", 0},
               {"origin_debut_check_pgc_normal", 1}};
    if (draft.creationDeclare.value_or(QString()) == QLatin1String("quote_instation")) {
        form["origin_debut_check_pgc_normal"] = 1;
        form["claim_origin"] = 1;
        form["pgc_debut"] = 1;
        form["exclusive"] = 1;
        form["claimExclusive"] = 0;
    } else {
        form["claim_origin"] = optionalNumber(draft.claimOrigin);
        form["claim_exclusive"] = optionalNumber(draft.claimExclusive);
        if (draft.claimOrigin == 1 || draft.claimExclusive == 1)
            form["exclusive"] = 1;
    }
    if (draft.pcgID != 0)
        form["pgc_id"] = toStd(QString::number(draft.pcgID));
    if (draft.location)
        form["manual_selected_city"] = toStd(*draft.location);
    return form;
}

QString formEncode(const Json& form)
{
    QStringList entries;
    for (const auto& [key, value] : form.items())
        entries << toQString(key) + QLatin1Char('=') + platforms::encodeUriComponent(formValueText(value));
    return entries.join(QLatin1Char('&'));
}

QString toutiaoPublishPath()
{
    const QString alphabet = QString::fromLatin1(kToutiaoMsTokenAlphabet);
    QString token;
    token.reserve(kToutiaoMsTokenLength);
    for (int i = 0; i < kToutiaoMsTokenLength; ++i)
        token += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return QLatin1String(kToutiaoArticlePath) + QStringLiteral("?source=mp&type=article&aid=1231&msToken=") + platforms::encodeUriComponent(token);
}

QString toutiaoCoverRecord(const Json& data)
{
    const Json record {{"id", ""},
                       {"url", jsonMember(data, "image_url")},
                       {"uri", jsonMember(data, "image_uri")},
                       {"ic_uri", ""},
                       {"width", jsonMember(data, "image_width")},
                       {"height", jsonMember(data, "image_height")},
                       {"extra", {{"from_content_uri", ""}, {"from_content", "0"}}}};
    return jsonText(record);
}

QCoro::Task<QString> signToutiaoRequest(QString address, QString body, QString userAgent)
{
    QList<Json> arguments {Json(toStd(address)), Json(toStd(body)), Json(toStd(userAgent))};
    auto signing = platforms::requestSigner().sign(platforms::SigningScript::toutiao, std::move(arguments));
    const Json result = co_await std::move(signing);
    const QString signature = result.is_string() ? toQString(result.get_ref<const std::string&>()) : QString();
    // The address's query holds the request token, so only its path is written.
    logDebug(QStringLiteral("头条签名：参数：【") + redactUrl(address) + QStringLiteral("】, 【")
             + redactSecrets(QUrl::fromPercentEncoding(body.toUtf8())) + QStringLiteral("】 签名结果: 【") + signature + QStringLiteral("】"));
    co_return signature;
}

QCoro::Task<convert::ConvertedBlock> toutiaoDocumentToHtml(std::optional<QString> content, platforms::SiteHeaders headers, ImageCache cache)
{
    const convert::ToutiaoHtmlConverter converter(toutiaoImageUploads(headers, std::move(cache)));
    auto converting = publish::convertDocumentToPlatformContent(std::move(content), converter, convertHeaders(headers));
    auto converted = co_await std::move(converting);
    co_return converted;
}

QCoro::Task<Result<QString>> postToutiaoArticle(const ToutiaoSiteClient& client, QString path, QString body, platforms::SiteHeaders headers)
{
    try {
        const QString address = client.baseUrl() + path;
        QString signature;
        try {
            auto signing = signToutiaoRequest(address, body, platforms::headerValue(headers, u"User-Agent"));
            signature = co_await std::move(signing);
        } catch (const platforms::SignerUnavailable& error) {
            // Sent unsigned, the site refuses it and its refusal is what the user sees.
            logDebug(QStringLiteral("头条签名不可用：") + QString::fromUtf8(error.what()));
        }
        auto posting = client.platformPost(path + QStringLiteral("&a_bogus=") + platforms::encodeUriComponent(signature), body.toUtf8(), std::move(headers));
        const platforms::SiteResponse response = co_await std::move(posting);
        const std::optional<Json> parsed = parseJson(response.utf8Text());
        if (!parsed || !parsed->is_object())
            throw AppException(QStringLiteral("the answer is no JSON object (HTTP %1)").arg(response.status));
        const Json& answer = *parsed;
        const Json& data = jsonMember(answer, "data");
        if (answer.contains("data") && !data.is_null()) {
            const Json& errNo = jsonMember(answer, "err_no");
            if (!errNo.is_number())
                throw AppException(QStringLiteral("the answer has no err_no"));
            if (errNo.get<double>() <= 0) {
                const QString pgcId = jsonIdText(data, "pgc_id");
                if (!pgcId.isEmpty())
                    co_return pgcId;
                co_return ApiError(ErrorCode::Internal, QString::fromUtf8(kToutiaoDraftError) + QStringLiteral(": ") + jsonText(answer));
            }
        }
        const Json& message = jsonMember(answer, "message");
        if (!message.is_string())
            throw AppException(QStringLiteral("the answer has no message"));
        co_return ApiError(ErrorCode::Internal, toQString(message.get_ref<const std::string&>()));
    } catch (const std::exception& error) {
        logDebug(QString::fromUtf8(kToutiaoDraftError) + QStringLiteral(": ") + redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return ApiError(ErrorCode::Internal, QString::fromUtf8(kToutiaoDraftError));
}

QCoro::Task<Result<QString>> createToutiaoDraft(const ToutiaoSiteClient& client, platforms::SiteHeaders headers, QString accountExtra,
                                                ImageCache cache, int* dropped)
{
    try {
        auto building = toutiaoArticle(client, headers, accountExtra, std::move(cache), dropped);
        const ToutiaoArticle article = co_await std::move(building);
        logDebug(QStringLiteral("头条发布 body 组装：") + jsonText(article.form));
        auto posting = postToutiaoArticle(client, article.path, formEncode(article.form), std::move(headers));
        auto draft = co_await std::move(posting);
        co_return draft;
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("创建头条草稿失败: ") + redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return ApiError(ErrorCode::Internal, QString::fromUtf8(kToutiaoDraftFailed));
}

QCoro::Task<QStringList> uploadToutiaoCovers(const ToutiaoSiteClient& client, platforms::SiteHeaders headers, ImageCache cache)
{
    if (!cache)
        cache = convert::cacheWithCloudStorage;
    const publish::ViewToutiaoEntity& draft = client.draft();
    QStringList covers;
    for (qint64 i = 0; i < draft.coverType; ++i) {
        if (!draft.viewToutiaoMedia || qint64(draft.viewToutiaoMedia->size()) <= i)
            throw AppException(QStringLiteral("cover %1 has no medium").arg(i + 1));
        auto caching = cache(draft.viewToutiaoMedia->at(std::size_t(i)).mediaURL);
        const Result<QString> local = co_await std::move(caching);
        if (!local.ok())
            throw AppException(QStringLiteral("cover %1 could not be fetched: %2").arg(i + 1).arg(local.error().message));
        auto uploading = client.platformMultipartUpload(QString::fromLatin1(kToutiaoCoverUploadPath), headers, local.value());
        const platforms::SiteResponse response = co_await std::move(uploading);
        const std::optional<Json> answer = parseJson(response.utf8Text());
        if (!answer || !answer->is_object())
            throw AppException(QStringLiteral("the answer to cover %1 is no JSON object").arg(i + 1));
        const Json& code = jsonMember(*answer, "code");
        if (code.is_number() && code.get<double>() == 0)
            covers << toutiaoCoverRecord(jsonMember(*answer, "data"));
    }
    co_return covers;
}

QCoro::Task<bool> publishToutiaoArticle(const ToutiaoSiteClient& client, QString pgcId, platforms::SiteHeaders headers,
                                        QString accountExtra, ImageCache cache, int* dropped)
{
    try {
        auto uploading = uploadToutiaoCovers(client, headers, cache);
        const QStringList covers = co_await std::move(uploading);
        auto building = toutiaoArticle(client, headers, accountExtra, std::move(cache), dropped);
        ToutiaoArticle article = co_await std::move(building);
        Json records = Json::array();
        for (const QString& cover : covers)
            records.push_back(toStd(cover));
        article.form["pgc_id"] = toStd(pgcId);
        article.form["pgc_feed_covers"] = std::move(records);
        article.form["save"] = 1;
        auto posting = postToutiaoArticle(client, article.path, formEncode(article.form), std::move(headers));
        const Result<QString> published = co_await std::move(posting);
        if (published.ok())
            co_return true;
        logDebug(QStringLiteral("上传封面失败"));
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("上传封面失败: ") + redactSecrets(QString::fromUtf8(error.what())));
    }
    co_return false;
}

} // namespace ltt::publishers
