/*
 * Checks a pending post before it is sent, with one validatePendingPost overload per platform
 * record. An overload awaits loginTest first, then tests its texts, media and settings, and writes
 * failures into the caller's error map, where a later message under the same key replaces the
 * earlier one. The three video platforms share videoAndCoverTests and differ through VideoRules. A
 * failed rule does not end the overload, but unreadable video facts or a picture that cannot be
 * fetched raise to the caller. Login tests fail until setPlatformLoginCheck has installed a check.
 */
#include "publish/state/publish_validation.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "core/service_registry.h"
#include "core/translator.h"
#include "editor/convert/platform_converters.h"
#include "models/errors.h"
#include "publish/state/platform_text.h"
#include "publish/state/video_file_check.h"
#include "workspace/cloud_storage_service.h"

#include <QFileInfo>

namespace ltt::publish {

namespace {

// One more than a signed 32-bit integer can hold, so sizes are kept in qint64.
constexpr qint64 kMaxVideoBytes = 2147483648; // exactly 2 GiB still passes
constexpr qint64 kMinImageBytes = 500;
constexpr qint64 k5MiB = 5242880;
constexpr qint64 k10MiB = 10485760;
constexpr qint64 k20MiB = 20971520;
const QString kUnreadableVideo = QStringLiteral("视频文件无法读取，请重新上传视频");

// The one place where the login check is kept: a function-local static, created on first use and
// empty until setPlatformLoginCheck fills it.
PlatformLoginCheck& installedLoginCheck()
{
    static PlatformLoginCheck check;
    return check;
}

void putError(Json& errors, const char* key, const QString& message)
{
    errors[key] = toStd(message);
}

QString translated(const char* key)
{
    return translate(QString::fromLatin1(key));
}

// Counts a character outside the basic plane, such as an emoji, as one, where QString::size()
// counts its two UTF-16 units.
qsizetype codePoints(const QString& text)
{
    return text.toUcs4().size();
}

// Assumes the worst: no account link, no platform entity, no installed check or an exception each
// end as "login_status_error". The draft is held by reference, so the caller has to keep it alive
// until the task is done.
template <typename Record>
QCoro::Task<> loginTest(const Record& draft, Json& errors)
{
    bool loggedIn = false;
    try {
        const auto& links = draft.accountLinks();
        // A copy held by this coroutine, so installing another check during the await does not
        // destroy the one that is running.
        const PlatformLoginCheck check = installedLoginCheck();
        // The first linked account alone is tested, even when the draft has more.
        if (links && !links->empty() && links->front().platformEntity && check) {
            auto checking = check(*links->front().platformEntity);
            loggedIn = co_await std::move(checking);
        }
    } catch (const std::exception& error) {
        logDebug(QStringLiteral("【%1:登录状态检查异常】").arg(QLatin1String(Record::kPlatformKey)) + redactSecrets(QString::fromUtf8(error.what())));
        loggedIn = false;
    }
    if (!loggedIn)
        putError(errors, "login_status_error", translated("platform.publish_validate_account_invalid"));
}

// The size of the image cache's copy of a picture; a picture that cannot be had raises.
QCoro::Task<qint64> cachedImageSize(QString address)
{
    const auto storage = service<workspace::CloudStorageService>();
    // Raises instead of answering a size, because 0 would be reported as a picture that is too
    // small.
    if (!storage)
        throw AppException(QStringLiteral("no image cache"));
    auto caching = storage->cacheRemoteImage(address, true);
    const Result<QString> file = co_await std::move(caching);
    if (!file.ok())
        throw AppException(QStringLiteral("封面图片获取失败：") + file.error().message);
    co_return QFileInfo(file.value()).size();
}

// Answers a pointer into the caller's vector, valid as long as that vector lives unchanged; null
// when there is no list or no row of this type.
template <typename Media>
const Media* firstMediaOfType(const std::optional<std::vector<Media>>& media, const char* type)
{
    if (!media)
        return nullptr;
    for (const Media& row : *media) {
        if (row.mediaType == QLatin1String(type))
            return &row;
    }
    return nullptr;
}

// Without a type all rows count; a missing list counts as empty.
template <typename Media>
qsizetype mediaCount(const std::optional<std::vector<Media>>& media, const char* type = nullptr)
{
    if (!media)
        return 0;
    if (!type)
        return qsizetype(media->size());
    return std::count_if(media->begin(), media->end(), [type](const Media& row) { return row.mediaType == QLatin1String(type); });
}

// What differs between the three video platforms' video and cover tests.
struct VideoRules {
    const char* logKey;
    QString noVideo;
    // Size and format may share a key. Kuaishou and Shipinhao give "video_error" for both, so the
    // format message replaces the size message when both fail.
    const char* sizeKey;
    const char* formatKey;
    QStringList extensions;
    bool lowerCaseFirst;
    QString noCover;
    qint64 maxCoverBytes;
    QString coverTooLarge;
    bool coverMinimum = false; // Kuaishou: below 500 bytes fails too
};

// The video test; answers the decoded "extra" of the video when the file exists and has facts.
template <typename Media>
QCoro::Task<std::optional<Json>> videoTest(std::optional<std::vector<Media>> media, VideoRules rules, Json& errors)
{
    // Points into this coroutine's own copy of the list, which is why it can still be used after
    // the await below.
    const Media* video = firstMediaOfType(media, "video");
    if (!video || video->mediaURL.isEmpty()) {
        putError(errors, "video_error", rules.noVideo);
        co_return std::nullopt;
    }
    // The video's address is used as a local path, while covers go through the image cache.
    const QFileInfo file(video->mediaURL);
    if (!file.exists()) {
        putError(errors, "video_error", QStringLiteral("视频文件不存在"));
        co_return std::nullopt;
    }
    // A file that is there but is no video (empty, another kind renamed, no length) would go to
    // the site and come back as a failed upload at best; it is named before anything is sent.
    auto checking = videoFileProblem(video->mediaURL);
    // An unreadable video is noted but does not end the test: size, format and the stored facts
    // are still examined.
    if (const std::optional<QString> problem = co_await std::move(checking)) {
        logDebug(QStringLiteral("【%1:待发布数据】").arg(QLatin1String(rules.logKey)) + *problem);
        putError(errors, "video_error", kUnreadableVideo);
    }
    const qint64 size = file.size();
    logDebug(QStringLiteral("【%1:待发布数据】视频文件大小：%2").arg(QLatin1String(rules.logKey)).arg(size));
    if (size > kMaxVideoBytes)
        putError(errors, rules.sizeKey, QStringLiteral("视频文件大小不能超过2GB"));
    // "/a/clip.final.mp4" gives "mp4". Without a dot the whole path stands in for the extension,
    // which matches no listed one and so fails the format rule.
    const qsizetype dot = video->mediaURL.lastIndexOf(QLatin1Char('.'));
    QString extension = dot < 0 ? video->mediaURL : video->mediaURL.mid(dot + 1);
    // With this set "MP4" matches "mp4"; without it the comparison is exact.
    if (rules.lowerCaseFirst)
        extension = extension.toLower();
    if (!rules.extensions.contains(extension))
        putError(errors, rules.formatKey, QStringLiteral("视频文件格式不正确，仅支持") + rules.extensions.join(QStringLiteral("、")));
    // No facts recorded means no duration to judge, so the platform's duration rules are skipped.
    if (video->extra.isEmpty())
        co_return std::nullopt;
    // Unparsable text becomes a discarded value, so it raises below instead of passing as a video
    // without facts.
    const Json extra = parseJson(video->extra).value_or(Json(Json::value_t::discarded));
    if (extra.is_discarded())
        throw AppException(QStringLiteral("视频信息无法读取"));
    co_return extra;
}

// "duration" in seconds; none when the facts do not hold the key, 0 for null.
std::optional<double> durationOf(const Json& extra)
{
    if (!extra.is_object() || !extra.contains("duration"))
        return std::nullopt;
    const Json& duration = extra["duration"];
    if (duration.is_null())
        return 0.0;
    // A duration given as text raises; it is not converted.
    if (!duration.is_number())
        throw AppException(QStringLiteral("视频时长无法读取"));
    return duration.get<double>();
}

template <typename Media>
QCoro::Task<> coverTest(std::optional<std::vector<Media>> media, VideoRules rules, Json& errors)
{
    const Media* cover = firstMediaOfType(media, "image");
    if (!cover || cover->mediaURL.isEmpty()) {
        putError(errors, "cover_error", rules.noCover);
        co_return;
    }
    auto sizing = cachedImageSize(cover->mediaURL);
    const qint64 size = co_await std::move(sizing);
    // Both limits are inclusive: a cover of exactly the maximum passes, and so does one of exactly
    // 500 bytes where the minimum applies.
    if (size > rules.maxCoverBytes)
        putError(errors, "image_size_error", rules.coverTooLarge);
    else if (rules.coverMinimum && size < kMinImageBytes)
        putError(errors, "image_size_error", QStringLiteral("封面大小不能小于 500b"));
}

// The video test, the platform's rules on the video's facts, then the cover test.
template <typename Media>
QCoro::Task<> videoAndCoverTests(std::optional<std::vector<Media>> media, VideoRules rules,
                                 std::function<void(const Json& extra)> durationRules, Json& errors)
{
    // Gets copies of the list and the rules, because the cover test needs both afterwards; that
    // second call may then move them.
    auto testing = videoTest(media, rules, errors);
    // Runs after the file tests, so a duration message under "video_error" replaces what they
    // wrote there.
    if (const std::optional<Json> extra = co_await std::move(testing))
        durationRules(*extra);
    // Reached even when the video is missing, so both problems are reported in one pass.
    auto cover = coverTest(std::move(media), std::move(rules), errors);
    co_await std::move(cover);
}

// The view's document as one plain text.
QString viewPlainText(const workspace::ViewEntity& view)
{
    // Missing, unparsable or non-object content comes out as empty text, which the Toutiao and
    // Zhihu content rules then report.
    if (!view.content)
        return {};
    const Json document = parseJson(*view.content).value_or(Json(Json::value_t::discarded));
    if (document.is_discarded() || !document.is_object())
        return {};
    return documentPlainText(document);
}

bool isChosenSetting(const std::optional<QString>& text)
{
    // "{}" is the text of an empty object and counts as nothing chosen.
    return text && !text->isEmpty() && *text != QLatin1String("{}");
}

// Judges single UTF-16 units, so characters outside the basic plane arrive as surrogates and are
// refused. Of the ASCII characters just letters, digits and the space pass: the full-width "？" is
// accepted, "?" is not.
bool isTitleCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == ' ')
        return true;
    if (u >= 0x4E00 && u <= 0x9FA5)
        return true;
    static constexpr char16_t kMarks[] = {0xFF1F, 0xFF01, 0xFF0C, 0xFF1A, 0x300A, 0x300B, 0x201C, 0x201D, 0x2014, 0xFF5C};
    return std::find(std::begin(kMarks), std::end(kMarks), u) != std::end(kMarks);
}

