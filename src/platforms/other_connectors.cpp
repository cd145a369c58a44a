/*
 * Asks creator sites whose login a set of browser cookies holds, and turns the answer into an
 * AuthorizedPlatformUser. fetchOtherPlatformUser picks the fetch function by platform key and
 * moves the connector and cookies into it. Each fetch builds its site's headers, sends one request
 * through ask or getAnswer, checks the answer's shape and takes a name, a picture and an id from
 * it. An answer recognised as logged out is logged and gives nullopt, while failed requests mostly
 * throw; where the line runs differs from site to site.
 */
#include "platforms/connector_fetch.h"

#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "platforms/answer_record.h"
#include "platforms/creator_sites.h"

#include <QDateTime>
#include <QRegularExpression>

namespace ltt::platforms {

namespace {

// The answer records of the nine sites (answer_record.h gives the notation).
constexpr std::string_view kAcfunRecord =
    "result:i info:{userId:i gender:i banana:i followedNum:i contentCount:s headUrl:s userName:s shareUrl:s} "
    "errMsg:{message:s? name:s?}? isError:b?";
// Only uname, face and mid are used by fetchBilibili; the other fields are listed for the shape
// check.
constexpr std::string_view kBilibiliRecord =
    "code:i message:s data:{isLogin:b email_verified:i face:s "
    "level_info:{current_level:i current_min:i current_exp:i next_exp:i} mid:i mobile_verified:i money:r moral:i "
    "official:{role:i title:s desc:s type:i} officialVerify:{type:i desc:s} scores:i uname:s "
    "wallet:{mid:i bcoin_balance:i coupon_balance:i coupon_due_time:i} has_shop:b shop_url:s allowance_count:i "
    "answer_status:i is_senior_member:i}";
// fetchMiaopai takes loginName, cover and id from data.
constexpr std::string_view kMiaopaiRecord =
    "code:i msg:s data:{id:i birthday:s email:s phone:s nick:s area:s gender:i createTime:i createTimeNice:s iconSafe:s "
    "icon:s lastModifyTime:s desc:s loginName:s otherLoginMode:i coverSafe:s cover:s profileUrl:s}";
// fetchPinduoduo takes name, image and anchorUid from result; success and errorCode are judged
// apart from the record.
constexpr std::string_view kPinduoduoRecord =
    "success:b? errorCode:i? error_msg:s? result:{roomId:s name:s image:s fansNumTip:s fansNumDataTip:s "
    "fansNumSuffixTip:s showNum:i userCertificationStatus:i platformJudgeResult:i goodsLimit:i hideGoodsMaxCount:i "
    "showGoodsMaxCount:i anchorUid:i hideSellInfo:b cashRemain:i sourceType:i supportRelay:b pidType:i "
    "webObsOfflineInfo:{in_whitelist:b is_living:b} grayControlMap:{canUseThirdObs:b}}";
// Only tname, icon and userId reach the account; the rest serves the shape check.
constexpr std::string_view kNeteaseRecord =
    "code:i? msg:s? data:{aiOnline:b aiImgOnline:b unreadCnt:i auditState:i accountType:i onlineState:i wemediaId:s "
    "ename:s tname:s cname:s icon:s tdesc:s nftIcon:s loginUser:s userId:s realUserId:s local:i thresh:i "
    "articleCount:i fetchFlag:b liveRoomFlag:b pushFlag:b repostFlag:b original:i originalVideo:i "
    "applyOriginalFlag:i? applyOriginalVideoFlag:i? refuseOriginalReason:s? refuseOriginalVideoReason:s? star:i "
    "authorityFlag:b newProminent:i transFlag:i tid:s ownerType:i accountQuality:i videoQuality:i shortInfoFlag:b "
    "essayActivityFlag:b verifyState:i paidContentType:i paidContentAuth:s paidContentSign:b paidVideoType:i "
    "paidCopyrightFlag:i paidShortPlayType:i canApplyIdentity:b creditLevel:i videoSync:i hotEventFlag:b poiFlag:b "
    "piyaoFlag:b customizeTabFlag:b mcnUnreadCnt:i videoContract:i todayPubCount:i maxDailyPublishCount:i "
    "videoTodayPubCount:i videoMaxDailyPublishCount:i keepSilent:b silentTTL:i playListAuthorityFlag:b "
    "openCourseOffLine:i certificationFlag:b idcardFlag:b faceDetectFlag:b availableFaceDetectCount:i "
    "achieveRewardFlag:b receivedAchieveIntegral:i unReceivedAchieveIntegral:i middleQualityType:i "
    "publishReaderFlag:b remake:i publishInspireFlag:b schoolInspireFlag:b videoAccountClassify:i "
    "dynamicUmcnMainFlag:b activityBillFlag:b incomeCategoryFlag:b selfRecommendFlag:b userInviteRegisterVideo:b "
    "selfRecommendCount:i videoTag:i pkVoteFlag:b videoVoteFlag:b articleAssistantFlag:b videoBackendFlag:b "
    "xianzhiFlag:b eleContractFlag:b newDailyTaskStartTime:s indexLastStateDate:s newsLicenseExpireDate:s "
    "verifyFlag:b quickDynamicFlag:b ts:i shareIncome:b admin:b shareIncomeOpen:b comment:b}";
// The user object as a whole carries the "?" mark, which is why fetchWeibo still tests it for null
// after this record has been checked.
constexpr std::string_view kWeiboRecord =
    "code:i? msg:s? user:{id:i idstr:s pc_new:i screen_name:s profile_image_url:s profile_url:s verified:b "
    "verified_type:i avatar_large:s avatar_hd:s follow_me:b following:b v_plus:i planet_video:b verified_reason:s? "
    "description:s location:s followers_count:i followers_count_str:s friends_count:i statuses_count:i svip:i vvip:i "
    "cover_image_phone:s watermark:{markpos:i nick:a?}}?";
// Describes the bare media object of the page. The code and message around it are added by
// readYidianPage.
constexpr std::string_view kYidianRecord = "copyright:i media_name:s id:i media_pic:s uid:s media_summary:s";

// Shared by getAnswer and fetchWeibo; the latter appends the response's reason phrase.
const QString kFailedToLoad = QStringLiteral("Failed to load user info");

// Inserts the browser fingerprint's user agent at position `at` and shifts the later headers back:
// cookie and Referer with `at` 1 become cookie, User-Agent, Referer. `at` must lie between 0 and
// the list's length. The list is taken by value, so the caller's own stays unchanged.
SiteHeaders withUserAgent(SiteHeaders headers, qsizetype at, const QString& name = QStringLiteral("User-Agent"))
{
    headers.insert(at, {name, desktop::browserFingerprint().userAgent});
    return headers;
}

// Only 200 passes; another 2xx status is raised too. The error carries the status and the body's
// text.
void requireOk(const SiteResponse& response, const QString& message)
{
    if (response.status != 200)
        throw SiteHttpError(message, response.status, response.text());
}

// Sends one request and returns the response whatever its status; judging it is left to the
// caller. The arguments are taken by value and the client is a local, so both live in this
// coroutine's frame until the response is there.
QCoro::Task<SiteResponse> ask(CreatorSite site, QString method, QString path, SiteHeaders headers)
{
    const PlatformSiteClient client(creatorSiteOrigin(site));
    auto sending = client.send(std::move(method), std::move(path), {}, std::move(headers));
    auto response = co_await std::move(sending);
    co_return response;
}

// The GET of a site request: a status other than 200 raised as "Failed to load user info", the
// body as JSON in its declared charset (or UTF-8).
QCoro::Task<Json> getAnswer(CreatorSite site, QString path, SiteHeaders headers, QString what, bool utf8 = false)
{
    auto asking = ask(site, QStringLiteral("GET"), std::move(path), std::move(headers));
    const SiteResponse response = co_await std::move(asking);
    // Judged before the parse, so an error page in HTML is raised as an HTTP failure and not as
    // bad JSON.
    requireOk(response, kFailedToLoad);
    // With utf8 set, the declared charset is ignored; fetchSohu is the one that asks for it.
    co_return detail::parseAnswer(utf8 ? response.utf8Text() : response.text(), what);
}

// Goes through ask and not getAnswer, because a 401 means logged out here and has to give nullopt,
// where getAnswer would throw.
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchAcfun(Connector connector, QList<BrowserCookie> cookies)
{
    // Referer, Origin and authority are all derived from the configured origin, so they stay in
    // step with the address the request goes to.
    const QString member = creatorSiteOrigin(CreatorSite::acfunMember);
    const SiteHeaders headers {{QStringLiteral("cookie"), cookieHeaderValue(cookies)},
                               {QStringLiteral("referer"), member + QStringLiteral("/video-history")},
                               {QStringLiteral("Origin"), member},
                               {QStringLiteral("authority"), creatorSiteHost(CreatorSite::acfunMember)},
                               {QStringLiteral("content-type"), QStringLiteral("application/x-www-form-urlencoded")}};
    auto asking = ask(CreatorSite::acfunMember, QStringLiteral("POST"),
                      QStringLiteral("/common/api/getPersonalInfo"), headers);
    const SiteResponse response = co_await std::move(asking);
    // The one status judged here; with any other, the body decides.
    if (response.status == 401) {
        logConnectorFailure(QStringLiteral("用户未登录"));
        co_return std::nullopt;
    }
    const Json answer = detail::parseAnswer(response.text(), QStringLiteral("acfun"));
    // Read in two steps. A refusal need not carry info, so testing the full record first would
    // turn a logged-out account into a shape error.
    readAnswerRecord(answer, "result:i", "AcFun personal info");
    if (requiredInteger(answer, "result") != 0) {
        const Json& errMsg = requiredObject(answer, "errMsg");
        readAnswerRecord(errMsg, "message:s? name:s?", "AcFun errMsg");
        logConnectorFailure(jsonString(errMsg, "message"));
        co_return std::nullopt;
    }
    // Past this check info is known to be there, which the const indexing below relies on.
    readAnswerRecord(answer, kAcfunRecord, "AcFun personal info");
    const Json& info = answer["info"];
    // The numeric userId is handed over as decimal text, since accounts hold their id as text.
    co_return detail::authorizedUser(connector, cookies, requiredText(info, "userName"), requiredText(info, "headUrl"),
                                     QString::number(requiredInteger(info, "userId")));
}

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchBilibili(Connector connector, QList<BrowserCookie> cookies)
{
    // Position 1 gives the order cookie, User-Agent, Referer.
    const SiteHeaders headers = withUserAgent({{QStringLiteral("cookie"), cookieHeaderValue(cookies)},
                                               {QStringLiteral("Referer"), creatorSiteOrigin(CreatorSite::bilibiliMember) + QLatin1Char('/')}},
                                              1);
    auto answering = getAnswer(CreatorSite::bilibiliApi, QStringLiteral("/x/web-interface/nav"), headers, QStringLiteral("bilibili"));
    const Json answer = co_await std::move(answering);
    // The code first: a logged-out answer carries only a sliver of the logged-in record.
    readAnswerRecord(answer, "code:i message:s?", "Bilibili navigation info");
    // Every code but 0 counts as logged out. The log line is cut down to the code and the message,
    // not the whole answer.
    if (answer["code"] != 0) {
        logConnectorFailure(jsonText(Json {{"code", answer["code"]}, {"message", jsonMember(answer, "message")}}));
        co_return std::nullopt;
    }
    // The second, full check makes data and its fields certain before they are read.
    readAnswerRecord(answer, kBilibiliRecord, "Bilibili navigation info");
    const Json& data = answer["data"];
    co_return detail::authorizedUser(connector, cookies, requiredText(data, "uname"), requiredText(data, "face"),
                                     QString::number(requiredInteger(data, "mid")));
}

// Has no logged-out result: it either returns a user or throws, since a refusal by the site is
// raised as SiteRefusal.
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchMiaopai(Connector connector, QList<BrowserCookie> cookies)
{
    const QString site = creatorSiteOrigin(CreatorSite::miaopaiCreator);
    const SiteHeaders headers {{QStringLiteral("cookie"), cookieHeaderValue(cookies)},
                               {QStringLiteral("referer"), site + QStringLiteral("/statisinfo/video")},
                               {QStringLiteral("authority"), creatorSiteHost(CreatorSite::miaopaiCreator)},
                               {QStringLiteral("x-requested-with"), QStringLiteral("XMLHttpRequest")}};
    auto answering = getAnswer(CreatorSite::miaopaiCreator, QStringLiteral("/profile/getInfo"), headers, QStringLiteral("miaopai"));
    const Json answer = co_await std::move(answering);
    const Json& code = jsonMember(answer, "code");
    // Compared as raw JSON because no record has been checked yet. A code that is missing or is
    // text differs from 200 as well and is reported as -1, while a refusal such as 401 keeps its
    // number.
    if (code != 200)
        throw SiteRefusal(QStringLiteral("Request failed with status: ") + valueTextForm(jsonMember(answer, "msg")),
                          code.is_number_integer() ? code.get<qint64>() : -1, answer);
    readAnswerRecord(answer, kMiaopaiRecord, "Miaopai profile");
    const Json& data = answer["data"];
    co_return detail::authorizedUser(connector, cookies, requiredText(data, "loginName"), requiredText(data, "cover"),
                                     QString::number(requiredInteger(data, "id")));
}

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchPinduoduo(Connector connector, QList<BrowserCookie> cookies)
{
    const QString site = creatorSiteOrigin(CreatorSite::pinduoduoLive);
    // Position 3 equals the list's length, so the user agent goes last.
    const SiteHeaders headers = withUserAgent({{QStringLiteral("cookie"), cookieHeaderValue(cookies)},
                                               {QStringLiteral("referer"), site + QStringLiteral("/n-creator/video/video-all-data")},
                                               {QStringLiteral("authority"), creatorSiteHost(CreatorSite::pinduoduoLive)}},
                                              3);
    auto answering = getAnswer(CreatorSite::pinduoduoLive, QStringLiteral("/sprite/obs/anchor/info"), headers,
                               QStringLiteral("pinduoduo"));
    const Json answer = co_await std::move(answering);
    // A first check of the envelope only, so that a refusal without a result still reaches the
    // errorCode test and keeps the site's own message.
    readAnswerRecord(answer, "success:b? errorCode:i? error_msg:s?", "Pinduoduo anchor info");
    const qint64 errorCode = jsonInt(answer, "errorCode", 0);
    // Any errorCode but 1000000 throws. An absent one reads as 0 and therefore throws as well.
    if (errorCode != 1000000)
        throw SiteRefusal(jsonString(answer, "error_msg"), errorCode, answer);
    readAnswerRecord(answer, kPinduoduoRecord, "Pinduoduo anchor info");
    // An absent success counts as true; only an explicit false gives the logged-out result.
    if (!jsonBool(answer, "success", true)) {
        logConnectorFailure(jsonString(answer, "error_msg"));
        co_return std::nullopt;
    }
    const Json& result = answer["result"];
    co_return detail::authorizedUser(connector, cookies, requiredText(result, "name"), requiredText(result, "image"),
                                     QString::number(requiredInteger(result, "anchorUid")));
}

// Checks the shape by hand instead of with a record string. It walks data, data, first
// organisation, accountInfos, first account, and tests each level before going down, so an error
// names the level that was missing. Further organisations and accounts are ignored.
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchSohu(Connector connector, QList<BrowserCookie> cookies)
{
    const QString site = creatorSiteOrigin(CreatorSite::sohuMedia);
    // The user agent comes last here as well, under a lower-case header name.
    const SiteHeaders headers = withUserAgent({{QStringLiteral("cookie"), cookieHeaderValue(cookies)},
                                               {QStringLiteral("referer"), site + QStringLiteral("/mpfe/v4/contentManagement/first/page")},
                                               {QStringLiteral("host"), creatorSiteHost(CreatorSite::sohuMedia)}},
                                              3, QStringLiteral("user-agent"));
    // The current time in milliseconds makes the path differ from call to call, so an answer
    // cached under an earlier one is not reused.
    const QString path = QStringLiteral("/mpbp/bp/account/listV2?_=") + QString::number(QDateTime::currentMSecsSinceEpoch());
    auto answering = getAnswer(CreatorSite::sohuMedia, path, headers, QStringLiteral("sohu"), true);
    const Json answer = co_await std::move(answering);
    if (!answer.is_object())
        throw SiteTransportError(QStringLiteral("sohu: the account list is not an object"));
    const Json& success = jsonMember(answer, "success");
    // Only a JSON true passes; the text "true" or the number 1 is treated as logged out.
    if (!(success.is_boolean() && success.get<bool>())) {
        logConnectorFailure(valueTextForm(jsonMember(answer, "msg")));
        co_return std::nullopt;
    }
    // The list sits two levels deep, in the data member of data. The reference points into answer,
    // which has to stay alive until the account has been read.
    const Json& organisations = jsonMember(jsonMember(answer, "data"), "data");
    if (!organisations.is_array() || organisations.empty())
        throw SiteTransportError(QStringLiteral("sohu: the account list holds no organisation"));
    const Json& accounts = jsonMember(organisations.front(), "accountInfos");
    if (!accounts.is_array() || accounts.empty())
        throw SiteTransportError(QStringLiteral("sohu: the organisation holds no account"));
    const Json& account = accounts.front();
    // Tests presence only, not the kind: the values go through valueTextForm below, so an id may
    // come as a number or as text.
    for (const char* key : {"id", "nickName", "avatar"}) {
        if (jsonMember(account, key).is_null())
            throw SiteTransportError(QStringLiteral("sohu: the account has no %1").arg(QLatin1String(key)));
    }
    // Only "https:" is put in front, which makes a full address of an avatar that begins with
    // "//".
    co_return detail::authorizedUser(connector, cookies, valueTextForm(account["nickName"]),
                                     QStringLiteral("https:") + valueTextForm(account["avatar"]), valueTextForm(account["id"]));
}

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchNetease(Connector connector, QList<BrowserCookie> cookies)
{
    const QString site = creatorSiteOrigin(CreatorSite::neteaseMedia);
    // Position 1 puts the user agent straight after the cookie, ahead of referer, Origin and Host.
    const SiteHeaders headers = withUserAgent({{QStringLiteral("cookie"), cookieHeaderValue(cookies)},
                                               {QStringLiteral("referer"), site + QStringLiteral("/subscribe_v3/index.html")},
                                               {QStringLiteral("Origin"), site},
                                               {QStringLiteral("Host"), creatorSiteHost(CreatorSite::neteaseMedia)}},
                                              1);
    // Milliseconds scaled to the length of microseconds, so the last three digits are zeros:
    // 1700000000123 becomes 1700000000123000.
    const QString micros = QString::number(QDateTime::currentMSecsSinceEpoch() * 1000);
    auto answering = getAnswer(CreatorSite::neteaseMedia, QStringLiteral("/wemedia/navinfo.do?_=") + micros, headers,
                               QStringLiteral("netease"));
    const Json answer = co_await std::move(answering);
    // The code first: a logged-out answer comes without the navigation data.
    readAnswerRecord(answer, "code:i? msg:s?", "NetEase navigation info");
    // Success is 1 on this site, not 0. A missing code reads as 0 and so counts as logged out.
    if (jsonInt(answer, "code", 0) != 1) {
        logConnectorFailure(jsonString(answer, "msg"));
        co_return std::nullopt;
    }
    readAnswerRecord(answer, kNeteaseRecord, "NetEase navigation info");
    const Json& data = answer["data"];
    // userId is already text in this record, so it needs no conversion from a number.
    co_return detail::authorizedUser(connector, cookies, requiredText(data, "tname"), requiredText(data, "icon"), requiredText(data, "userId"));
}

// The page configuration, or none when the page holds no readable one.
std::optional<Json> weiboPageConfig(const QString& page)
{
    // The lazy body stops at the first pair of closing braces, with at most white space between
    // them, that a semicolon follows. The object must therefore end in a nested one:
    // {"user":{"id":1}}; is captured whole, while {"a":1}; does not match by itself. [\s\S] lets
    // the match cross line breaks, which a dot would not do.
    static const QRegularExpression config(QStringLiteral(R"(window\.\$CONFIG\s*=\s*({[\s\S]*?}\s*});)"));
    const QRegularExpressionMatch match = config.match(page);
    if (!match.hasMatch())
        return std::nullopt;
    // A configuration that is no object or does not fit the record is logged and reported as none.
    // The throw inside the block shares the record check's way out; exceptions of other types pass
    // through to the caller.
    try {
        const std::optional<Json> parsed = parseJson(match.captured(1));
        if (!parsed || !parsed->is_object())
            throw SiteTransportError(QStringLiteral("the page configuration is not a JSON object"));
        readAnswerRecord(*parsed, kWeiboRecord, "Weibo page configuration");
        return parsed;
    } catch (const SiteTransportError& error) {
        logError(error.message());
        return std::nullopt;
    }
}

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchWeibo(Connector connector, QList<BrowserCookie> cookies)
{
    const QString cookie = cookieHeaderValue(cookies);
    static const QRegularExpression xsrf(QStringLiteral(R"(XSRF-TOKEN=([^;\s]+))"));
    // Only the token's presence matters, its value is not used. Without it the account is taken as
    // logged out and no request is sent; an empty "XSRF-TOKEN=;" does not match either, because
    // the pattern wants at least one character.
    if (!xsrf.match(cookie).hasMatch()) {
        logConnectorFailure(QStringLiteral("null"));
        co_return std::nullopt;
    }
    const QString site = creatorSiteOrigin(CreatorSite::weiboMain);
    // Position 1 puts the user agent between referer and cookie.
    const SiteHeaders headers = withUserAgent({{QStringLiteral("referer"), site + QLatin1Char('/')}, {QStringLiteral("cookie"), cookie}}, 1);
    // A failed request is raised, not read as a page without a user: a network failure must
    // not mark the account invalid.
    auto asking = ask(CreatorSite::weiboMain, QStringLiteral("GET"), QStringLiteral("/"), headers);
    const SiteResponse response = co_await std::move(asking);
    if (response.status != 200)
        throw SiteHttpError(kFailedToLoad + QStringLiteral(": ") + response.reasonPhrase, response.status, response.text());
    const std::optional<Json> config = weiboPageConfig(response.text());
    // A page without a readable configuration and one whose user is null end alike, as logged out.
    if (!config || jsonMember(*config, "user").is_null()) {
        logConnectorFailure(QStringLiteral("null"));
        co_return std::nullopt;
    }
    // Both the optional and the user member were tested just above, and the record check covered
    // the fields read next.
    const Json& user = (*config)["user"];
    co_return detail::authorizedUser(connector, cookies, requiredText(user, "screen_name"), requiredText(user, "avatar_hd"),
                                     QString::number(requiredInteger(user, "id")));
}

} // namespace

// The WeChat Official Accounts login page read into {"base_resp", "data"}.
Json readWeixinLoginPage(const QString& page)
{
    // The defaults describe success with empty data. Each pattern below replaces its field only
    // when it matches, and the token and author_id together decide at the end whether ret stays 0.
    Json baseResp {{"err_msg", "ok"}, {"ret", 0}};
    Json data {{"token", 0}, {"author_id", ""}, {"nick_name", ""}, {"head_img", ""}};
    static const QRegularExpression token(QStringLiteral("&token=[0-9a-zA-Z]{3,}"));
    static const QRegularExpression nickName(QStringLiteral(R"(nick_name:\s".*")"));
    static const QRegularExpression uin(QStringLiteral(R"(uin:\s*"\d{3,}")"));
    static const QRegularExpression headImg(QStringLiteral(R"(head_img:\s'.*?')"));
    if (const auto match = token.match(page); match.hasMatch()) {
        // Everything after the first equals sign: "&token=12345" gives "12345".
        const QString digits = match.captured(0).section(QLatin1Char('='), 1);
        bool ok = false;
        const qint64 value = digits.toLongLong(&ok);
        // The pattern admits letters, the conversion does not. "12ab", or a number too large for
        // 64 bits, raises an error and is not reported as an expired login.
        if (!ok)
            throw SiteTransportError(QStringLiteral("weixin: the login page's token is not a number"));
        data["token"] = value;
    }
    // The pattern is greedy and may run to the last quote on the line, but section keeps just the
    // text between the first two: nick_name: "Ann", x: "b" gives Ann. Exactly one white-space
    // character must follow the colon.
    if (const auto match = nickName.match(page); match.hasMatch())
        data["nick_name"] = toStd(match.captured(0).section(QLatin1Char('"'), 1, 1));
    // Cuts at the colon, trims and drops the quotes: uin: "12345" gives 12345. Fewer than three
    // digits do not match and leave author_id empty.
    if (const auto match = uin.match(page); match.hasMatch())
        data["author_id"] = toStd(match.captured(0).section(QLatin1Char(':'), 1).trimmed().remove(QLatin1Char('"')));
    // A login needs both the token and the uin, and a token of 0 counts as none. The picture is
    // looked for only once both are there.
    if (data["token"] != 0 && !data["author_id"].get<std::string>().empty()) {
        // The 9 characters removed are "head_img:", after which the quotes and the blank go:
        // head_img: 'pic' gives pic.
        if (const auto match = headImg.match(page); match.hasMatch())
            data["head_img"] = toStd(QString(match.captured(0)).replace(0, 9, QString()).remove(QLatin1Char('\'')).trimmed());
    } else {
        // A missing login is reported in the result and not thrown; fetchWeixin turns the non-zero
        // ret into nullopt. Fields found before this point stay in data.
        baseResp["ret"] = 200003;
        baseResp["err_msg"] = "登录失效";
    }
    return Json {{"base_resp", baseResp}, {"data", data}};
}

// The Yidian media page read into {"code", "message", "media"}.
Json readYidianPage(const QString& page)
{
    // The dot does not cross a line break, so the object and its semicolon must stand on one line.
    // Being greedy, the match runs to the last "};" on that line.
    static const QRegularExpression mpuser(QStringLiteral(R"(window\.mpuser\s*=\s*(\{.*\});)"));
    if (const auto match = mpuser.match(page); match.hasMatch()) {
        const Json media = detail::parseAnswer(match.captured(1), QStringLiteral("yidian"));
        // Tested ahead of the record, so an object without id or uid leads to the 204 below
        // instead of a shape error.
        if (!jsonMember(media, "id").is_null() && !jsonMember(media, "uid").is_null()) {
            readAnswerRecord(media, kYidianRecord, "Yidian media record");
            return Json {{"code", 0}, {"message", "ok"}, {"media", media}};
        }
    }
    // Reached when the page has no mpuser object and when that object lacks an id. There is no
    // media member in this result, so code has to be tested before media is read.
    return Json {{"code", 204}, {"message", "登录失效"}};
}

namespace {

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchWeixin(Connector connector, QList<BrowserCookie> cookies)
{
    const QString site = creatorSiteOrigin(CreatorSite::weixinPlatform);
    // Position 0 puts the user agent first, ahead of referer and cookie.
    const SiteHeaders headers = withUserAgent({{QStringLiteral("referer"), site}, {QStringLiteral("cookie"), cookieHeaderValue(cookies)}}, 0);
    auto asking = ask(CreatorSite::weixinPlatform, QStringLiteral("GET"),
                      QStringLiteral("/cgi-bin/loginpage?url=%2Fcgi-bin%2Fhome"), headers);
    const SiteResponse response = co_await std::move(asking);
    // Raised, not returned as nullopt, so a failed request is not mistaken for an expired login.
    if (response.status != 200)
        throw SiteHttpError(QStringLiteral("Bad request exception: ") + response.reasonPhrase, response.status, response.text());
    const Json result = readWeixinLoginPage(response.text());
    // Only base_resp is logged, so the token and the other page data stay out of the log line.
    if (result["base_resp"]["ret"] != 0) {
        logConnectorFailure(jsonText(result["base_resp"]));
        co_return std::nullopt;
    }
    const Json& data = result["data"];
    // author_id was stored as text by readWeixinLoginPage, so it serves as the account's id
    // unchanged.
    co_return detail::authorizedUser(connector, cookies, requiredText(data, "nick_name"), requiredText(data, "head_img"),
                                     requiredText(data, "author_id"));
}

QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchYidian(Connector connector, QList<BrowserCookie> cookies)
{
    // The cookie is the only header set here; no user agent is added for this site.
    const SiteHeaders headers {{QStringLiteral("cookie"), cookieHeaderValue(cookies)}};
    auto asking = ask(CreatorSite::yidianMedia, QStringLiteral("GET"), QStringLiteral("/"), headers);
    const SiteResponse response = co_await std::move(asking);
    if (response.status != 200)
        throw SiteHttpError(QStringLiteral("Bad request: ") + response.reasonPhrase, response.status, response.text());
    const Json result = readYidianPage(response.text());
    // Comes before the access to media, which exists only when code is 0.
    if (result["code"] != 0) {
        logConnectorFailure(jsonString(result, "message"));
        co_return std::nullopt;
    }
    const Json& media = result["media"];
    // The account's id is the numeric id; uid is required by the page reader but not passed on.
    co_return detail::authorizedUser(connector, cookies, requiredText(media, "media_name"), requiredText(media, "media_pic"),
                                     QString::number(requiredInteger(media, "id")));
}

} // namespace

namespace detail {

// Returns what the chosen fetch gives, and lets its exceptions through to the caller.
QCoro::Task<std::optional<AuthorizedPlatformUser>> fetchOtherPlatformUser(Connector connector, QList<BrowserCookie> cookies)
{
    using Fetch = QCoro::Task<std::optional<AuthorizedPlatformUser>> (*)(Connector, QList<BrowserCookie>);
    // Built once, on the first call. The keys must equal connector.platform exactly, and some
    // differ from the function's name: "souhuhao" leads to fetchSohu and "wangyi" to fetchNetease.
    // A new site needs its entry here to be reached.
    static const QList<QPair<QString, Fetch>> fetches {
        {QStringLiteral("acfun"), &fetchAcfun},     {QStringLiteral("bilibili"), &fetchBilibili},
        {QStringLiteral("miaopai"), &fetchMiaopai}, {QStringLiteral("pinduoduo"), &fetchPinduoduo},
        {QStringLiteral("souhuhao"), &fetchSohu},   {QStringLiteral("wangyi"), &fetchNetease},
        {QStringLiteral("weibo"), &fetchWeibo},     {QStringLiteral("weixin"), &fetchWeixin},
        {QStringLiteral("yidianhao"), &fetchYidian},
    };
    for (const auto& [platform, fetch] : fetches) {
        if (platform == connector.platform) {
            // The connector is moved only after its platform has matched, and the function returns
            // from this branch, so the loop does not compare a moved-from value.
            auto fetching = fetch(std::move(connector), std::move(cookies));
            auto user = co_await std::move(fetching);
            co_return user;
        }
    }
    // A platform without an entry gives the same nullopt as a logged-out account, but nothing is
    // logged for it here.
    co_return std::nullopt;
}

} // namespace detail

} // namespace ltt::platforms
