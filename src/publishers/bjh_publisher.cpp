/*
 * Publishes an image-and-text article to Baijiahao for the first account of a draft. The account
 * step collects the app id and two chained tokens, then the article step converts the content to
 * HTML, moves its pictures onto the site, prepares the covers and posts one sorted form. Picture
 * addresses gathered while rewriting the HTML feed the later sync and choose requests, so the
 * rewrite must run first. Failures inside the article step become an outcome with code -1, and
 * those in the account step become a failure report at 100 percent.
 */
#include "publishers/bjh_publisher.h"

#include "core/formatting.h"
#include "core/logging.h"
#include "models/errors.h"
#include "platforms/cookie_cipher.h"
#include "publish/state/publish_validation.h"
#include "publishers/image_bytes.h"

#include <QRandomGenerator>

#include <qcoro/qcorotimer.h>

#include <gumbo.h>

#include <algorithm>
#include <memory>

namespace ltt::publishers {

namespace {

// Spaces out the requests. A caller's own pause replaces the random one completely, which lets it
// control the timing.
QCoro::Task<> bjhPause(const BjhPublishOptions& options)
{
    if (options.pause) {
        auto pausing = options.pause();
        co_await std::move(pausing);
        co_return;
    }
    // bounded(501) gives 0 to 500, so the wait lies between 500 and 1000 ms, both ends included.
    co_await QCoro::sleepFor(std::chrono::milliseconds(500 + QRandomGenerator::global()->bounded(501)));
}

// The progress callback may be empty, and calling an empty std::function throws, so reports go
// through this check.
void bjhReport(const PublishProgress& onProgress, const QString& account, double percent, const ProgressReport& values = {})
{
    if (onProgress)
        onProgress(account, percent, values);
}

// ---- the HTML5 document: gumbo parses, the serialisation follows the HTML standard's.

struct GumboDeleter {
    // The options must match those given to the parse, because gumbo frees the tree with the
    // deallocator they name.
    void operator()(GumboOutput* output) const { gumbo_destroy_output(&kGumboDefaultOptions, output); }
};
using GumboDocument = std::unique_ptr<GumboOutput, GumboDeleter>;

// Gives the lower-case tag name. Gumbo has no name for a tag it doesn't know, so that one is cut
// out of the source text: an opening tag written as Foo-Bar with attributes comes back as
// "foo-bar". This reads the parsed buffer, which must still be alive.
QString bjhTagName(const GumboElement& element)
{
    if (element.tag != GUMBO_TAG_UNKNOWN)
        return QString::fromUtf8(gumbo_normalized_tagname(element.tag));
    // Works on a copy because gumbo_tag_from_original_text shortens the piece in place, and the
    // tree's own piece should stay whole.
    GumboStringPiece original = element.original_tag;
    gumbo_tag_from_original_text(&original);
    return QString::fromUtf8(original.data, qsizetype(original.length)).toLower();
}

// Escapes in a single pass over the characters, so the ampersands it writes are not escaped again.
// Angle brackets are replaced in text but kept in attribute values, while double quotes are
// replaced in attribute values but kept in text. The parser has already decoded entities, so
// leaving this out would turn a literal bracket in the text into markup.
QString escapeBjhText(const QString& text, bool attribute)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QChar(0xA0))
            out += QStringLiteral("&nbsp;");
        else if (attribute && c == QLatin1Char('"'))
            out += QStringLiteral("&quot;");
        else if (!attribute && c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (!attribute && c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// Elements that are written without children and without an end tag. Expects a lower-case name, as
// bjhTagName gives it.
bool isVoidTag(const QString& tag)
{
    static const QStringList tags {QStringLiteral("area"), QStringLiteral("base"), QStringLiteral("br"),     QStringLiteral("col"),
                                   QStringLiteral("embed"), QStringLiteral("hr"), QStringLiteral("img"),     QStringLiteral("input"),
                                   QStringLiteral("link"), QStringLiteral("meta"), QStringLiteral("source"), QStringLiteral("track"),
                                   QStringLiteral("wbr"),  QStringLiteral("param"), QStringLiteral("keygen")};
    return tags.contains(tag);
}

// Elements whose text is written as it stands. Escaping inside a script or style would change its
// meaning, since a parser does not decode entities there.
bool isRawTextTag(const QString& tag)
{
    static const QStringList tags {QStringLiteral("style"), QStringLiteral("script"), QStringLiteral("xmp"), QStringLiteral("iframe"),
                                   QStringLiteral("noembed"), QStringLiteral("noframes"), QStringLiteral("plaintext")};
    return tags.contains(tag);
}

// Replacement "src" values by the img element they belong to.
using ImageAddresses = std::vector<std::pair<const GumboNode*, QString>>;

// Appends a node and its subtree to out, depth first. An img listed in placed gets its new address
// in both "src" and "data-bjh-origin-src"; other attributes and nodes keep their content.
// rawParent says whether the enclosing element takes its text unescaped. The entries are matched
// by node pointer, so placed must come from the same parsed tree.
void serialiseNode(const GumboNode* node, const ImageAddresses& placed, bool rawParent, QString& out)
{
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_WHITESPACE:
    case GUMBO_NODE_CDATA: {
        const QString text = QString::fromUtf8(node->v.text.text);
        out += rawParent ? text : escapeBjhText(text, false);
        return;
    }
    case GUMBO_NODE_COMMENT:
        out += QStringLiteral("<!--") + QString::fromUtf8(node->v.text.text) + QStringLiteral("-->");
        return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    default:
        return;
    }
    const GumboElement& element = node->v.element;
    const QString tag = bjhTagName(element);
    const auto replacement = std::find_if(placed.begin(), placed.end(), [node](const auto& entry) { return entry.first == node; });
    out += QLatin1Char('<') + tag;
    bool wroteOrigin = false;
    for (unsigned i = 0; i < element.attributes.length; ++i) {
        const auto* attribute = static_cast<const GumboAttribute*>(element.attributes.data[i]);
        const QString name = QString::fromUtf8(attribute->name);
        QString value = QString::fromUtf8(attribute->value);
        // Existing attributes are overwritten where they stand, which keeps the attribute order
        // and avoids writing the same name twice.
        if (replacement != placed.end() && (name == QLatin1String("src") || name == QLatin1String("data-bjh-origin-src"))) {
            value = replacement->second;
            wroteOrigin = wroteOrigin || name == QLatin1String("data-bjh-origin-src");
        }
        out += QLatin1Char(' ') + name + QStringLiteral("=\"") + escapeBjhText(value, true) + QLatin1Char('"');
    }
    // Adds whichever of the two attributes the loop did not meet. An image with just "data-src"
    // keeps that attribute unchanged and gains both "src" and "data-bjh-origin-src" with the
    // placed address.
    if (replacement != placed.end()) {
        if (!gumbo_get_attribute(&element.attributes, "src"))
            out += QStringLiteral(" src=\"") + escapeBjhText(replacement->second, true) + QLatin1Char('"');
        if (!wroteOrigin)
            out += QStringLiteral(" data-bjh-origin-src=\"") + escapeBjhText(replacement->second, true) + QLatin1Char('"');
    }
    out += QLatin1Char('>');
    // Returning here leaves out the end tag as well, which void elements must not have.
    if (isVoidTag(tag))
        return;
    const GumboVector& children = node->type == GUMBO_NODE_TEMPLATE ? element.children : element.children;
    for (unsigned i = 0; i < children.length; ++i)
        serialiseNode(static_cast<const GumboNode*>(children.data[i]), placed, isRawTextTag(tag), out);
    out += QStringLiteral("</") + tag + QLatin1Char('>');
}

// Collects the img elements in document order, and templates are searched too. The pointers belong
// to the parsed tree and are valid as long as it is.
void collectImages(const GumboNode* node, std::vector<const GumboNode*>& images)
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE)
        return;
    if (node->v.element.tag == GUMBO_TAG_IMG)
        images.push_back(node);
    const GumboVector& children = node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        collectImages(static_cast<const GumboNode*>(children.data[i]), images);
}