// Unlike isTitleCharacter this takes other white space and several ASCII marks, among them "?",
// ":" and "%", but not the full-width "！" and "，".
bool isShortTitleCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || c.isSpace())
        return true;
    if (u >= 0x4E00 && u <= 0x9FA5)
        return true;
    static constexpr char16_t kMarks[] = {0x300A, 0x300B, 0x201C, 0x201D, '"', 0xFF1A, ':', '+', 0xFF1F, '?', '%', ','};
    return std::find(std::begin(kMarks), std::end(kMarks), u) != std::end(kMarks);
}

} // namespace

// Replaces the earlier check for later validations; an empty function makes their login tests
// fail.
void setPlatformLoginCheck(PlatformLoginCheck check)
{
    installedLoginCheck() = std::move(check);
}

// Printable ASCII weighs 0.5, a character from U+4E00 to U+9FFF weighs 1, anything else 2. "AI
// 你好？" gives 3 * 0.5 + 2 * 1 + 2 = 5.5. Working on code points makes an emoji of one code point
// weigh 2, not 4.
double weightedLength(const QString& text)
{
    double length = 0;
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c <= 0x7E)
            length += 0.5;
        else if (c >= 0x4E00 && c <= 0x9FFF)
            length += 1;
        else
            length += 2;
    }
    return length;
}

