/*
 * Publishes a saved Douyin draft as a video on the creator site. The draft is first flattened into
 * DouyinPublishData; the run then fetches a CSRF token, the user id if it is not known, and the
 * upload authorisation, uploads video and cover, and posts a form that ties the uploaded ids to
 * text, topics, mentions and settings. Each step needs results of earlier ones, so they are
 * awaited one after another. Failures inside the run end up in a DouyinPublishOutcome, and
 * publishDouyin decides by the presence of an aweme id whether to report success or failure.
 */
#include "publishers/douyin_publisher.h"
#include "publishers/douyin_user.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "desktop/browser_fingerprint.h"
#include "models/errors.h"
#include "platforms/answer_record.h"
#include "platforms/cookie_cipher.h"

#include <QFileInfo>
#include <QUrl>

namespace ltt::publishers {

using platforms::SiteHeaders;
using platforms::SiteResponse;

namespace {

// The shape of one topic stored in the draft. The names match those that searchDouyinTopics gives
// its suggestions, so a change to one side has to be made on the other.
constexpr const char* kDouyinTopicRecord = "chaName:s viewCount:i cid:s";
// Only "nickName" and "uid" are used from a stored mention, yet the other fields without "?" must
// be readable as well for the entry to pass.
constexpr const char* kDouyinMentionRecord =
    "headImgUrl:s awemeCount:i withCommerceEntry:b? favoritingCount:i? followerCount:i? followingCount:i? nickName:s region:s "
    "secUid:s shortId:s signature:s? status:i? uid:s uniqueId:s verificationType:i?";
constexpr const char* kDouyinUserInfoRecord =
    "user:{uid:s nickname:s?} is_commerce_user:b? is_registered:b? roles:l? status_code:i status_msg:s?";

// Encodes the UTF-8 bytes and leaves only letters, digits and "-._~" as they are: "a b#" becomes
// "a%20b%23". The result is pure ASCII, so reading it as Latin-1 loses nothing.
QString douyinEnc(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

Json parsedSetting(const QString& text)
{
    std::optional<Json> parsed = parseJson(text);
    // The message quotes at most 40 characters, which keeps a long setting from filling the log
    // when buildDouyinPublishData catches this.
    if (!parsed)
        throw AppException(QStringLiteral("not JSON: ") + text.left(40));
    return std::move(*parsed);
}

void report(const PublishProgress& onProgress, const QString& account, double percent, const ProgressReport& values = {})
{
    // The callback may be empty, and calling an empty std::function would throw, so a run without
    // a listener passes silently here.
    if (onProgress)
        onProgress(account, percent, values);
}

QString douyinSiteUserAgent()
{
    return desktop::browserFingerprint().userAgent;
}

platforms::PlatformSiteClient douyinSite()
{
    return platforms::siteClientFor(douyinSiteOrigin());
}

// Gets the token from a response header, so a HEAD request is enough. The header is a
// comma-separated list whose second item is the token: "0,abc,60" gives "abc". Without the header
// the result is an empty string; a header with a single item throws.
QCoro::Task<QString> fetchCsrfToken(QString cookie)
{
    const SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                               {QStringLiteral("User-Agent"), douyinSiteUserAgent()},
                               {QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")},
                               {QStringLiteral("referer"), douyinSiteOrigin() + QStringLiteral("/creator-micro/home")},
                               {QStringLiteral("x-secsdk-csrf-request"), QStringLiteral("1")},
                               {QStringLiteral("x-secsdk-csrf-version"), QStringLiteral("1.2.16")}};
    auto heading = douyinSite().platformHead(QStringLiteral("/web/api/media/anchor/search?_signature="), headers);
    const SiteResponse response = co_await std::move(heading);
    const QString value = response.header(u"x-ware-csrf-token");
    if (value.isEmpty())
        co_return QString();
    const QStringList items = value.split(QLatin1Char(','));
    if (items.size() < 2)
        throw std::out_of_range("x-ware-csrf-token has no second item");
    co_return items[1];
}

QCoro::Task<Json> fetchMediaUserInfo(QString cookie)
{
    auto asking = fetchDouyinMediaUserInfo(std::move(cookie));
    Json info = co_await std::move(asking);
    // Checked here so that the caller can read "user" and "status_code" without testing their
    // types. "nickname" may be null or missing, but "uid" may not.
    platforms::readAnswerRecord(info, kDouyinUserInfoRecord, "DouyinMediaUserInfo");
    co_return info;
}

// The HTTP status is not looked at: a body that is no JSON throws, and other answers go to
// DouyinUploadAuth. Whether the site granted anything is decided in publishDouyinVideo, by the
// "auth" text being empty or not.
QCoro::Task<DouyinUploadAuth> fetchUploadAuth(QString cookie)
{
    const SiteHeaders headers {{QStringLiteral("User-Agent"), douyinSiteUserAgent()},
                               {QStringLiteral("cookie"), cookie},
                               {QStringLiteral("Accept"), QStringLiteral("application/json, text/plain, */*")},
                               {QStringLiteral("referer"), douyinPublishPage()}};
    auto getting = douyinSite().platformGet(QStringLiteral("/web/api/media/upload/auth/v5/"), headers);
    const SiteResponse response = co_await std::move(getting);
    std::optional<Json> parsed = parseJson(response.utf8Text());
    if (!parsed)
        throw platforms::SiteTransportError(QStringLiteral("the upload auth is no JSON"));
    co_return DouyinUploadAuth::fromJson(*parsed);
}

// Much the same description of the browser as douyinQueryTail, but without a leading "&", as the
// create path ends in "?", and with an empty "msToken" at the end.
QString createQuery()
{
    const desktop::BrowserFingerprint browser = desktop::browserFingerprint();
    return QStringList {QStringLiteral("cookie_enabled=true"), QStringLiteral("screen_width=1920"), QStringLiteral("screen_height=1080"),
                        QStringLiteral("browser_language=") + browser.language, QStringLiteral("browser_platform=") + browser.platform,
                        QStringLiteral("browser_name=Mozilla"), QStringLiteral("browser_version=") + douyinEnc(browser.userAgent),
                        QStringLiteral("browser_online=true"), QStringLiteral("timezone_name=Asia%2FShanghai"), QStringLiteral("aid=1128"),
                        QStringLiteral("msToken=")}
        .join(QLatin1Char('&'));
}

// Posts the finished form and gives back an object with a "status_code" whatever the HTTP status
// was, so the caller has one field to judge by. The body must be JSON in either case; anything
// else throws with the HTTP status in its message.
QCoro::Task<Json> createAweme(QString cookie, QString csrfToken, QString form)
{
    const SiteHeaders headers {{QStringLiteral("cookie"), cookie},
                               {QStringLiteral("User-Agent"), douyinSiteUserAgent()},
                               {QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded;charset=UTF-8")},
                               {QStringLiteral("x-secsdk-csrf-request"), QStringLiteral("1")},
                               {QStringLiteral("x-secsdk-csrf-token"), csrfToken},
                               {QStringLiteral("bd-ticket-guard-web-version"), QStringLiteral("1")},
                               {QStringLiteral("bd-ticket-guard-version"), QStringLiteral("2")},
                               {QStringLiteral("bd-ticket-guard-iteration-version"), QStringLiteral("1")},
                               {QStringLiteral("Referer"), douyinPublishPage()},
                               {QStringLiteral("Origin"), douyinSiteOrigin() + QLatin1Char('/')}};
    auto posting = douyinSite().platformPost(QStringLiteral("/web/api/media/aweme/create/?") + createQuery(), form.toUtf8(), headers);
    const SiteResponse response = co_await std::move(posting);
    std::optional<Json> parsed = parseJson(response.utf8Text());
    if (!parsed)
        throw platforms::SiteTransportError(QStringLiteral("the create answer is no JSON (HTTP %1)").arg(response.status));
    if (response.status == 200 && !response.body.isEmpty() && parsed->is_object())
        co_return std::move(*parsed);
    // Puts the HTTP status where the site's own code would be. A 403 becomes "status_code" 403
    // with the site's message, and as no "aweme" is copied, publishDouyinVideo ends without an id
    // and counts it as failed. A 200 whose body is no object comes out as code 200 and fails the
    // same way.
    co_return Json {{"status_code", response.status}, {"status_msg", jsonMember(*parsed, "status_msg")}};
}

// The tags found in the text, in the three forms the create form needs: "entries" becomes
// "text_extra", "hashtagIds" becomes "challenges" and "mentionUids" becomes "mentions". Each tag
// found adds to "entries" and to one of the id lists, so the lists agree with each other.
struct TextEntries {
    Json entries = Json::array();
    Json hashtagIds = Json::array();
    Json mentionUids = Json::array();
};

TextEntries textEntries(const DouyinPublishData& data)
{
    TextEntries out;
    for (const DouyinTopic& topic : data.topics.value_or(std::vector<DouyinTopic> {})) {
        // Works on a copy, since remove() changes the string in place. The "#" is taken out of the
        // name and put back once for the search, so a name stored with or without it is found
        // alike.
        const QString stripped = QString(topic.chaName).remove(QLatin1Char('#'));
        const qsizetype start = data.text.indexOf(QLatin1Char('#') + stripped);
        if (start < 0)
            continue;
        bool whole = false;
        const qint64 id = topic.cid.toLongLong(&whole);
        // An id that is not entirely a decimal number, or does not fit 64 bits, is sent as 0; the
        // entry itself stays, with its name and position.
        const qint64 hashtag = whole ? id : 0;
        out.entries.push_back(Json {{"start", start}, {"end", start + stripped.size() + 1}, {"type", 1}, {"user_id", ""},
                                    {"hashtag_id", hashtag}, {"hashtag_name", toStd(stripped)}});
        out.hashtagIds.push_back(hashtag);
    }
    for (const DouyinMention& mention : data.mentions.value_or(std::vector<DouyinMention> {})) {
        const QString stripped = QString(mention.nickName).remove(QLatin1Char('@'));
        const qsizetype start = data.text.indexOf(QLatin1Char('@') + stripped);
        if (start < 0)
            continue;
        // Type 0 marks a mention and carries the user id; type 1 above marks a topic and carries
        // the hashtag id and name.
        out.entries.push_back(Json {{"start", start}, {"type", 0}, {"user_id", toStd(mention.uid)}, {"end", start + stripped.size() + 1},
                                    {"hashtag_name", ""}});
        out.mentionUids.push_back(toStd(mention.uid));
    }
    return out;
}

} // namespace

// Turns the draft into the values the form needs. Video and cover are a must, and their absence
// throws to the caller. The optional settings are read inside a try block, where the first
// unreadable one stops the reading, is logged, and leaves what was set before it.
DouyinPublishData buildDouyinPublishData(const publish::ViewDouyinEntity& draft, const QString& accountKey)
{
    DouyinPublishData data;
    data.accountKey = accountKey;
    const auto& media = draft.viewDouyinMedia;
    // Gives the address of the first row of the wanted type, so later videos or images in the
    // draft are ignored. The media list itself may be unset, which counts as nothing found.
    const auto firstOf = [&media](const char* type) -> std::optional<QString> {
        if (!media)
            return std::nullopt;
        for (const publish::ViewDouyinMedia& row : *media) {
            if (row.mediaType == QLatin1String(type))
                return row.mediaURL;
        }
        return std::nullopt;
    };
    const std::optional<QString> video = firstOf("video");
    const std::optional<QString> cover = firstOf("image");
    if (!video || !cover)
        throw AppException(QStringLiteral("抖音待发布数据缺少视频或封面"));
    data.videoPath = *video;
    data.coverPath = *cover;
    // Title and description are joined by one space into a single text. textEntries measures its
    // positions on this string, so they include the title's length plus one.
    data.text = draft.name + QLatin1Char(' ') + draft.videoDesc;
    data.visibilityType = draft.publicType;
    data.download = draft.allowSave;
    data.shouldSync = draft.syncToutiao;

    try {
        // The time counts only when the draft is not set to publish at once. Milliseconds are cut
        // to whole seconds: 1700000000999 becomes 1700000000. A time that cannot be parsed gives
        // 0, which buildAwemeCreateForm leaves out.
        if (draft.delayAt && !draft.immediatelyPublish) {
            const std::optional<QDateTime> time = parseDelayAt(*draft.delayAt);
            data.timing = time ? time->toMSecsSinceEpoch() / 1000 : 0;
        }
        if (draft.collection) {
            const Json collection = parsedSetting(*draft.collection);
            // A collection without "mix_id" means none is chosen, so nothing more is asked of it.
            // The id is stored before "statis" is read: if that reading throws, the id stays and
            // the form sends "mix_order=null".
            if (!jsonMember(collection, "mix_id").is_null()) {
                data.mixId = platforms::requiredText(collection, "mix_id");
                const Json& statis = platforms::requiredObject(collection, "statis");
                data.mixOrder = jsonOptInt(statis, "updated_to_episode");
            }
        }
        if (draft.location) {
            const Json location = parsedSetting(*draft.location);
            // Empty values leave the optionals unset. The form goes by the id: a name without an
            // id is not sent.
            if (const QString id = jsonString(location, "poi_id"); !id.isEmpty())
                data.poiId = id;
            if (const QString name = jsonString(location, "poi_name"); !name.isEmpty())
                data.poiName = name;
        }
        if (draft.topics) {
            const Json list = parsedSetting(*draft.topics);
            if (!list.is_array())
                throw AppException(QStringLiteral("topics is no list"));
            std::vector<DouyinTopic> kept;
            for (const Json& entry : list) {
                platforms::readAnswerRecord(entry, kDouyinTopicRecord, "DouyinTopic");
                DouyinTopic topic {jsonString(entry, "chaName"), jsonInt(entry, "viewCount"), jsonString(entry, "cid")};
                // Keeps a stored topic only while the description still holds its "#" text, so one
                // that was deleted while editing is not published. The title is not searched here.
                if (draft.videoDesc.contains(QLatin1Char('#') + topic.chaName))
                    kept.push_back(std::move(topic));
            }
            // An empty list leaves the optional unset; textEntries treats both as no topics.
            if (!kept.empty())
                data.topics = std::move(kept);
        }
        if (draft.ats) {
            const Json list = parsedSetting(*draft.ats);
            if (!list.is_array())
                throw AppException(QStringLiteral("ats is no list"));
            std::vector<DouyinMention> kept;
            for (const Json& entry : list) {
                platforms::readAnswerRecord(entry, kDouyinMentionRecord, "DouyinUser");
                DouyinMention user {jsonString(entry, "nickName"), jsonString(entry, "uid")};
                // The same rule as for topics, with "@" and the nickname.
                if (draft.videoDesc.contains(QLatin1Char('@') + user.nickName))
                    kept.push_back(std::move(user));
            }
            if (!kept.empty())
                data.mentions = std::move(kept);
        }
    } catch (const std::exception& error) {
        // The settings are read in the order time, collection, location, topics, mentions. A
        // broken location therefore keeps the time and the collection but drops the topics and
        // mentions, and publishing goes on.
        logError(QStringLiteral("【douyin:发布数据解析异常】"), redactSecrets(QString::fromUtf8(error.what())));
    }
    return data;
}

// Builds the body that createAweme posts, as name=value pairs joined by "&". Free text, JSON and
// the cover address are percent-encoded, because a raw "&" or "=" in them would break the pairs;
// ids and numbers go in as they are.
QString buildAwemeCreateForm(const DouyinPublishData& data, const QString& coverUri, const QString& videoId)
{
    const TextEntries entries = textEntries(data);
    QStringList items {QStringLiteral("video_id=") + videoId,
                       QStringLiteral("ifLongTitle=true"),
                       QStringLiteral("poster=") + douyinEnc(coverUri),
                       QStringLiteral("cover_optimized_uri=") + douyinEnc(coverUri),
                       QStringLiteral("cover_text_uri="),
                       QStringLiteral("cover_text="),
                       QStringLiteral("poster_delay=0")};
    if (!entries.hashtagIds.empty()) {
        // One "search" for each topic, joined by "/" and then encoded: two topics give
        // "search%2Fsearch". The count has to match the ids in "challenges".
        QStringList sources;
        for (std::size_t i = 0; i < entries.hashtagIds.size(); ++i)
            sources.append(QStringLiteral("search"));
        items.append(QStringLiteral("challenges=") + douyinEnc(jsonText(entries.hashtagIds)));
        items.append(QStringLiteral("hashtag_source=") + douyinEnc(sources.join(QLatin1Char('/'))));
    } else {
        // Already encoded, so these skip douyinEnc: "%5B%5D" is an empty JSON list and "%22%22" an
        // empty JSON string.
        items.append(QStringLiteral("challenges=%5B%5D"));
        items.append(QStringLiteral("hashtag_source=%22%22"));
    }
    items.append(QStringLiteral("mentions=") + douyinEnc(jsonText(entries.mentionUids)));
    items.append(QStringLiteral("text_extra=") + (entries.entries.empty() ? QStringLiteral("%5B%5D") : douyinEnc(jsonText(entries.entries))));
    items.append(QStringLiteral("should_sync=") + QString::number(data.shouldSync));
    if (data.poiId) {
        items.append(QStringLiteral("poi_id=") + *data.poiId);
        items.append(QStringLiteral("poi_name=") + douyinEnc(data.poiName.value_or(QString())));
    }
    items.append(QStringLiteral("text=") + douyinEnc(data.text));
    items.append(QStringLiteral("record=null"));
    items.append(QStringLiteral("source_info="));
    items.append(QStringLiteral("music_source=0"));
    items.append(QStringLiteral("music_id="));
    items.append(QStringLiteral("visibility_type=") + QString::number(data.visibilityType));
    items.append(QStringLiteral("download=") + QString::number(data.download));
    items.append(QStringLiteral("upload_source=1&is_preview=0"));
    // The order goes along only with an id, as the literal "null" when the draft had none.
    if (data.mixId && !data.mixId->isEmpty()) {
        items.append(QStringLiteral("mix_id=") + *data.mixId);
        items.append(QStringLiteral("mix_order=") + (data.mixOrder ? QString::number(*data.mixOrder) : QStringLiteral("null")));
    }
    if (data.timing && *data.timing > 0)
        items.append(QStringLiteral("timing=") + QString::number(*data.timing));
    return items.join(QLatin1Char('&'));
}

// Runs the whole publication and hands back an outcome instead of throwing for standard
// exceptions. All parameters are taken by value, so they live in the coroutine's frame across each
// wait; "account" may be a reference because it points into that frame's own data. The early
// returns do not report 100 percent: publishDouyin does that for them, along with the reason.
QCoro::Task<DouyinPublishOutcome> publishDouyinVideo(QString cookie, PublishProgress onProgress, DouyinPublishData data, QString userId)
{
    DouyinPublishOutcome outcome;
    const QString& account = data.accountKey;
    try {
        if (!QFileInfo::exists(data.videoPath)) {
            failDouyinOutcome(outcome, -1, QStringLiteral("视频文件不存在:") + data.videoPath);
            co_return outcome;
        }
        report(onProgress, account, 10);
        auto firstCsrf = fetchCsrfToken(cookie);
        // The first token is waited for and dropped; only the second one goes to createAweme. An
        // error in either request ends the run.
        co_await std::move(firstCsrf);
        auto secondCsrf = fetchCsrfToken(cookie);
        const QString csrfToken = co_await std::move(secondCsrf);
        report(onProgress, account, 15);

        // Asked only when the account has no stored user id. The uploads of video and cover both
        // need it, so a missing id ends the run with the site's code and its message, or a default
        // text if it sent none.
        if (userId.isEmpty()) {
            auto asking = fetchMediaUserInfo(cookie);
            const Json info = co_await std::move(asking);
            userId = jsonString(jsonMember(info, "user"), "uid");
            if (userId.isEmpty()) {
                const std::optional<QString> message = jsonOptString(info, "status_msg");
                failDouyinOutcome(outcome, jsonInt(info, "status_code"), message.value_or(QStringLiteral("获取用户信息失败")));
                co_return outcome;
            }
        }
        auto authorising = fetchUploadAuth(cookie);
        const DouyinUploadAuth auth = co_await std::move(authorising);
        if (auth.auth.isEmpty()) {
            failDouyinOutcome(outcome, auth.statusCode, QStringLiteral("获取认证参数失败: ") + auth.statusMsg);
            co_return outcome;
        }
        report(onProgress, account, 20);

        // uploadVideo is handed the outcome as well, so an empty result returns the outcome as it
        // then stands, whereas a failed cover is recorded below.
        auto uploading = uploadVideo(DouyinUploadInput {data.videoPath, userId}, auth, outcome);
        const std::optional<Json> video = co_await std::move(uploading);
        if (!video)
            co_return outcome;
        report(onProgress, account, 80);

        auto covering = uploadCover(userId, data.coverPath, auth);
        const std::optional<Json> cover = co_await std::move(covering);
        if (!cover) {
            failDouyinOutcome(outcome, -1, QStringLiteral("封面上传失败:"));
            co_return outcome;
        }
        report(onProgress, account, 90);

        // The first result of each upload names the stored file: "Vid" for the video and "Uri" for
        // the cover. These two link the form to the uploads.
        const QString videoId = jsonString(jsonMember(jsonMember(*video, "Result"), "Results").front(), "Vid");
        const QString coverUri = jsonString(jsonMember(jsonMember(*cover, "Result"), "Results").front(), "Uri");
        auto creating = createAweme(cookie, csrfToken, buildAwemeCreateForm(data, coverUri, videoId));
        const Json answer = co_await std::move(creating);
        outcome.code = platforms::requiredInteger(answer, "status_code");
        outcome.message = jsonString(answer, "status_msg");
        const Json& aweme = jsonMember(answer, "aweme");
        // An "aweme" object is looked at even when the code is not 0, so an id found there makes
        // the run a success. A code of 0 without the object contradicts itself and throws into the
        // handler below.
        if (outcome.code == 0 || aweme.is_object()) {
            if (!aweme.is_object())
                throw AppException(QStringLiteral("a create answer with status 0 and no aweme"));
            // An id that is empty names no video: the run did not publish.
            if (const QString id = jsonIdText(aweme, "aweme_id"); !id.isEmpty())
                outcome.awemeId = id;
        }
        if (outcome.message == QLatin1String("sms"))
            outcome.message = QString::fromUtf8(kDouyinRiskText);
        // Keeps a failure from carrying the code for success: status 0 with an empty "aweme_id"
        // leaves no id, and the code becomes -1.
        if (!outcome.awemeId && outcome.code == 0)
            outcome.code = -1;
        logDebug((outcome.awemeId ? QStringLiteral("抖音发布完成: ") : QStringLiteral("抖音发布失败:  ")) + account + QStringLiteral(", ")
                 + outcome.message);
        report(onProgress, account, 100);
    } catch (const std::exception& error) {
        // The outcome gets a general text, while the detail goes only to the log, after
        // redactSecrets. Whatever code or message was set before the exception is replaced.
        failDouyinOutcome(outcome, -1, QString::fromUtf8(kDouyinRunFailed));
        logError(QStringLiteral("【douyin:发布异常】"), redactSecrets(QString::fromUtf8(error.what())));
        report(onProgress, account, 100);
    }
    co_return outcome;
}

QCoro::Task<> publishDouyin(const publish::ViewDouyinEntity& draft, PublishProgress onProgress)
{
    // Without an account nothing is reported and the draft is not marked.
    const std::optional<platforms::PlatformEntity> account = firstAccount(draft);
    if (!account)
        co_return;
    const DouyinPublishData data = buildDouyinPublishData(draft, account->id);
    const QString cookie = platforms::buildCookieHeader(account->cookie);
    // The stored platform id serves as user id; if it is empty, publishDouyinVideo asks the site
    // for it.
    auto running = publishDouyinVideo(cookie, onProgress, data, account->platformUUID);
    const DouyinPublishOutcome outcome = co_await std::move(running);
    // The id alone decides, not the code. This last report carries the result, and it is sent even
    // if the run has already reported 100 percent without one.
    if (!outcome.awemeId) {
        logError(QStringLiteral("【douyin:发布视频失败】原因:") + outcome.message + QStringLiteral(", Code:") + QString::number(outcome.code));
        report(onProgress, account->id, 100, failureReport(outcome.code, outcome.message));
    } else {
        report(onProgress, account->id, 100, successReport(PublishResult {*outcome.awemeId, *outcome.awemeId, std::nullopt, std::nullopt}));
    }
    // Reached after a failed run as well as a successful one, but not when buildDouyinPublishData
    // throws for a missing video or cover.
    markPublished(QStringLiteral("douyin"), draft.id);
}

QCoro::Task<> DouyinPublisher::publish(workspace::ViewEntity, PublishProgress onProgress)
{
    const publish::ViewDouyinEntity* held = typedDraft();
    if (!held)
        co_return;
    // publishDouyin takes the draft by reference and reads it again after its waits. The copy
    // lives in this coroutine's frame until that task is done, so the reference stays valid
    // whatever happens to the held draft meanwhile.
    const publish::ViewDouyinEntity draft = *held;
    auto publishing = publishDouyin(draft, std::move(onProgress));
    co_await std::move(publishing);
}

} // namespace ltt::publishers