// "src" wins over "data-src" whenever it is present, even with an empty value. An empty result
// makes the caller leave that image as it is.
QString imageSource(const GumboNode* image)
{
    for (const char* name : {"src", "data-src"}) {
        if (const GumboAttribute* attribute = gumbo_get_attribute(&image->v.element.attributes, name))
            return QString::fromUtf8(attribute->value);
    }
    return {};
}

// ---- placing a picture on the site

struct PlacedImage {
    // Empty when the picture could not be placed; callers test this field for failure.
    QString address;
    std::optional<qint64> width;
    std::optional<qint64> height;
    // The site's message from fetching the picture by address. It stays set when the upload is
    // tried afterwards, so the cover errors can quote it.
    QString message;
};

// Gets a picture onto the site in up to two ways. For an http or https source the site is first
// asked to fetch the address itself; if that gives no address, or the source is something else
// such as a local path, the bytes are read here and uploaded. Unreadable bytes raise an exception,
// but an upload answer without an address returns an empty one, which the caller must check. The
// client is held by reference and must outlive the task.
QCoro::Task<PlacedImage> placeBjhImage(const BjhSiteClient& client, qint64 appId, QString source)
{
    PlacedImage placed;
    if (source.toLower().startsWith(QLatin1String("http"))) {
        auto dumping = client.getImgFromUrl(source);
        const Json answer = co_await std::move(dumping);
        const Json& data = jsonMember(answer, "data");
        placed.address = jsonString(data, "bos_url");
        placed.message = jsonString(answer, "errmsg");
        // A size the answer leaves out is none, not 0: the crop box then asks for the widest.
        if (!jsonMember(data, "width").is_null())
            placed.width = bjhNumber(data, "width");
        if (!jsonMember(data, "height").is_null())
            placed.height = bjhNumber(data, "height");
    }
    // Sizes from the failed fetch are dropped, so the uploaded picture goes on with unknown
    // dimensions and the callers apply their own defaults.
    if (placed.address.isEmpty()) {
        placed.width.reset();
        placed.height.reset();
        auto reading = fetchImageBytes(source);
        const std::optional<QByteArray> bytes = co_await std::move(reading);
        if (!bytes)
            throw AppException(QStringLiteral("图片读取失败-") + source);
        auto uploading = client.uploadBjhPicture(appId, *bytes);
        const Json answer = co_await std::move(uploading);
        placed.address = jsonString(jsonMember(answer, "ret"), "bos_url");
    }
    co_return placed;
}