TitleCheckResult checkTitle(const QString& text)
{
    // Comes before the length rules, so an empty title is reported as invalidCharacter and not as
    // tooShort.
    if (text.isEmpty() || !std::all_of(text.begin(), text.end(), isTitleCharacter))
        return TitleCheckResult::invalidCharacter;
    const double length = weightedLength(text);
    // Both ends are allowed: four letters weigh 2 and pass, three weigh 1.5 and are too short;
    // thirty Chinese characters weigh 30 and still pass.
    if (length < 2)
        return TitleCheckResult::tooShort;
    if (length > 30)
        return TitleCheckResult::tooLong;
    return TitleCheckResult::valid;
}

QCoro::Task<QString> baijiahaoContentHtml(std::optional<QString> content)
{
    // Lives in this coroutine's frame, so it is still there while the conversion is awaited.
    const convert::BaijiahaoHtmlConverter converter;
    auto converting = convertDocumentToPlatformText(std::move(content), converter);
    auto html = co_await std::move(converting);
    co_return html;
}

// The draft is taken by value and lives as long as the task; errors is a reference that the caller
// must keep alive until the task has finished.
QCoro::Task<> validatePendingPost(ViewDouyinEntity draft, workspace::ViewEntity, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    // size() counts UTF-16 units, so an emoji outside the basic plane uses up two of the 1000.
    if (draft.videoDesc.size() > 1000)
        putError(errors, "video_desc_error", QStringLiteral("视频描述不能超过1000字"));
    if (draft.name.size() > 30)
        putError(errors, "name_error", QStringLiteral("标题不能超过30字"));
    const VideoRules rules {"douyin", QStringLiteral("视频资源不存在"), "video_size_error", "video_type_error",
                            {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("flv"), QStringLiteral("avi"),
                             QStringLiteral("webm"), QStringLiteral("wmv")},
                            false, QStringLiteral("封面资源不存在"), k20MiB, QStringLiteral("封面大小不能超 20 MB")};
    const qint64 allowSave = draft.allowSave;
    auto media = videoAndCoverTests(draft.viewDouyinMedia, rules, [&errors, allowSave](const Json& extra) {
        if (const std::optional<double> duration = durationOf(extra)) {
            // The two duration rules are independent and have their own keys: 4000 seconds with
            // allowSave 1 reports both. Exactly 3600 passes the first, exactly 901 the second.
            if (*duration > 3600)
                putError(errors, "video_error", QStringLiteral("视频时长不能超过1小时"));
            if (*duration > 901 && allowSave == 1)
                putError(errors, "allow_save_error", QStringLiteral("视频时长超过15分钟，请关闭启允许下载"));
        }
    }, errors);
    co_await std::move(media);
}

