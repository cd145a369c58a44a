/*
 * Turns a publish step for one Baijiahao account into a single HTTP exchange and hands back
 * checked JSON or a token. A request method builds its headers from the stored cookie, encodes or
 * passes on its body, awaits the site client and checks the status, except for the app info. JSON
 * answers then go through readBjhAnswer, which decodes, parses and checks them against a table of
 * field kinds. The tokens have an order: the base token opens the editor page, whose answer
 * carries the edit token. A post without a 200 raises AppException, a token request without one
 * returns code -1, and a JSON answer of the wrong shape raises SiteTransportError. An errno inside
 * a well-formed answer is left to the caller.
 */
#include "publishers/bjh_site.h"

#include "core/logging.h"
#include "models/errors.h"
#include "platforms/answer_record.h"
#include "desktop/browser_fingerprint.h"
#include "platforms/creator_sites.h"
#include "platforms/multipart_form.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <cmath>

namespace ltt::publishers {

using platforms::SiteHeaders;
using platforms::SiteResponse;

namespace {

constexpr const char* kBjhFormType = "application/x-www-form-urlencoded;charset=UTF-8";
// Only the app info request is made as the browser; the others go as a plain HTTP client does,
// whose own user agent the site expects on every request and which follows the caller's headers.
constexpr const char* kBjhClientUserAgent = "Mozilla/5.0";

// Works on its own copy, so the caller's list stays as it was. It appends and does not replace: a
// list that already names a User-Agent would end up with two, which is why fetchBjhAppInfo, with
// its own, stays away from it.
SiteHeaders withClientUserAgent(SiteHeaders headers)
{
    headers.append({QStringLiteral("User-Agent"), QLatin1String(kBjhClientUserAgent)});
    return headers;
}

// The account's capabilities are kept but never read; of the 88 keys only "canAutoCutPic" is text.
constexpr const char* kBjhUserInfoFields =
    "app_id:r? ability:{canAutoCutPic:s?}? accountExcepReason:s? aliveCheck:r? appLevel:r? appLevelDesc:s? auditAt:s? authUser:r? "
    "avatar:s? avatarUnify:s? bluevBusiness:r? canBindUc:b? childProfitSet:{canModify:r? lastModifyTime:s? selfProfit:r? "
    "validDate:s?}? cmsPcShowStatus:s? contentSetting:r? domain:s? extInfo:s? financeInfo:{accountType:s? accountStatus:r?}? "
    "financeRedpoint:r? galleryOriginalStatus:r? goverMedia:r? grayAuthorGrowth:r? hasBindTelephone:r? hasConsultation:r? "
    "hideFlag:s? id:r? identityEdit:r? identityOriginal:r? imStatus:s? import:{canImport:r?}? isAutocover:r? isBlockMcn:r? "
    "isConflict:r? isMedicalAuth:r? isNeedNavigationGuide:r? isNew:r? isNovelAuth:r? isOfficial:r? isProxyUser:r? isQunfa:r? "
    "isSaveMaterial:r? isSplitArticle:r? isToAll:r? isUseIm:r? isYxtcpa:r? level:r? location:s? masterId:s? mediaType:s? name:s? "
    "orgInfo:{graphicSignedStatus:r? inviteCode:s? inviteStatus:r? isOwner:r? isSigned:r? liveSignedStatus:r? orgName:s? "
    "ownerAppid:r? ownerName:s? videoSignedStatus:r?}? orgName:s? originalAuthOriginalWhitelist:r? originalAuthVideoStatus:r? "
    "originalExclusive:r? originalMaterialAudit:r? originalMaterialAuditDeadline:s? originalStatus:r? pcButtonContent:s? "
    "pcJumpPopUrl:s? pcJumpUrl:s? pcQrCode:s? pcShowContent:s? peopleSync:r? perms:l? picWaterLog:r? plantformAuth:r? "
    "platAuthSt:r? popDiagWindow:r? popMpWindow:r? professionCheck:r? protocolStatus:r? qiyehaoChildType:r? qualification:r? "
    "registerBasicinfoStatus:s? registerRealinfoStatus:s? shoubaiCAppid:r? showGains:r? showMsgTab:r? showSpring:r? showVane:r? "
    "sourceType:s? status:s? statusCn:s? subType:s? telephone:l? tpid:s? type:s? ucBindType:r? uname:s? userStatus:s? "
    "userType:s? userid:r? username:s? userstate:r? vType:r? videoOriginalStatus:r? waterLogo:s? wishes:s? wsToken:s? "
    "xpanBind:r? yingxiaotongCpa:r?";

// One table cut into adjacent literals, which the language glues together without a separator. A
// piece that ends between two fields therefore needs its trailing space, or two entries would run
// into one; the piece ending in "baidu_label:{" needs none. BjhPublishAnswer wraps the whole in
// "ret:{" and "}?".
constexpr const char* kBjhArticleFields =
    "id:s? is_auto_generate_auth:r? cate_user_cms:{cate_d1:s? cate_d2:s? cate_d3:s?}? status:s? order_id:s? updated_at:r? "
    "publish_at:r? bjh_trace_id:r? sub_status_id:r? pay_money:r? _action:s? activity_list:s? cover_layout:s? mount_goods:r? "
    "aigc_rebuild:s? creative_method:s? audit_type:s? cover_images:s? rewrite_info:s? abstract_from:r? article_id:s? "
    "created_at:r? tianshou_info:{is_first_publish:b?}? ie:s? format:s? commit_ip:s? feed_cat:r? queue_level:s? "
    "displaytype_exinfo:s? publish_time:r? is_pay:r? push_type:r? method:s? clue:s? is_new_feed_content:r? create_ip:r? "
    "abstract:s? transform_id:s? commit_article:r? from:s? source_reprinted_allow:s? bjhmt:s? bjh_is_v:r? weixin_import_type:r? "
    "file_name:s? news_mount:l? domain:s? is_published:r? subtitle:s? can_reward:r? feed_content:s? baidu_label:{"
    "baidu_xiaoduapp:r? baidu_ug:r? baidu_bdbaike:r? baidu_aiqicha:r? baidu_qiyefuwu:r? baidu_zlax:r? baidu_lvlinlaw:r? "
    "baidu_output:r? baidu_union:r? baidu_hao123:r? baidu_health:r? baidu_acgccb:r? baidu_duomo:r? baidu_baikenew:r?}? "
    "content:s? vertical_cover:s? is_auto_mount_goods:r? commit_ip_dual:s? url:s? call_slot:r? bjh_goodsId:s? mthvideo:r? "
    "creation_from:s? type:s? nid:s? source_name:s? bjh_ext_info:s? commit_at:r? title:s? _cover_images_map:s? "
    "bjhtopic_info:s? auto_generate_id:s? call_from:s? shoubai_c_articleid:s? cover_source:s? bjhtopic_id:s? source_type:s? "
    "issue_status:r? res_slot:s? has_edited_times:r?";

// Ties the name a request passes to readBjhAnswer to the field table its answer must fit.
struct BjhRecord {
    const char* name;
    // An owning string, because two of the tables are joined at run time from a prefix, a shared
    // constant and a suffix.
    std::string fields;
};

// Built on the first call and kept for the life of the program, so later answers reuse the joined
// tables. The names here must match the literals the request methods pass, character for
// character.
const std::vector<BjhRecord>& bjhRecords()
{
    static const std::vector<BjhRecord> records {
        {"BjhAppInfoAnswer", std::string("errmsg:s? errno:r? data:{user:{") + kBjhUserInfoFields + "}?}?"},
        {"BjhKeywordAnswer", "errno:r? errmsg:s? domain:s? data:a?"},
        {"BjhTitleAnswer", "errno:r? errmsg:s? data:a?"},
        {"BjhSyncAnswer", "data:b? errmsg:s? errno:r?"},
        {"BjhChooseAnswer", "errmsg:s? errno:r? ret:a?"},
        {"BjhDumpAnswer", "errno:r? errmsg:s? errorCode:r? errorMsg:s? data:{bos_url:s? mime:s? no_waterlog_bos_url:s? height:r? width:r?}?"},
        {"BjhUploadAnswer", "errmsg:s? errno:r? errorCode:r? errorMsg:s? ret:{app_id:r? bos_url:s? org_url:s? mime:s? name:s? "
                            "no_waterlog_bos_url:s? size:r? type:s?}?"},
        {"BjhCoordAnswer", "errno:r? errmsg:s? errorCode:r? errorMsg:s? data:{x:r? y:r? w:r? h:r? url:s?}?"},
        {"BjhCutAnswer", "errno:r? errmsg:s? errorCode:r? errorMsg:s? data:{src:s? origin_src:s? https_src:s?}?"},
        {"BjhPublishAnswer", std::string("errno:r? errmsg:s? ret:{") + kBjhArticleFields + "}? nid:s?"},
    };
    return records;
}

// Checks the members of a list one by one. With a field table each member must fit it as a record;
// with a null table each member must be text. The first member that does not fit raises, and the
// name only serves the error message.
void checkListMembers(const Json& list, const char* fields, const char* name)
{
    // A missing or null list counts as empty and passes. Whether the field may hold something else
    // is for the key table to decide, not for this check.
    if (!list.is_array())
        return;
    for (const Json& element : list) {
        if (fields)
            platforms::readAnswerRecord(element, fields, name);
        else if (!element.is_string())
            throw platforms::SiteTransportError(QStringLiteral("%1: a member that is no text").arg(QLatin1String(name)));
    }
}

// What the key → kind table cannot say: the list members and the capability values.
void checkBjhExtras(const Json& answer, const QString& record)
{
    // The perms must be plain texts, while a telephone entry is a record of its own, hence the
    // null table for one and a field table for the other.
    if (record == QLatin1String("BjhAppInfoAnswer")) {
        const Json& user = jsonMember(jsonMember(answer, "data"), "user");
        checkListMembers(jsonMember(user, "perms"), nullptr, "BjhUserInfo.perms");
        checkListMembers(jsonMember(user, "telephone"), "ucId:r? ucName:s?", "BjhUserInfo.telephone");
        // The table names only canAutoCutPic, so this loop covers the capabilities it does not
        // list. Iterating a null value runs zero times, so an account without abilities passes.
        for (const auto& [key, value] : jsonMember(user, "ability").items()) {
            // Null, numbers, booleans and text pass; a nested object or list fails. For example
            // {"a": 1, "b": "x"} is accepted and {"a": []} raises, naming the key a.
            if (!value.is_null() && !value.is_number() && !value.is_boolean() && !value.is_string())
                throw platforms::SiteTransportError(QStringLiteral("BjhUserAbility: the field %1 has another kind").arg(toQString(key)));
        }
    }
    if (record == QLatin1String("BjhKeywordAnswer"))
        checkListMembers(jsonMember(answer, "data"), "name:s?", "BjhKeywordAnswer.data");
}

QString bjhOrigin()
{
    return platforms::creatorSiteOrigin(platforms::CreatorSite::baijiahao);
}

// The editor page, sent as the referer of the posts and of the edit token request.
QString editorAddress()
{
    return bjhOrigin() + QStringLiteral("/builder/rc/edit?type=news");
}

// Encodes names and values as a web form does, so free text such as a title or an address with its
// own "&" and "=" stays within its field. Pairs keep the order given.
QByteArray fieldBody(const BjhPairs& fields)
{
    QStringList pairs;
    for (const auto& [name, value] : fields) {
        const auto encode = [](const QString& text) {
            // Spaces are left out of the percent encoding and turned into "+" afterwards. A real
            // plus has become %2B by then, so the two cannot be confused: "a b+c" turns into "a
            // b%2Bc" and then "a+b%2Bc". Replacing first would encode the new plus signs too.
            return QString::fromLatin1(QUrl::toPercentEncoding(text, " ")).replace(QLatin1Char(' '), QLatin1Char('+'));
        };
        pairs.append(encode(name) + QLatin1Char('=') + encode(value));
    }
    return pairs.join(QLatin1Char('&')).toUtf8();
}

} // namespace

// The plain counterpart of fieldBody, for bodies whose values go out exactly as given: x 1 and y 2
// give "x=1&y=2", and an empty value still leaves "x=".
QString bjhJoinPairs(const BjhPairs& pairs)
{
    QStringList items;
    for (const auto& [name, value] : pairs)
        items.append(name + QLatin1Char('=') + value);
    return items.join(QLatin1Char('&'));
}

QString randomJpegFileName()
{
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
    QString name;
    // The upper bound is exclusive, so the index runs from 0 to 61 over the 62 characters.
    // Characters may repeat.
    for (int i = 0; i < 10; ++i)
        name += alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size())));
    return name + QStringLiteral(".jpeg");
}