QString bjhCompactJson(const Json& value)
{
    return jsonText(value);
}

} // namespace

// The data in the shape used for the debug log. Absent covers become null rather than an empty
// array, and the cover sizes are always null here.
Json BjhPublishData::toJson() const
{
    Json coversJson = nullptr;
    if (covers) {
        coversJson = Json::array();
        for (const QString& cover : *covers)
            coversJson.push_back(Json {{"pathOrUrl", toStd(cover)}, {"width", nullptr}, {"height", nullptr}});
    }
    return Json {{"taskId", toStd(taskId)},
                 {"pubType", 1},
                 {"title", toStd(title)},
                 {"subTitle", nullptr},
                 {"covers", coversJson},
                 {"verticalCover", verticalCover ? Json(toStd(*verticalCover)) : Json(nullptr)},
                 {"verticalCoverWidth", nullptr},
                 {"verticalCoverHeight", nullptr},
                 {"content", toStd(content)},
                 {"publishTime", publishTime}};
}

Json BjhPublishOutcome::toJson() const
{
    return Json {{"code", code}, {"msg", toStd(msg)}, {"data", nullptr}, {"taskId", toStd(taskId)}, {"errorInfo", toStd(errorInfo)},
                 {"publishId", toStd(publishId)}, {"mediaContent", nullptr}};
}

// Picks title, covers and publish time out of the draft. A draft without a media list raises an
// exception, while an empty list is accepted and gives no covers. The content set here is replaced
// by the view's content in publishBjhAccount.
BjhPublishData buildBjhPublishData(const publish::ViewBjhEntity& draft, const QString& accountId)
{
    BjhPublishData data;
    // The account id serves as the task id, and later as the key for progress reports and log
    // lines.
    data.taskId = accountId;
    data.title = draft.name;
    data.content = draft.publishContent;
    if (!draft.viewBjhMedia)
        throw AppException(QStringLiteral("百家号待发布数据没有媒体列表"));
    QStringList items;
    for (const publish::ViewBjhMedia& media : *draft.viewBjhMedia)
        items.append(media.mediaURL);
    if (!items.isEmpty()) {
        // Types 3, 0 and -1 ask for three covers and other types for one. With five pictures, type
        // 3 takes the first three and type 1 the first. With two pictures, type 3 sets no covers
        // at all, and so no vertical cover either.
        const bool several = draft.coverType == 3 || draft.coverType == 0 || draft.coverType == -1;
        if (!several)
            data.covers = QStringList {items.front()};
        else if (items.size() >= 3)
            data.covers = items.mid(0, 3);
        if (data.covers)
            data.verticalCover = data.covers->front();
    }
    if (!draft.immediatelyPublish) {
        const std::optional<QDateTime> time = draft.delayAt ? parseDelayAt(*draft.delayAt) : std::nullopt;
        // A time that is missing or can't be parsed is logged and leaves publishTime at its
        // initial value; the form sends a timer only for a value above 0.
        if (time)
            data.publishTime = time->toSecsSinceEpoch();
        else
            logDebug(QStringLiteral("【") + accountId + QStringLiteral("】定时发送时间解析失败: ")
                     + (draft.delayAt ? QStringLiteral("not a date and time: ") + *draft.delayAt : QStringLiteral("no delay_at")));
    }
    return data;
}