QCoro::Task<> validatePendingPost(ViewKuaishouEntity draft, workspace::ViewEntity, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    if (draft.videoDesc.size() > 500)
        putError(errors, "video_desc_error", QStringLiteral("视频描述字数不能超过500"));
    // Compared as optionals, so a collection without a visibility setting fails just like one with
    // a value other than 1.
    if (isChosenSetting(draft.collection) && draft.visibilityType != std::optional<qint64>(1))
        putError(errors, "visibility_type_error", QStringLiteral("设置了合集，可见范围必须是公开"));
    // Size, format and duration problems all go under "video_error", so the message of the last
    // failing test is the one that remains.
    const VideoRules rules {"kuaishou", QStringLiteral("视频不存在"), "video_error", "video_error",
                            {QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("mkv"), QStringLiteral("avi"),
                             QStringLiteral("ogg"), QStringLiteral("vob"), QStringLiteral("webm"), QStringLiteral("wmv"),
                             QStringLiteral("rmvb"), QStringLiteral("mpeg")},
                            true, QStringLiteral("封面不存在"), k5MiB, QStringLiteral("封面大小不能超 5 MB"), true};
    auto media = videoAndCoverTests(draft.viewKuaishouMedia, rules, [&errors](const Json& extra) {
        // Facts without a duration count as 0 and pass; 1801 seconds still passes, 1802 does not.
        if (durationOf(extra).value_or(0) > 1801)
            putError(errors, "video_error", QStringLiteral("视频时长不能超过30分钟"));
    }, errors);
    co_await std::move(media);
}