// Gives 0 for text and booleans as well, not just for a missing field, so a caller cannot tell a
// real 0 from an absent number.
qint64 bjhNumber(const Json& object, std::string_view key)
{
    const Json& value = jsonMember(object, key);
    // Integers are returned without a detour through double, which would round large ids beyond
    // 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    // Cuts towards zero: 12.9 gives 12 and -3.7 gives -3.
    if (value.is_number())
        return qint64(std::trunc(value.get<double>()));
    return 0;
}

QString bjhAnswerText(const SiteResponse& response)
{
    // Accepts any letter case, spaces around the equals sign and an opening quote, and stops at a
    // quote, semicolon or space. From text/html; Charset="utf-8" it captures utf-8.
    const QRegularExpression charsetPattern(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charsetPattern.match(response.header(u"Content-Type"));
    if (!match.hasMatch())
        return QString::fromLatin1(response.body);
    // A charset name Qt does not know leaves the decoder invalid. The body is then read as
    // ISO-8859-1, where each byte is one character and decoding cannot fail.
    QStringDecoder decoder(match.captured(1).toLatin1().constData());
    return decoder.isValid() ? decoder.decode(response.body) : QString::fromLatin1(response.body);
}

// Decodes, parses and then checks, raising at the first step that fails. It looks neither at the
// HTTP status nor at errno: the first is the request method's business, the second its caller's.
Json readBjhAnswer(const SiteResponse& response, const char* name)
{
    std::optional<Json> parsed = parseJson(bjhAnswerText(response));
    if (!parsed || !parsed->is_object())
        throw platforms::SiteTransportError(QStringLiteral("%1: the answer is no JSON object").arg(QLatin1String(name)));
    // A name without an entry in the table would pass with nothing but the object check, so a new
    // kind of answer needs its record added in bjhRecords.
    for (const BjhRecord& record : bjhRecords()) {
        if (qstrcmp(record.name, name) == 0)
            platforms::readAnswerRecord(*parsed, record.fields, name);
    }
    // Runs after the table check, so the fields it walks into have already been held against their
    // declared kinds.
    checkBjhExtras(*parsed, QLatin1String(name));
    // The value sits inside an optional, so without the move the whole JSON tree would be copied.
    return std::move(*parsed);
}

BjhSiteClient::BjhSiteClient(QString cookie) : m_cookie(std::move(cookie))
{
}

// Has no status check, so an error page that is not JSON surfaces as SiteTransportError, while a
// JSON error answer reaches the caller with its errno.
QCoro::Task<Json> BjhSiteClient::fetchBjhAppInfo() const
{
    const SiteHeaders headers {{QStringLiteral("cookie"), m_cookie},
                               {QStringLiteral("referer"), bjhOrigin() + QLatin1Char('/')},
                               {QStringLiteral("host"), platforms::creatorSiteHost(platforms::CreatorSite::baijiahao)},
                               {QStringLiteral("User-Agent"), desktop::browserFingerprint().userAgent}};
    auto getting = platforms::siteClientFor(bjhOrigin()).platformGet(QStringLiteral("/builder/app/appinfo"), headers);
    const SiteResponse response = co_await std::move(getting);
    co_return readBjhAnswer(response, "BjhAppInfoAnswer");
}

// Loads the site's start page and cuts the token out of its script text. Code 0 only means that
// the page came: when the marker is not on it, the token is empty, so a caller has to look at
// both.
QCoro::Task<BjhTokenResult> BjhSiteClient::fetchBjhBaseToken() const
{
    const SiteHeaders headers = withClientUserAgent({{QStringLiteral("cookie"), m_cookie},
                                                     {QStringLiteral("host"), platforms::creatorSiteHost(platforms::CreatorSite::baijiahao)}});
    auto getting = platforms::siteClientFor(bjhOrigin()).platformGet(QStringLiteral("/?source=inner"), headers);
    const SiteResponse response = co_await std::move(getting);
    if (response.status != 200)
        co_return BjhTokenResult {-1, QStringLiteral("Failed to fetch base token"), {}};
    // The match stays on one line but runs greedily to the last quote there, so it may take in
    // later quoted texts. The two searches below narrow it to the first quoted one.
    static const QRegularExpression marker(QStringLiteral("BJH__INIT__AUTH__=\\s*\"[^\\n]*\""));
    const QRegularExpressionMatch match = marker.match(bjhAnswerText(response));
    BjhTokenResult result;
    if (match.hasMatch()) {
        const QString found = match.captured(0);
        // The match holds at least two quotes and the marker itself has none, so both searches
        // succeed. In BJH__INIT__AUTH__="abc" the quotes sit at 18 and 22, and mid(19, 3) gives
        // abc.
        const qsizetype first = found.indexOf(QLatin1Char('"'));
        const qsizetype second = found.indexOf(QLatin1Char('"'), first + 1);
        result.token = found.mid(first + 1, second - first - 1);
    }
    co_return result;
}

// Needs the token from fetchBjhBaseToken, sent as a header. The new token comes back in the
// answer's own token header, so the page body is not read.
QCoro::Task<BjhTokenResult> BjhSiteClient::fetchBjhEditToken(QString baseToken) const
{
    const SiteHeaders headers = withClientUserAgent({{QStringLiteral("cookie"), m_cookie},
                                                     {QStringLiteral("referer"), editorAddress()},
                                                     {QStringLiteral("host"), platforms::creatorSiteHost(platforms::CreatorSite::baijiahao)},
                                                     {QStringLiteral("token"), baseToken}});
    auto getting = platforms::siteClientFor(bjhOrigin()).platformGet(QStringLiteral("/pcui/article/edit?type=news"), headers);
    const SiteResponse response = co_await std::move(getting);
    if (response.status != 200)
        co_return BjhTokenResult {-1, QStringLiteral("Failed to fetch token"), {}};
    // Logs the label alone; the token's value is kept out of the log.
    logDebug(QStringLiteral("publishToken: "));
    co_return BjhTokenResult {0, QStringLiteral("ok"), response.header(u"token")};
}

// The shared path of the form posts that need no extra token. The two const char* parameters are
// kept across the await as bare pointers, so they must outlive the request; the callers here pass
// string literals. The failure text becomes the AppException message, and record picks the field
// table.
QCoro::Task<Json> BjhSiteClient::postForm(QString path, QByteArray body, const char* failure, const char* record, bool placement) const
{
    SiteHeaders headers {{QStringLiteral("cookie"), m_cookie}, {QStringLiteral("referer"), editorAddress()}};
    // Only the placing of a picture by address asks for this header here; the upload sets the same
    // one itself.
    if (placement)
        headers.append({QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest")});
    headers.append({QStringLiteral("Content-Type"), QLatin1String(kBjhFormType)});
    auto posting = platforms::siteClientFor(bjhOrigin()).platformPost(path, std::move(body), withClientUserAgent(headers));
    const SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        throw AppException(QString::fromUtf8(failure));
    // Logged before the answer is checked, so one that then fails its table can still be read in
    // the log. Only placements and crop recommendations are logged, with the text passed through
    // redactSecrets first.
    if (placement || qstrcmp(record, "BjhCoordAnswer") == 0)
        logDebug(QLatin1String(placement ? "getImgFromUrl: " : "getCoordRcmdAsync: ") + redactSecrets(bjhAnswerText(response)));
    co_return readBjhAnswer(response, record);
}

// Not a coroutine itself: it builds the body and hands on postForm's task. The two empty fields
// are still sent, as "content_text=&location=".
QCoro::Task<Json> BjhSiteClient::recommendBjhKeywords(QString title, QString content) const
{
    const BjhPairs fields {{QStringLiteral("title"), title},
                           {QStringLiteral("content"), content},
                           {QStringLiteral("content_text"), QString()},
                           {QStringLiteral("location"), QString()},
                           {QStringLiteral("type"), QStringLiteral("news")},
                           {QStringLiteral("tag_only"), QStringLiteral("1")}};
    return postForm(QStringLiteral("/pcui/Brain/KeywordRcmd"), fieldBody(fields), "Failed to fetch keywords", "BjhKeywordAnswer");
}

// The text is the finished body and is only turned into UTF-8 here, so the caller must have joined
// and encoded the pairs as the request needs them. The two image chooser requests below work the
// same way.
QCoro::Task<Json> BjhSiteClient::recommendBjhTitles(QString pairsText) const
{
    return postForm(QStringLiteral("/pcui/Brain/TitleRcmd"), pairsText.toUtf8(), "Failed to recommend titles", "BjhTitleAnswer");
}

QCoro::Task<Json> BjhSiteClient::syncBjhChosenImages(QString text) const
{
    return postForm(QStringLiteral("/pcui/picture/syncChooseImg"), text.toUtf8(), "Failed to sync choose image", "BjhSyncAnswer");
}

QCoro::Task<Json> BjhSiteClient::chooseBjhImages(QString text) const
{
    return postForm(QStringLiteral("/pcui/Picture/ChooseImg"), text.toUtf8(), "Failed to choose image", "BjhChooseAnswer");
}

// Lets the site take the picture from an address, so no image bytes pass through here. The address
// is encoded, so "?a=1&b=2" inside it does not break into fields of the form. The true at the end
// turns on the placement header and the log line.
QCoro::Task<Json> BjhSiteClient::getImgFromUrl(QString url) const
{
    const BjhPairs fields {{QStringLiteral("usage"), QStringLiteral("content")},
                           {QStringLiteral("is_waterlog"), QStringLiteral("1")},
                           {QStringLiteral("article_type"), QStringLiteral("news")},
                           {QStringLiteral("url"), url}};
    return postForm(QStringLiteral("/pcui/picture/dumpproxy"), fieldBody(fields), "Failed to upload image", "BjhDumpAnswer", true);
}

// Sends the picture's bytes themselves. It does not use postForm, whose fixed content type could
// not carry the multipart boundary.
QCoro::Task<Json> BjhSiteClient::uploadBjhPicture(qint64 appId, QByteArray bytes) const
{
    const BjhPairs fields {{QStringLiteral("app_id"), QString::number(appId)},
                           {QStringLiteral("type"), QStringLiteral("image")},
                           {QStringLiteral("is_waterlog"), QStringLiteral("0")},
                           {QStringLiteral("save_material"), QStringLiteral("1")},
                           {QStringLiteral("no_compress"), QStringLiteral("0")},
                           {QStringLiteral("is_events"), QString()},
                           {QStringLiteral("article_type"), QStringLiteral("news")}};
    platforms::MultipartForm form("----LttBjhBoundary");
    for (const auto& [name, value] : fields)
        form.addField(name.toUtf8(), value.toUtf8());
    // The bytes go out labelled as JPEG under a fresh random name; they are neither inspected nor
    // converted here.
    form.addFile("media", randomJpegFileName(), "image/jpeg", bytes);
    const SiteHeaders headers = withClientUserAgent({{QStringLiteral("cookie"), m_cookie},
                                                     {QStringLiteral("referer"), editorAddress()},
                                                     {QStringLiteral("X-Requested-With"), QStringLiteral("XMLHttpRequest")},
                                                     {QStringLiteral("Content-Type"), form.contentType()}});
    // Content type and body come from the same form object, so the boundary in the header matches
    // the one between the parts.
    auto posting = platforms::siteClientFor(bjhOrigin()).platformPost(QStringLiteral("/pcui/picture/uploadproxy"), form.body(), headers);
    const SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to upload image"));
    co_return readBjhAnswer(response, "BjhUploadAnswer");
}

// Asks the site where to crop. The answer's data holds x, y, w and h, the same four values
// cutBjhPicture takes; they may arrive with fractions, which bjhNumber cuts off.
QCoro::Task<Json> BjhSiteClient::getCoordRcmdAsync(qint64 width, qint64 height, QString url, QString type) const
{
    const BjhPairs pairs {{QStringLiteral("width"), QString::number(width)},
                          {QStringLiteral("height"), QString::number(height)},
                          {QStringLiteral("url"), url},
                          {QStringLiteral("type"), type}};
    return postForm(QStringLiteral("/pcui/Brain/CoordRcmd"), bjhJoinPairs(pairs).toUtf8(), "Failed to get recommended coordinates",
                    "BjhCoordAnswer");
}

// Cuts the given rectangle, with auto sent as false. For 0, 10, 300, 200 the body starts
// "auto=false&x=0&y=10&w=300&h=200", followed by src and type as they are.
QCoro::Task<Json> BjhSiteClient::cutBjhPicture(qint64 x, qint64 y, qint64 w, qint64 h, QString src, QString type) const
{
    const BjhPairs pairs {{QStringLiteral("auto"), QStringLiteral("false")}, {QStringLiteral("x"), QString::number(x)},
                          {QStringLiteral("y"), QString::number(y)},         {QStringLiteral("w"), QString::number(w)},
                          {QStringLiteral("h"), QString::number(h)},         {QStringLiteral("src"), src},
                          {QStringLiteral("type"), type}};
    return postForm(QStringLiteral("/pcui/Picture/CuttingPicproxy"), bjhJoinPairs(pairs).toUtf8(), "Failed to cut the picture",
                    "BjhCutAnswer");
}

// Posts a form that is already complete. It builds its own headers because postForm has no place
// for the token. A 200 only means that the site answered: whether the article was accepted stands
// in errno, which the caller must read.
QCoro::Task<Json> BjhSiteClient::publishBjhArticle(QString token, QString form) const
{
    const SiteHeaders headers = withClientUserAgent({{QStringLiteral("cookie"), m_cookie},
                                                     {QStringLiteral("referer"), editorAddress()},
                                                     {QStringLiteral("Content-Type"), QLatin1String(kBjhFormType)},
                                                     {QStringLiteral("token"), token}});
    // The address names a callback, yet the answer is read as a bare JSON object; one wrapped in a
    // function call would fail to parse.
    auto posting = platforms::siteClientFor(bjhOrigin()).platformPost(QStringLiteral("/pcui/article/publish?callback=bjhpublish"), form.toUtf8(), headers);
    const SiteResponse response = co_await std::move(posting);
    if (response.status != 200)
        throw AppException(QStringLiteral("Failed to publish"));
    co_return readBjhAnswer(response, "BjhPublishAnswer");
}

} // namespace ltt::publishers