QCoro::Task<QString> bjhDocumentToHtml(std::optional<QString> content)
{
    auto converting = publish::baijiahaoContentHtml(std::move(content));
    auto html = co_await std::move(converting);
    co_return html;
}

// Parses the HTML, places each picture on the site and writes the document out again with the new
// addresses. Every placed address is also appended to synced in document order, and a picture used
// twice is placed twice. The client and synced are references that must outlive the task. Raises
// an exception when there is no img element or when a picture with a source can't be placed.
QCoro::Task<QString> rewriteBjhContentImages(const BjhSiteClient& client, qint64 appId, QString html, std::vector<BjhSyncedImage>& synced,
                                             BjhPublishOptions options)
{
    // Must stay declared before the document: gumbo's tag pieces point into this buffer, and
    // locals are destroyed in reverse order.
    const QByteArray utf8 = html.toUtf8();
    const GumboDocument document(gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), utf8.size()));
    std::vector<const GumboNode*> images;
    collectImages(document->root, images);
    if (images.empty())
        throw AppException(QStringLiteral("正文中至少需要一张图片"));
    ImageAddresses placed;
    for (const GumboNode* image : images) {
        auto pausing = bjhPause(options);
        co_await std::move(pausing);
        QString source = imageSource(image);
        // Images without a source stay in the HTML untouched and add nothing to synced, so synced
        // can end up empty even though images were found.
        if (source.isEmpty())
            continue;
        if (source.startsWith(QLatin1String("//")))
            source.prepend(QStringLiteral("http:"));
        auto placing = placeBjhImage(client, appId, source);
        const PlacedImage result = co_await std::move(placing);
        if (result.address.isEmpty())
            throw AppException(QStringLiteral("图片上传失败-") + source);
        placed.emplace_back(image, result.address);
        synced.push_back({result.address});
    }
    QString out;
    // The walk starts at the root html element, so a doctype or a comment outside it is not
    // written.
    serialiseNode(document->root, placed, false, out);
    co_return out;
}

// Places and crops each cover, then builds the two parallel JSON lists of the form, one entry per
// source in the same order. A cover that can't be placed ends the publication, but a failed crop
// does not: the uncropped picture is used instead.
QCoro::Task<BjhCovers> prepareBjhCovers(const BjhSiteClient& client, qint64 appId, QStringList sources, BjhPublishOptions options)
{
    BjhCovers covers;
    for (const QString& source : sources) {
        auto placing = placeBjhImage(client, appId, source);
        const PlacedImage placed = co_await std::move(placing);
        if (placed.address.isEmpty())
            throw AppException(QStringLiteral("图片上传失败-") + placed.message + QLatin1Char('-') + source);
        const QString encoded = platforms::encodeUriComponent(placed.address);
        // Declared outside the try because both are read after it. If the cut fails after a
        // successful recommendation, coord still holds the recommended box while cut stays null.
        Json coord;
        Json cut;
        try {
            auto pausing = bjhPause(options);
            co_await std::move(pausing);
            // Unknown dimensions are sent as 4096, which happens for pictures that were uploaded
            // as bytes.
            auto recommending = client.getCoordRcmdAsync(placed.width.value_or(4096), placed.height.value_or(4096), encoded,
                                                         QStringLiteral("news"));
            coord = jsonMember(co_await std::move(recommending), "data");
            auto pausingAgain = bjhPause(options);
            co_await std::move(pausingAgain);
            // Width and height are tested for absence so that a missing one falls back to 4096
            // instead of giving an empty crop.
            const bool hasW = !jsonMember(coord, "w").is_null();
            const bool hasH = !jsonMember(coord, "h").is_null();
            auto cutting = client.cutBjhPicture(bjhNumber(coord, "x"), bjhNumber(coord, "y"), hasW ? bjhNumber(coord, "w") : 4096,
                                                hasH ? bjhNumber(coord, "h") : 4096, encoded, QStringLiteral("news"));
            cut = jsonMember(co_await std::move(cutting), "data");
        } catch (const std::exception& error) {
            qDebug().noquote() << "百家号封面裁剪失败:" << redactSecrets(QString::fromUtf8(error.what()));
        }
        const QString cutSrc = jsonString(cut, "src");
        const QString originSrc = jsonString(cut, "origin_src");
        // Same fallback as in the cut request, so that cropData agrees with the box that was asked
        // for. A recommended 1200 by 700 is sent and recorded as such; without a recommendation
        // both places hold 4096 by 4096.
        const qint64 width = jsonMember(coord, "w").is_null() ? 4096 : bjhNumber(coord, "w");
        const qint64 height = jsonMember(coord, "h").is_null() ? 4096 : bjhNumber(coord, "h");
        covers.coverImages.push_back(Json {{"src", toStd(cutSrc.isEmpty() ? placed.address : cutSrc)},
                                           {"cropData", {{"x", bjhNumber(coord, "x")}, {"y", bjhNumber(coord, "y")}, {"width", width}, {"height", height}}},
                                           {"machine_chooseimg", 0},
                                           {"isLegal", 1}});
        // The first non-empty address is taken: the cut answer's origin, then its cropped picture,
        // then the placed one. The last is never empty here, because an empty address raised an
        // exception above.
        const QString mapSrc = !originSrc.isEmpty() ? originSrc : !cutSrc.isEmpty() ? cutSrc : placed.address;
        covers.coverImagesMap.push_back(Json {{"src", toStd(mapSrc)}, {"originSrc", toStd(cutSrc.isEmpty() ? placed.address : cutSrc)}});
    }
    co_return covers;
}