QCoro::Task<> validatePendingPost(ViewShipinhaoEntity draft, workspace::ViewEntity, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    if (draft.videoDesc.size() > 1000)
        putError(errors, "video_desc_error", QStringLiteral("视频描述不能超过1000字"));
    // The short title is optional: empty passes, one to five units are too short, six to twenty
    // are accepted.
    if (draft.name.size() > 20)
        putError(errors, "name_error", QStringLiteral("短标题不能超过20字"));
    else if (!draft.name.isEmpty() && draft.name.size() < 6)
        putError(errors, "name_error", QStringLiteral("短标题不能少于6字"));
    // Uses the same key as the length rules, so a forbidden character replaces a length message.
    // An empty name passes.
    if (!std::all_of(draft.name.begin(), draft.name.end(), isShortTitleCharacter))
        putError(errors, "name_error", QStringLiteral("短标题包含特殊字符"));
    const VideoRules rules {"shipinhao", QStringLiteral("视频资源不存在"), "video_error", "video_error",
                            {QStringLiteral("mp4"), QStringLiteral("mov")},
                            false, QStringLiteral("封面资源不存在"), k20MiB, QStringLiteral("封面大小不能超 20 MB")};
    auto media = videoAndCoverTests(draft.viewShipinhaoMedia, rules, [&errors](const Json& extra) {
        if (durationOf(extra).value_or(0) > 7201)
            putError(errors, "video_error", QStringLiteral("视频时长不能超过2小时"));
    }, errors);
    co_await std::move(media);
}

QCoro::Task<> validatePendingPost(ViewBjhEntity draft, workspace::ViewEntity view, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    // Counts rows of any type here; the comparison with the content further down counts "image"
    // rows.
    const qsizetype count = mediaCount(draft.viewBjhMedia);
    switch (coverTypeFromWire(draft.coverType)) {
    // One picture or more is enough for a single cover, while a triple cover needs exactly three.
    case CoverType::Single:
        if (count == 0)
            putError(errors, "image_size_error", QStringLiteral("当前封面图片不足一张"));
        break;
    case CoverType::Triple:
        if (count != 3)
            putError(errors, "image_size_error", QStringLiteral("当前封面图片不足三张"));
        break;
    // These two cover types are refused whatever the number of pictures, under a key of their own.
    case CoverType::None:
    case CoverType::Custom:
        putError(errors, "image_count_error", QStringLiteral("封面图片至少需要添加一张"));
        break;
    }
    const double titleLength = weightedLength(draft.name);
    // Weighted length, 8 to 30 inclusive: sixteen ASCII letters weigh 8 and just pass, fifteen
    // weigh 7.5 and fail.
    if (titleLength > 30 || titleLength < 8)
        putError(errors, "title_length_error", translated("platform.publish.bjh.titleHintTextLength"));
    if (draft.viewBjhMedia) {
        auto converting = baijiahaoContentHtml(view.content);
        const QString html = co_await std::move(converting);
        // Counts image tags in the converted content: three cover images with two "<img" tags
        // fail, three tags pass.
        if (html.count(QLatin1String("<img")) < mediaCount(draft.viewBjhMedia, "image")) {
            const QString message = QStringLiteral("内容中包含的图片数量不能少于封面图片数量");
            logDebug(QStringLiteral("【baijiahao:") + message);
            putError(errors, "content_image_error", message);
        }
    }
}

