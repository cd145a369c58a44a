/*
 * Builds the back-end requests of pending posts and picks the publisher object for each post. A
 * constant table per platform holds the path word, the kind of converted text and the accepted
 * update keys; createDraft and update read it through m_traits, so neither branches on a platform
 * name. Publishers are obtained through makePublisher, which asks an installed factory first and
 * otherwise builds the class matching the record type. A factory therefore has to be registered
 * before the publishers it should supply are requested.
 */
#include "publish/state/platform_publisher.h"

#include "core/api_client.h"
#include "core/logging.h"
#include "editor/convert/platform_converters.h"
#include "models/errors.h"
#include "publish/state/platform_text.h"
#include "publish/state/publish_validation.h"

#include <map>

namespace ltt::publish {

// One accepted key of an update: where it goes on the wire and how a missing value travels.
struct UpdateKey {
    enum class Rule {
        WhenPresent,  // only when the data holds the key; null goes as null
        CookieAlways, // always; a missing or null value goes as ""
        // Like WhenPresent, except that a null value goes as "".
        CookieWhenPresent,
    };
    const char* dataKey;
    const char* wireKey;
    Rule rule = Rule::WhenPresent;
};

// The converted text a creation carries besides the ids.
enum class DraftText { None, VideoDescription, XiaohongshuNote };

// One row of constants per platform. Publishers keep a reference to their row, not a copy, so a
// row has to live as long as the program does.
struct PlatformTraits {
    // Compared with the requested key in publisherForDraft and publisherForPlatform; platform()
    // reads it as Latin-1.
    const char* key;
    // Not interchangeable with key: "baijiahao" has the word "bjh" and "xiaohongshu" has "xhs".
    const char* word; // of the back-end paths
    DraftText draftText;
    // Doubles as a filter: updateBody walks this list, so a data key that is not listed here never
    // reaches the request.
    std::vector<UpdateKey> updateKeys;
};

namespace {

using Rule = UpdateKey::Rule;
// Shared by six of the tables; Zhihu's spells out its own two entries because they follow the
// other cookie rule.
constexpr UpdateKey kCookieOp {"cookieOp", "cookie_op", Rule::CookieAlways};
constexpr UpdateKey kCookieId {"cookieID", "cookie_id", Rule::CookieAlways};

// Keys such as "cover_type" and "categorys" are spelled alike on both sides; the spelling is part
// of the request and can't be tidied on one side alone.
const PlatformTraits kBjh {"baijiahao", "bjh", DraftText::None,
                           {{"name", "name"}, {"publishContent", "publish_content"}, {"topics", "topics"}, {"ats", "ats"},
                            {"categorys", "categorys"}, kCookieOp, kCookieId, {"location", "location"},
                            {"public", "public"}, {"immediatelyPublish", "immediately_publish"},
                            {"cover_type", "cover_type"}, {"delayAt", "delay_at"}}};
const PlatformTraits kDouyin {"douyin", "douyin", DraftText::VideoDescription,
                              {{"name", "name"}, kCookieOp, kCookieId, {"location", "location"}, {"topics", "topics"},
                               {"ats", "ats"}, {"immediatelyPublish", "immediately_publish"}, {"delayAt", "delay_at"},
                               {"videoDesc", "video_desc"}, {"collection", "collection"},
                               {"extReading", "ext_reading"}, {"public", "public"}, {"allowSave", "allow_save"},
                               {"event", "event"}}};
// The visibility setting has its own key here, "visibilityType"; a "public" value in the data is
// dropped.
const PlatformTraits kKuaishou {"kuaishou", "kuaishou", DraftText::VideoDescription,
                                {{"name", "name"}, kCookieOp, kCookieId, {"location", "location"}, {"topics", "topics"},
                                 {"ats", "ats"}, {"immediatelyPublish", "immediately_publish"}, {"delayAt", "delay_at"},
                                 {"videoDesc", "video_desc"}, {"domain", "domain"},
                                 {"individualize", "individualize"}, {"collection", "collection"},
                                 {"visibilityType", "visibility_type"}, {"event", "event"}}};
const PlatformTraits kShipinhao {"shipinhao", "shipinhao", DraftText::VideoDescription,
                                 {{"name", "name"}, kCookieOp, kCookieId, {"location", "location"},
                                  {"topics", "topics"}, {"ats", "ats"}, {"immediatelyPublish", "immediately_publish"},
                                  {"delayAt", "delay_at"}, {"videoDesc", "video_desc"},
                                  {"collection", "collection"}, {"extReading", "ext_reading"}, {"event", "event"}}};
// Has no entries for topics, ats or delayed publishing, so an update holding those keys leaves
// them out.
const PlatformTraits kToutiao {"toutiao", "toutiao", DraftText::None,
                               {{"name", "name"}, {"syncWeiToutiao", "sync_wei_toutiao"},
                                {"creationDeclare", "creation_declare"}, {"articleAdType", "article_ad_type"},
                                {"location", "location"}, {"cover_type", "cover_type"},
                                {"claimOrigin", "claim_origin"}, {"claimExclusive", "claim_exclusive"}, kCookieOp,
                                kCookieId}};
// "publish_content" is also the field createDraft fills for this platform, so creation and update
// write the same wire key.
const PlatformTraits kXhs {"xiaohongshu", "xhs", DraftText::XiaohongshuNote,
                           {{"name", "name"}, {"publishContent", "publish_content"}, {"topics", "topics"},
                            {"ats", "ats"}, kCookieOp, kCookieId, {"location", "location"},
                            {"cover_type", "cover_type"}, {"public", "public"},
                            {"immediatelyPublish", "immediately_publish"}, {"delayAt", "delay_at"}}};
// Zhihu's creation statement leaves under Toutiao's wire key; its cookie keys only when given.
const PlatformTraits kZhihu {"zhihu", "zhihu", DraftText::None,
                             {{"name", "name"}, {"bindTopics", "bind_topics"},
                              {"creationStatement", "creation_declare"}, {"cover", "cover"}, {"event", "event"},
                              {"cookieOp", "cookie_op", Rule::CookieWhenPresent},
                              {"cookieID", "cookie_id", Rule::CookieWhenPresent}}};

// Declared without a general definition, so a record type that lacks a specialization breaks the
// build instead of picking up another platform's table.
template <typename Record>
const PlatformTraits& traitsOf();
template <> const PlatformTraits& traitsOf<ViewBjhEntity>() { return kBjh; }
template <> const PlatformTraits& traitsOf<ViewDouyinEntity>() { return kDouyin; }
template <> const PlatformTraits& traitsOf<ViewKuaishouEntity>() { return kKuaishou; }
template <> const PlatformTraits& traitsOf<ViewShipinhaoEntity>() { return kShipinhao; }
template <> const PlatformTraits& traitsOf<ViewToutiaoEntity>() { return kToutiao; }
template <> const PlatformTraits& traitsOf<ViewXhsEntity>() { return kXhs; }
template <> const PlatformTraits& traitsOf<ViewZhihuEntity>() { return kZhihu; }

// The map is a function-local static: it is built on the first call, so a registration made during
// static initialization finds it ready.
std::map<QString, PublisherFactory>& installedFactories()
{
    static std::map<QString, PublisherFactory> factories;
    return factories;
}

// The built-in class of each record type.
template <typename Record>
struct BuiltInPublisher;
template <> struct BuiltInPublisher<ViewBjhEntity> { using type = BjhPublisher; };
template <> struct BuiltInPublisher<ViewDouyinEntity> { using type = DouyinPublisher; };
template <> struct BuiltInPublisher<ViewKuaishouEntity> { using type = KuaishouPublisher; };
template <> struct BuiltInPublisher<ViewShipinhaoEntity> { using type = ShipinhaoPublisher; };
template <> struct BuiltInPublisher<ViewToutiaoEntity> { using type = ToutiaoPublisher; };
template <> struct BuiltInPublisher<ViewXhsEntity> { using type = XhsPublisher; };
template <> struct BuiltInPublisher<ViewZhihuEntity> { using type = ZhihuPublisher; };

// Answers null when the installed factory does, or when no record type is visited for the key. An
// installed factory wins even without a draft and then receives an empty optional. Callers check
// the result's platform, since a factory may answer any publisher.
std::unique_ptr<PlatformPublisher> makePublisher(const QString& key, std::optional<PendingPost> draft)
{
    if (const auto it = installedFactories().find(key); it != installedFactories().end())
        return it->second(std::move(draft));
    std::unique_ptr<PlatformPublisher> publisher;
    // The visitor passes a tag whose nested type is the record type, which turns the run-time key
    // into the compile-time choice of a class.
    visitRecordType(key, [&](auto type) {
        using Record = typename decltype(type)::type;
        using Publisher = typename BuiltInPublisher<Record>::type;
        // std::get throws std::bad_variant_access if the draft holds another platform's record, so
        // the key has to come from the draft itself, as in publisherForDraft.
        publisher = draft ? std::make_unique<Publisher>(std::get<Record>(std::move(*draft))) : std::make_unique<Publisher>();
    });
    return publisher;
}

// The cookie fields travel as text even when unset, hence "" in place of null.
Json cookieValue(const Json& value)
{
    return value.is_null() ? Json("") : value;
}

// Decodes the data as the record type of the given platform. A failed decoding answers none and
// fills error; if no type is visited for the platform, the answer is none and error stays as it
// was.
std::optional<PendingPost> readPendingPost(const QString& platform, const Json& data, QString* error)
{
    std::optional<PendingPost> post;
    visitRecordType(platform, [&](auto type) {
        auto record = decltype(type)::type::fromJson(data);
        if (record.ok())
            post = PendingPost(std::move(record).value());
        else
            *error = record.error().message;
    });
    return post;
}

const QString kUnknownPublisherType = QStringLiteral("Unknown publisher type.");

} // namespace

Json PublishResult::toJson() const
{
    // A default-constructed Json is null, so the four keys are present whatever the platform
    // reported.
    const auto text = [](const std::optional<QString>& value) { return value ? Json(toStd(*value)) : Json(); };
    return Json {{"publish_id", text(publishId)}, {"doc_id", text(docId)}, {"title", text(title)}, {"cover", text(cover)}};
}

PlatformPublisher::PlatformPublisher(const PlatformTraits& traits, std::optional<PendingPost> draft)
    : m_traits(traits), m_draft(std::move(draft))
{
}

PlatformPublisher::~PlatformPublisher() = default;

QString PlatformPublisher::platform() const
{
    return QString::fromLatin1(m_traits.key);
}

// The view and the ids are taken by value because the coroutine still reads them after its first
// suspension.
QCoro::Task<bool> PlatformPublisher::createDraft(workspace::ViewEntity view, QStringList accountIds) const
{
    const QString word = platform();
    // Covers the text conversion as well as the request: an error raised by a converter ends in
    // the log and a false answer.
    try {
        ApiClient client = apiClient();
        Json body {{"view_id", toStd(view.id)}};
        if (m_traits.draftText != DraftText::None) {
            // Both converters are locals of this block because the conversion takes its converter
            // by reference and must find it alive until the co_await is done.
            const convert::VideoDescriptionConverter videoConverter;
            const convert::XiaohongshuTextConverter noteConverter;
            const bool isNote = m_traits.draftText == DraftText::XiaohongshuNote;
            // The cast gives both branches a common base type; without it the conditional would
            // have two unrelated classes to choose from.
            const convert::PlatformContentConverter& converter =
                isNote ? static_cast<const convert::PlatformContentConverter&>(noteConverter) : videoConverter;
            auto converting = convertDocumentToPlatformText(view.content, converter);
            body[isNote ? "publish_content" : "video_desc"] = toStd(co_await std::move(converting));
        }
        // Starts as an array so that an empty account list is sent as [] and not as null.
        Json ids = Json::array();
        for (const QString& id : accountIds)
            ids.push_back(toStd(id));
        body["cookie_ids"] = std::move(ids);
        // The path uses the table's word, the log lines the key: for Xiaohongshu the request goes
        // to /api/v1/create-xhs-view while the log says "xiaohongshu".
        auto posting = client.post(QStringLiteral("/api/v1/create-%1-view").arg(QLatin1String(m_traits.word)), body);
        const auto answer = co_await std::move(posting);
        if (!answer.ok() && answer.error().isTransportFailure())
            logError(QStringLiteral("【%1:创建待发布数据异常】").arg(word), answer.error().message);
        co_return answer.ok();
    } catch (const std::exception& error) {
        logError(QStringLiteral("【%1:创建待发布数据异常】").arg(word), error);
        co_return false;
    }
}

// For Douyin, the data {"videoDesc": "hi", "cookieID": null, "domain": 1} gives the id,
// "cookie_op" "" (missing), "cookie_id" "" (null) and "video_desc" "hi"; "domain" is not in its
// table and is dropped.
Json PlatformPublisher::updateBody(const Json& data) const
{
    // A publisher without a pending post sends an empty id.
    Json body {{"id", m_draft ? toStd(pendingPostId(*m_draft)) : std::string()}};
    for (const UpdateKey& key : m_traits.updateKeys) {
        // Data that is not an object counts as holding no keys, which leaves the id and the cookie
        // fields that are always sent.
        const bool present = data.is_object() && data.contains(key.dataKey);
        switch (key.rule) {
        case Rule::WhenPresent:
            if (present)
                body[key.wireKey] = data.at(key.dataKey);
            break;
        case Rule::CookieAlways:
            body[key.wireKey] = present ? cookieValue(data.at(key.dataKey)) : Json("");
            break;
        case Rule::CookieWhenPresent:
            if (present)
                body[key.wireKey] = cookieValue(data.at(key.dataKey));
            break;
        }
    }
    return body;
}

// Three outcomes give none: a transport failure (logged), a refusal by the back end (silent) and
// an answer that does not decode as this platform's record (logged).
QCoro::Task<std::optional<PendingPost>> PlatformPublisher::update(Json data) const
{
    const QString word = platform();
    const QString failure = QStringLiteral("【%1:待发布数据更新异常】").arg(word);
    const Json body = updateBody(data);
    logDebug(QStringLiteral("【%1:待发布数据更新】 ").arg(word) + jsonText(body));
    auto posting = apiClient().post(QStringLiteral("/api/v1/update-%1-view").arg(QLatin1String(m_traits.word)), body);
    const auto answer = co_await std::move(posting);
    if (!answer.ok()) {
        if (answer.error().isTransportFailure())
            logError(failure, answer.error().message);
        co_return std::nullopt;
    }
    QString error;
    // The caller gets the record as decoded from the answer; m_draft keeps the old values, so a
    // further update needs no more than its unchanged id.
    std::optional<PendingPost> stored = readPendingPost(word, answer->data, &error);
    if (!stored)
        logError(failure, error);
    co_return stored;
}

QCoro::Task<> PlatformPublisher::validate(workspace::ViewEntity)
{
    // One fixed key, so validating again replaces the message instead of adding a second one.
    m_errors["publisher"] = toStd(kUnknownPublisherType);
    co_return;
}

QCoro::Task<> PlatformPublisher::publish(workspace::ViewEntity, PublishProgress onProgress)
{
    // Without a draft or a callback there is nothing to report on or nobody to report to, so the
    // call ends silently.
    if (!m_draft || !onProgress)
        co_return;
    // The explicit return type lets the lambda answer either nullopt or a link for each record
    // type in the variant.
    const std::optional<AccountLink> link = std::visit(
        [](const auto& record) -> std::optional<AccountLink> {
            const auto& links = record.accountLinks();
            if (!links || links->empty())
                return std::nullopt;
            return AccountLink(links->front());
        },
        *m_draft);
    // A report is addressed by account id; with no first link, or no account behind it, none can
    // be sent.
    if (!link || !linkedAccount(*link))
        co_return;
    ProgressReport report;
    report.status = QStringLiteral("failed");
    report.errorCode = -1;
    report.response = toStd(kUnknownPublisherType);
    // Progress 100 together with "failed" makes this single report the final one.
    onProgress(linkedAccount(*link)->id, 100, report);
}

// The sole place where m_draft gets its value, and it stores a Record; typedDraft relies on that
// when it calls std::get without a check.
template <typename Record>
DraftPublisher<Record>::DraftPublisher(std::optional<Record> draft)
    : PlatformPublisher(traitsOf<Record>(), draft ? std::optional<PendingPost>(std::move(*draft)) : std::nullopt)
{
}

// Replaces the base's refusal. The rules write straight into errors() and read the held record in
// place, so the publisher has to outlive the task.
template <typename Record>
QCoro::Task<> DraftPublisher<Record>::validate(workspace::ViewEntity view)
{
    if (const Record* held = typedDraft()) {
        auto validating = validatePendingPost(*held, std::move(view), errors());
        co_await std::move(validating);
    }
}

// The template's members are defined in this source file, so other files can link only against the
// instantiations listed here. A further platform needs a line here, a table, and a specialization
// of both traitsOf and BuiltInPublisher.
template class DraftPublisher<ViewBjhEntity>;
template class DraftPublisher<ViewDouyinEntity>;
template class DraftPublisher<ViewKuaishouEntity>;
template class DraftPublisher<ViewShipinhaoEntity>;
template class DraftPublisher<ViewToutiaoEntity>;
template class DraftPublisher<ViewXhsEntity>;
template class DraftPublisher<ViewZhihuEntity>;

// A second registration under the same key replaces the first. Publishers already made are not
// affected.
void registerPublisherFactory(const QString& platformKey, PublisherFactory factory)
{
    if (factory)
        installedFactories()[platformKey] = std::move(factory);
    else
        installedFactories().erase(platformKey);
}

void clearPublisherFactories()
{
    installedFactories().clear();
}

// The factory gets a copy of the draft. Its answer is refused if it is null, belongs to another
// platform or dropped the draft, so callers can rely on draft() being set.
std::unique_ptr<PlatformPublisher> publisherForDraft(const PendingPost& draft)
{
    const QString key = pendingPostPlatform(draft);
    std::unique_ptr<PlatformPublisher> publisher = makePublisher(key, draft);
    if (!publisher || publisher->platform() != key || !publisher->draft())
        throw AppException(kUnknownPublisherType);
    return publisher;
}

std::unique_ptr<PlatformPublisher> publisherForPlatform(const QString& platformKey)
{
    std::unique_ptr<PlatformPublisher> publisher = makePublisher(platformKey, std::nullopt);
    // A factory that answers another platform's publisher counts as having none; unlike
    // publisherForDraft, this does not throw.
    if (publisher && publisher->platform() != platformKey)
        return nullptr;
    return publisher;
}

// The result can be shorter than the input, so positions don't correspond: if the second of three
// drafts is refused, index 1 holds the third draft's publisher. Match them through draft().
std::vector<std::unique_ptr<PlatformPublisher>> collectPublishers(const std::vector<PendingPost>& drafts)
{
    std::vector<std::unique_ptr<PlatformPublisher>> publishers;
    for (const PendingPost& draft : drafts) {
        try {
            publishers.push_back(publisherForDraft(draft));
        } catch (const AppException&) {
        }
    }
    return publishers;
}

} // namespace ltt::publish