// Places and crops the vertical cover. Unlike the other covers, the box takes its size from the
// placed picture (0 when unknown) and just its corner from the recommendation.
QCoro::Task<QString> prepareBjhVerticalCover(const BjhSiteClient& client, qint64 appId, QString source)
{
    auto placing = placeBjhImage(client, appId, source);
    const PlacedImage placed = co_await std::move(placing);
    if (placed.address.isEmpty())
        throw AppException(QStringLiteral("图片上传失败-") + placed.message + QLatin1Char('-') + source);
    const qint64 width = placed.width.value_or(0);
    const qint64 height = placed.height.value_or(0);
    Json coord;
    // A failed recommendation is ignored, and coord stays null for the cut. The cut request below
    // is outside the try, so an exception from it ends the publication.
    try {
        auto recommending = client.getCoordRcmdAsync(width, height, placed.address, QStringLiteral("newsRow"));
        coord = jsonMember(co_await std::move(recommending), "data");
    } catch (const std::exception&) {
    }
    auto cutting = client.cutBjhPicture(bjhNumber(coord, "x"), bjhNumber(coord, "y"), width, height, placed.address, QStringLiteral("newsRow"));
    const Json cut = co_await std::move(cutting);
    const QString src = jsonString(jsonMember(cut, "data"), "src");
    // A cut answer without an address falls back to the uncropped picture.
    co_return src.isEmpty() ? placed.address : src;
}