QCoro::Task<> validatePendingPost(ViewToutiaoEntity draft, workspace::ViewEntity view, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    const qsizetype count = mediaCount(draft.viewToutiaoMedia);
    const CoverType coverType = coverTypeFromWire(draft.coverType);
    // A post without a cover is accepted here, while Baijiahao refuses one.
    if (coverType == CoverType::None)
        logDebug(QStringLiteral("CoverType None"));
    else if ((coverType == CoverType::Single && count == 0) || (coverType == CoverType::Triple && count != 3)
             || coverType == CoverType::Custom)
        putError(errors, "image_count_error", translated("platform.publish.toutiao.uploadCoverError"));
    // Too short and too long share one message; a forbidden character or an empty title gives the
    // other.
    switch (checkTitle(draft.name)) {
    case TitleCheckResult::tooShort:
    case TitleCheckResult::tooLong:
        putError(errors, "title_error", translated("platform.publish.toutiao.titleErrorLength"));
        break;
    case TitleCheckResult::invalidCharacter:
        putError(errors, "title_error", translated("platform.publish.toutiao.titleErrorCharInvalid"));
        break;
    case TitleCheckResult::valid:
        break;
    }
    if (viewPlainText(view).isEmpty())
        putError(errors, "content_error", translated("platform.publish.toutiao.contentLengthError"));
}

QCoro::Task<> validatePendingPost(ViewXhsEntity draft, workspace::ViewEntity, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    if (!draft.viewXhsMedia || draft.viewXhsMedia->empty())
        putError(errors, "image_size_error", translated("platform.publish.xhs.uploadImageErrorAtLeastOne"));
    if (codePoints(draft.publishContent) > 1000)
        putError(errors, "content_length_error", translated("platform.publish.xhs.contentLengthOverLimit"));
    if (draft.viewXhsMedia) {
        int n = 0;
        // Pictures are measured one after another and share one key, so with several bad ones the
        // message names the last. Numbers start at 1: the second picture gives "2th,".
        for (const ViewXhsMedia& row : *draft.viewXhsMedia) {
            ++n;
            auto sizing = cachedImageSize(row.mediaURL);
            const qint64 size = co_await std::move(sizing);
            if (size < kMinImageBytes || size > k20MiB)
                putError(errors, "image_size_error",
                         QString::number(n) + QStringLiteral("th,") + translated("platform.publish.xhs.coverImageSizeError"));
        }
    }
    if (codePoints(draft.name) > 20)
        putError(errors, "title_length_error", QStringLiteral("标题长度不能超过 20 个字符"));
}

QCoro::Task<> validatePendingPost(ViewZhihuEntity draft, workspace::ViewEntity view, Json& errors)
{
    auto login = loginTest(draft, errors);
    co_await std::move(login);
    const QString text = viewPlainText(view);
    logDebug(QStringLiteral("【zhihu:待发布数据】 explainContent: ") + text);
    // Nine code points are the least that passes; a view whose content cannot be read counts as 0
    // and fails.
    if (codePoints(text) < 9)
        putError(errors, "content_length_error", translated("platform.publish.zhihu.contentLengthError"));
    const qsizetype titleLength = codePoints(draft.name);
    if (titleLength < 2 || titleLength > 100)
        putError(errors, "title_length_error", translated("platform.publish.zhihu.titleHintTextLength"));
    const Json topics = parseJson(draft.bindTopics).value_or(Json(Json::value_t::discarded));
    // No topics can show up as unparsable text, null, or an empty array or object; each gives the
    // same message. One to three topics pass, a fourth brings the other message.
    if (topics.is_discarded() || topics.is_null() || (topics.is_structured() && topics.empty()))
        putError(errors, "bind_topics", translated("platform.publish.zhihu.bindTopicsErrorAtLeastOne"));
    else if (topics.is_structured() && topics.size() > 3)
        putError(errors, "bind_topics", translated("platform.publish.zhihu.bindTopicsErrorNotAllowExceed"));
    // The cover is optional, and just the first picture is measured. Sizes from 500 bytes to 10
    // MiB pass, both ends included.
    if (draft.viewZhihuMedia && !draft.viewZhihuMedia->empty()) {
        auto sizing = cachedImageSize(draft.viewZhihuMedia->front().mediaURL);
        const qint64 size = co_await std::move(sizing);
        if (size < kMinImageBytes || size > k10MiB)
            putError(errors, "image_size_error", translated("platform.publish.zhihu.coverImageSizeError"));
    }
}

} // namespace ltt::publish