// Builds the article's form body. Names with brackets and the free-form title, content and cover
// JSON are percent-encoded here, before the pairs are joined. Without covers both cover fields are
// sent empty instead of being left out.
QString buildBjhPublishForm(const BjhPublishData& data, const QString& html, const BjhCovers& covers, const QString& verticalCover)
{
    const bool hasCovers = !covers.coverImages.empty();
    // "cover_layout" is "three" from three covers up and "one" below that, also with none. "len"
    // counts the UTF-16 units of the HTML before encoding, so two Chinese characters add 2, not
    // their 6 UTF-8 bytes.
    BjhPairs pairs {
        {QStringLiteral("_cover_images_map"), hasCovers ? platforms::encodeUriComponent(bjhCompactJson(covers.coverImagesMap)) : QString()},
        {QStringLiteral("abstract"), QString()},
        {QStringLiteral("abstract_from"), QStringLiteral("3")},
        {platforms::encodeUriComponent(QStringLiteral("activity_list[0][id]")), QStringLiteral("408")},
        {platforms::encodeUriComponent(QStringLiteral("activity_list[0][is_checked]")), QStringLiteral("0")},
        {platforms::encodeUriComponent(QStringLiteral("activity_list[1][id]")), QStringLiteral("aigc_bjh_status")},
        {platforms::encodeUriComponent(QStringLiteral("activity_list[1][is_checked]")), QStringLiteral("0")},
        {QStringLiteral("bjhtopic_id"), QString()},
        {QStringLiteral("bjhtopic_info"), QString()},
        {QStringLiteral("content"), platforms::encodeUriComponent(html)},
        {QStringLiteral("cover_images"), hasCovers ? platforms::encodeUriComponent(bjhCompactJson(covers.coverImages)) : QString()},
        {QStringLiteral("cover_layout"), covers.coverImages.size() < 3 ? QStringLiteral("one") : QStringLiteral("three")},
        {QStringLiteral("cover_source"), QStringLiteral("upload")},
        {QStringLiteral("isBeautify"), QStringLiteral("false")},
        {QStringLiteral("len"), QString::number(html.size())},
        {QStringLiteral("original_status"), QStringLiteral("0")},
        {QStringLiteral("source"), QStringLiteral("choose-remote")},
        {QStringLiteral("source_reprinted_allow"), QStringLiteral("0")},
        {QStringLiteral("subtitle"), QString()},
        {QStringLiteral("title"), platforms::encodeUriComponent(data.title)},
        {QStringLiteral("type"), QStringLiteral("news")},
        {QStringLiteral("usingImgFilter"), QStringLiteral("false")},
        {QStringLiteral("vertical_cover"), verticalCover},
    };
    // The timer fields exist just for a scheduled article. They are appended at the end and find
    // their place in the sort below, where "timer_time" lands before "title".
    if (data.publishTime > 0) {
        pairs.emplace_back(QStringLiteral("clue"), QString());
        pairs.emplace_back(QStringLiteral("timer_time"), QString::number(data.publishTime));
    }
    // By character code, as the names stand after encoding.
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return bjhJoinPairs(pairs);
}

// Runs the article through its requests in a fixed order and returns the outcome. Standard
// exceptions do not leave this method: they become code -1 with a fixed message, while errorInfo
// keeps the redacted cause. The client is a reference and must outlive the task.
QCoro::Task<BjhPublishOutcome> publishBjhImageText(const BjhSiteClient& client, qint64 appId, BjhPublishData data, QString publishToken,
                                                   PublishProgress onProgress, BjhPublishOptions options)
{
    const QString id = data.taskId;
    logDebug(QStringLiteral("【") + id + QStringLiteral(":百家号图文发布】 ") + data.title);
    BjhPublishOutcome outcome;
    outcome.taskId = id;
    try {
        auto keywording = client.recommendBjhKeywords(data.title, data.content);
        const Json keywords = co_await std::move(keywording);
        BjhPairs titlePairs {{QStringLiteral("content"), platforms::encodeUriComponent(data.content)}, {QStringLiteral("title"), platforms::encodeUriComponent(data.title)}};
        // The keywords are optional extras: an error number other than 0 leaves them out and the
        // title request goes ahead. An exception from either request still ends the publication.
        if (bjhNumber(keywords, "errno") == 0) {
            if (const QString domain = jsonString(keywords, "domain"); !domain.isEmpty())
                titlePairs.emplace_back(QStringLiteral("domain"), platforms::encodeUriComponent(domain));
            const Json& items = jsonMember(keywords, "data");
            if (items.is_array()) {
                // The name "keyword[]" repeats once per item, which is why the form is a list of
                // pairs and not a map.
                for (const Json& item : items)
                    titlePairs.emplace_back(QStringLiteral("keyword[]"), platforms::encodeUriComponent(jsonString(item, "name")));
            }
        }
        // The suggested titles are not used; the article keeps its own title.
        auto titling = client.recommendBjhTitles(bjhJoinPairs(titlePairs));
        co_await std::move(titling);
        bjhReport(onProgress, id, 30);
        auto pausing = bjhPause(options);
        co_await std::move(pausing);

        auto converting = bjhDocumentToHtml(data.content);
        const QString converted = co_await std::move(converting);
        logDebug(QStringLiteral("【") + id + QStringLiteral(":处理富文本内容】 ") + converted);
        std::vector<BjhSyncedImage> synced;
        // Fills synced while it rewrites, so synced may be read only after this task has been
        // awaited.
        auto rewriting = rewriteBjhContentImages(client, appId, converted, synced, options);
        const QString html = co_await std::move(rewriting);

        const qsizetype coverCount = data.covers ? data.covers->size() : 0;
        // Skipped when none of the images had a source. Otherwise the placed pictures are
        // announced to the site first and then offered for cover choice; both answers are just
        // logged.
        if (!synced.empty()) {
            BjhPairs sync {{platforms::encodeUriComponent(QStringLiteral("type")), platforms::encodeUriComponent(QStringLiteral("news"))}};
            for (std::size_t j = 0; j < synced.size(); ++j)
                sync.emplace_back(platforms::encodeUriComponent(QStringLiteral("urls[%1]").arg(j)), platforms::encodeUriComponent(synced[j].bosUrl));
            auto syncing = client.syncBjhChosenImages(bjhJoinPairs(sync));
            const Json syncAnswer = co_await std::move(syncing);
            logDebug(QStringLiteral("【") + id + QStringLiteral(":同步图片】 ") + jsonText(syncAnswer));
            // The choice needs a cover count, so a draft whose covers were not set stops here, for
            // example one that wanted three covers but had two pictures.
            if (coverCount == 0)
                throw AppException(QStringLiteral("没有封面图片可供选择"));
            // pic_num follows the draft's covers, not the pictures in the text: three covers give
            // "3" and a single one gives "1". The sizes are sent as 0 for each picture.
            BjhPairs choice {{platforms::encodeUriComponent(QStringLiteral("title")), platforms::encodeUriComponent(data.title)},
                             {platforms::encodeUriComponent(QStringLiteral("pic_num")), coverCount >= 3 ? QStringLiteral("3") : QStringLiteral("1")}};
            for (std::size_t j = 0; j < synced.size(); ++j) {
                choice.emplace_back(platforms::encodeUriComponent(QStringLiteral("urls[%1][url]").arg(j)), platforms::encodeUriComponent(synced[j].bosUrl));
                choice.emplace_back(platforms::encodeUriComponent(QStringLiteral("urls[%1][width]").arg(j)), QStringLiteral("0"));
                choice.emplace_back(platforms::encodeUriComponent(QStringLiteral("urls[%1][height]").arg(j)), QStringLiteral("0"));
            }
            auto choosing = client.chooseBjhImages(bjhJoinPairs(choice));
            const Json chosen = co_await std::move(choosing);
            logDebug(QStringLiteral("【") + id + QStringLiteral(":选择图片】 ") + jsonText(chosen));
        }
        auto pausingAgain = bjhPause(options);
        co_await std::move(pausingAgain);

        BjhCovers covers;
        if (data.covers) {
            auto preparing = prepareBjhCovers(client, appId, *data.covers, options);
            covers = co_await std::move(preparing);
        }
        QString vertical;
        if (data.verticalCover) {
            auto preparing = prepareBjhVerticalCover(client, appId, *data.verticalCover);
            vertical = co_await std::move(preparing);
        }
        const QString form = buildBjhPublishForm(data, html, covers, vertical);
        logDebug(QStringLiteral("百家号推送数据: ") + id + QStringLiteral(", ") + form);
        auto publishing = client.publishBjhArticle(publishToken, form);
        const Json answer = co_await std::move(publishing);
        logDebug(QStringLiteral("百家号推送返回数据: ") + id + QStringLiteral(", ") + redactSecrets(jsonText(answer)));
        outcome.code = bjhNumber(answer, "errno");
        outcome.msg = jsonString(answer, "errmsg");
        // The article id is read only from an accepted answer. It may still be empty, and the
        // caller checks for that.
        if (outcome.code == 0)
            outcome.publishId = jsonString(jsonMember(answer, "ret"), "id");
    } catch (const std::exception& error) {
        logError(QStringLiteral("【") + id + QStringLiteral(":百家号图文发布异常】"), redactSecrets(QString::fromUtf8(error.what())));
        outcome.code = -1;
        outcome.msg = QString::fromUtf8(kBjhImageTextFailed);
        outcome.errorInfo = redactSecrets(QString::fromUtf8(error.what()));
    }
    co_return outcome;
}

// Carries one account from its cookie to a final report. Each request needs something from an
// earlier one: the base token opens the edit token, and the app id and edit token go into the
// article step. Progress moves through 10, 15 and 20 here, 30 in the article step and 100 at the
// end. The client lives in this coroutine's frame, which keeps the references passed on valid.
QCoro::Task<> publishBjhAccount(workspace::ViewEntity view, publish::ViewBjhEntity draft, platforms::PlatformEntity account,
                                PublishProgress onProgress, BjhPublishOptions options)
{
    const BjhSiteClient client(platforms::buildCookieHeader(account.cookie));
    const QString id = account.id;
    try {
        BjhPublishData data = buildBjhPublishData(draft, id);
        // The view's content takes precedence over the draft's. A view without content gives an
        // empty string, which later fails for want of a picture.
        data.content = view.content.value_or(QString());
        logDebug(QStringLiteral("【") + id + QStringLiteral(":发布数据】 ") + jsonText(data.toJson()));
        bjhReport(onProgress, id, 10);

        auto asking = client.fetchBjhAppInfo();
        const Json info = co_await std::move(asking);
        // An answer without "errno" counts as a failure, so an unexpected body is not taken for
        // success.
        if (jsonMember(info, "errno").is_null() || bjhNumber(info, "errno") != 0)
            throw AppException(QStringLiteral("获取百家号用户信息失败"));
        if (!jsonMember(info, "data").is_object())
            throw AppException(QStringLiteral("百家号用户信息没有 data"));
        const Json& user = jsonMember(jsonMember(info, "data"), "user");
        if (jsonMember(user, "app_id").is_null())
            throw AppException(QStringLiteral("获取百家号用户appid失败"));
        const qint64 appId = bjhNumber(user, "app_id");
        logDebug(QStringLiteral("【") + id + QStringLiteral(":获取appid】 ") + QString::number(appId));
        bjhReport(onProgress, id, 15);

        auto basing = client.fetchBjhBaseToken();
        const BjhTokenResult base = co_await std::move(basing);
        if (base.code != 0)
            throw AppException(QStringLiteral("获取基础token失败"));
        auto editing = client.fetchBjhEditToken(base.token);
        const BjhTokenResult edit = co_await std::move(editing);
        if (edit.code != 0)
            throw AppException(QStringLiteral("获取图文发布token失败"));
        // Code 0 alone is not enough, since the article can't be posted with an empty token.
        if (edit.token.isEmpty())
            throw AppException(QStringLiteral("百家号没有给出图文发布token"));
        logDebug(QStringLiteral("【") + id + QStringLiteral(":获取文章发布token】 "));
        bjhReport(onProgress, id, 20);

        auto publishing = publishBjhImageText(client, appId, data, edit.token, onProgress, options);
        const BjhPublishOutcome outcome = co_await std::move(publishing);
        logDebug(QStringLiteral("【") + id + QStringLiteral(":发布结果】 ") + jsonText(outcome.toJson()));
        // Success needs both code 0 and an article id.
        if (outcome.code == 0 && !outcome.publishId.isEmpty()) {
            bjhReport(onProgress, id, 100, successReport(PublishResult {outcome.publishId, std::nullopt, std::nullopt, std::nullopt}, outcome.msg));
        } else {
            // An accepted answer that names no article is no publication: -1, not the site's 0.
            bjhReport(onProgress, id, 100, failureReport(outcome.code, outcome.msg));
        }
    } catch (const std::exception& error) {
        const QString message = redactSecrets(QString::fromUtf8(error.what()));
        logError(QStringLiteral("【") + id + QStringLiteral(":发布数据异常】"), message);
        // The publisher's own failures read "Exception: " and the message (AppException's text form).
        bjhReport(onProgress, id, 100, failureReport(-1, message));
    }
}

// Publishes for the draft's first account. Without an account it returns silently and onProgress
// is not called. The draft is passed on by value, so the account step works on its own copy.
QCoro::Task<> publishBaijiahao(const publish::ViewBjhEntity& draft, workspace::ViewEntity view, PublishProgress onProgress,
                               BjhPublishOptions options)
{
    const std::optional<platforms::PlatformEntity> account = firstAccount(draft);
    if (!account)
        co_return;
    auto running = publishBjhAccount(std::move(view), draft, *account, std::move(onProgress), std::move(options));
    co_await std::move(running);
}

BjhPublisher::BjhPublisher(std::optional<publish::ViewBjhEntity> draft, BjhPublishOptions options)
    : publish::BjhPublisher(std::move(draft)), m_options(std::move(options))
{
}

// Does nothing and reports nothing when no draft is held.
QCoro::Task<> BjhPublisher::publish(workspace::ViewEntity view, PublishProgress onProgress)
{
    const publish::ViewBjhEntity* held = typedDraft();
    if (!held)
        co_return;
    // Copied into this frame because typedDraft gives a pointer, and the publication suspends many
    // times before it is done.
    const publish::ViewBjhEntity draft = *held;
    auto publishing = publishBaijiahao(draft, std::move(view), std::move(onProgress), m_options);
    co_await std::move(publishing);
}

} // namespace ltt::publishers
