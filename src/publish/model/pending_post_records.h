#pragma once

// Pending posts: one platform's copy of a workspace view, kept on the back end until it is
// published, with its media and the bound accounts it goes to. Seven platforms, three records
// each. The records come only from back-end JSON and are never changed in place: a change goes
// to the back end and the record of its answer replaces the old one, so there is no
// copy-with-changes here.
//
// Reading is strict: a required key that is missing, null or of another kind fails the whole
// record; an optional key reads missing and null alike as absent, and an absent list is not an
// empty one. Numbers read as integers are cut toward zero. Settings that the panels store as
// JSON texts are kept exactly as received; the publishers parse them.

#include "models/api_result.h"
#include "models/enum_codec.h"
#include "models/json.h"
#include "models/value_record.h"
#include "platforms/platform_entity.h"

#include <QString>

#include <array>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ltt::publish {

// "cover_type" of views and pending posts: 1, 3, 0 and -1 on the wire.
LTT_ENUM(CoverType, Single = 1, Triple = 3, None = 0, Custom = -1)

// Any stored integer without a layout of its own reads as Single.
[[nodiscard]] CoverType coverTypeFromWire(qint64 value);
[[nodiscard]] constexpr qint64 coverTypeToWire(CoverType type) { return qint64(type); }

// One JSON key of a record, in the order the record writes them.
struct WireKey {
    const char* name;
    // A missing or null value reads as "{}" (the media facts of a video, which older rows lack).
    bool missingAsEmptyObject = false;
};

// The account link of one platform: ties a bound account to one pending post.
#define LTT_PENDING_POST_LINK(Name, postField, postKey)                                              \
    struct Name {                                                                                    \
        QString id;                                                                                  \
        QString fromCookieID;                                                                        \
        QString postField;                                                                           \
        QString platformUUID;                                                                        \
        QString platform;                                                                            \
        QString platformUsername;                                                                    \
        QString platformAvatar;                                                                      \
        QString ipAddress;                                                                           \
        QString createdAt;                                                                           \
        std::optional<QString> expireAt;                                                             \
        std::optional<platforms::PlatformEntity> platformEntity; /* "from_cookie", with its cookie */ \
                                                                                                     \
        static constexpr std::array kKeys {WireKey {"id"},                                           \
                                           WireKey {"from_cookie_id"},                               \
                                           WireKey {postKey},                                        \
                                           WireKey {"platform_uuid"},                                \
                                           WireKey {"platform"},                                     \
                                           WireKey {"platform_username"},                            \
                                           WireKey {"platform_avatar"},                              \
                                           WireKey {"ip_address"},                                   \
                                           WireKey {"created_at"},                                   \
                                           WireKey {"expire_at"},                                    \
                                           WireKey {"from_cookie"}};                                 \
        [[nodiscard]] static Result<Name> fromJson(const Json& json);                                \
        [[nodiscard]] Json toJson() const;                                                           \
        LTT_FIELDS(Name, id, fromCookieID, postField, platformUUID, platform, platformUsername,      \
                   platformAvatar, ipAddress, createdAt, expireAt, platformEntity)                   \
        friend bool operator==(const Name&, const Name&) = default;                                  \
    };

#define LTT_PENDING_POST_MEDIA_KEYS(postKey)                                                         \
    WireKey {"id"}, WireKey {"uuid"}, WireKey {postKey}, WireKey {"media_type"}, WireKey {"media_url"}, \
        WireKey {"description"}, WireKey {"sort_order"}

// A media row of an article platform's pending post.
#define LTT_PENDING_POST_MEDIA(Name, postField, postKey)                                             \
    struct Name {                                                                                    \
        QString id;                                                                                  \
        QString uuid;                                                                                \
        QString postField;                                                                           \
        QString mediaType; /* "image" or "video" */                                                  \
        QString mediaURL;  /* a web address, or a path on this computer */                           \
        QString description;                                                                         \
        qint64 sortOrder = 0;                                                                        \
                                                                                                     \
        static constexpr std::array kKeys {LTT_PENDING_POST_MEDIA_KEYS(postKey)};                    \
        [[nodiscard]] static Result<Name> fromJson(const Json& json);                                \
        [[nodiscard]] Json toJson() const;                                                           \
        LTT_FIELDS(Name, id, uuid, postField, mediaType, mediaURL, description, sortOrder)           \
        friend bool operator==(const Name&, const Name&) = default;                                  \
    };

// A media row of a video platform's pending post, with the facts of the video file.
#define LTT_PENDING_POST_VIDEO_MEDIA(Name, postField, postKey)                                       \
    struct Name {                                                                                    \
        QString id;                                                                                  \
        QString uuid;                                                                                \
        QString postField;                                                                           \
        QString mediaType;                                                                           \
        QString mediaURL;                                                                            \
        QString description;                                                                         \
        qint64 sortOrder = 0;                                                                        \
        QString extra = QStringLiteral("{}"); /* JSON text: "duration" (s), "width", "height" */     \
                                                                                                     \
        static constexpr std::array kKeys {LTT_PENDING_POST_MEDIA_KEYS(postKey), WireKey {"extra", true}}; \
        [[nodiscard]] static Result<Name> fromJson(const Json& json);                                \
        [[nodiscard]] Json toJson() const;                                                           \
        LTT_FIELDS(Name, id, uuid, postField, mediaType, mediaURL, description, sortOrder, extra)    \
        friend bool operator==(const Name&, const Name&) = default;                                  \
    };

LTT_PENDING_POST_LINK(ViewBjhCookieEntity, bjhViewID, "bjh_view_id")
LTT_PENDING_POST_LINK(ViewDouyinCookieEntity, douyinViewID, "douyin_view_id")
LTT_PENDING_POST_LINK(ViewKuaishouCookieEntity, kuaishouViewID, "kuaishou_view_id")
LTT_PENDING_POST_LINK(ViewShipinhaoCookieEntity, shipinhaoViewID, "shipinhao_view_id")
LTT_PENDING_POST_LINK(ViewToutiaoCookieEntity, toutiaoViewID, "toutiao_view_id")
LTT_PENDING_POST_LINK(ViewXhsCookieEntity, xhsViewID, "xhs_view_id")
LTT_PENDING_POST_LINK(ViewZhihuCookieEntity, zhihuViewID, "zhihu_view_id")

LTT_PENDING_POST_MEDIA(ViewBjhMedia, bjhViewID, "bjh_view_id")
LTT_PENDING_POST_VIDEO_MEDIA(ViewDouyinMedia, douyinViewID, "douyin_view_id")
LTT_PENDING_POST_VIDEO_MEDIA(ViewKuaishouMedia, kuaishouViewID, "kuaishou_view_id")
LTT_PENDING_POST_VIDEO_MEDIA(ViewShipinhaoMedia, shipinhaoViewID, "shipinhao_view_id")
LTT_PENDING_POST_MEDIA(ViewToutiaoMedia, toutiaoViewID, "toutiao_view_id")
LTT_PENDING_POST_MEDIA(ViewXhsMedia, xhsViewID, "xhs_view_id")
LTT_PENDING_POST_MEDIA(ViewZhihuMedia, zhihuViewID, "zhihu_view_id")

#undef LTT_PENDING_POST_LINK
#undef LTT_PENDING_POST_MEDIA_KEYS
#undef LTT_PENDING_POST_MEDIA
#undef LTT_PENDING_POST_VIDEO_MEDIA

// What every pending-post record says about its platform: the publisher's platform key and the
// short word of its back-end paths and JSON keys.
#define LTT_PENDING_POST_PLATFORM(key, word, Link, Media, links, media)                              \
    static constexpr const char* kPlatformKey = key;                                                 \
    static constexpr const char* kPlatformWord = word;                                               \
    using AccountLink = Link;                                                                        \
    using MediaRow = Media;                                                                          \
    const std::optional<std::vector<Link>>& accountLinks() const { return links; }                   \
    const std::optional<std::vector<Media>>& mediaRows() const { return media; }                     \
    [[nodiscard]] Json toJson() const;

// JSON texts: "" (and on Kuaishou "{}") stands for nothing chosen.
struct ViewBjhEntity {
    QString id;
    QString name;
    QString viewType;
    QString publishContent;
    std::optional<QString> location;   // JSON text
    bool isPublic = false;             // "public"
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;    // "yyyy-MM-dd HH:mm:ss" local time; read when not immediate
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    std::optional<QString> topics;     // JSON text
    std::optional<QString> ats;        // JSON text
    std::optional<QString> categorys;  // JSON text
    qint64 coverType = 0;
    std::optional<std::vector<ViewBjhCookieEntity>> viewBjhCookies;
    std::optional<std::vector<ViewBjhMedia>> viewBjhMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"name"}, WireKey {"view_type"}, WireKey {"publish_content"}, WireKey {"location"},
        WireKey {"public"}, WireKey {"immediately_publish"}, WireKey {"delay_at"}, WireKey {"from_view_id"},
        WireKey {"publish_status"}, WireKey {"published_at"}, WireKey {"topics"}, WireKey {"ats"},
        WireKey {"categorys"}, WireKey {"cover_type"}, WireKey {"bjh_view_cookies"}, WireKey {"bjh_view_media"}};
    [[nodiscard]] static Result<ViewBjhEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("baijiahao", "bjh", ViewBjhCookieEntity, ViewBjhMedia, viewBjhCookies, viewBjhMedia)
    LTT_FIELDS(ViewBjhEntity, id, name, viewType, publishContent, location, isPublic, immediatelyPublish, delayAt,
               fromViewID, publishStatus, publishedAt, topics, ats, categorys, coverType, viewBjhCookies, viewBjhMedia)
    friend bool operator==(const ViewBjhEntity&, const ViewBjhEntity&) = default;
};

struct ViewToutiaoEntity {
    QString id;
    qint64 pcgID = 0;                   // the site's draft id; 0 for none
    QString name;
    QString content;
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    std::optional<QString> extra;
    std::optional<QString> location;
    std::optional<qint64> syncWeiToutiao;
    std::optional<qint64> activityTag;
    std::optional<QString> creationDeclare; // "quote_instation" selects the originality claim
    std::optional<qint64> timerStatus;
    std::optional<qint64> articleAdType;
    std::optional<qint64> claimOrigin;
    std::optional<qint64> claimExclusive;
    std::optional<QString> timerTime;
    qint64 coverType = 0;
    std::optional<std::vector<ViewToutiaoCookieEntity>> viewToutiaoCookies;
    std::optional<std::vector<ViewToutiaoMedia>> viewToutiaoMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"pcg_id"}, WireKey {"name"}, WireKey {"content"}, WireKey {"view_type"},
        WireKey {"from_view_id"}, WireKey {"publish_status"}, WireKey {"published_at"}, WireKey {"extra"},
        WireKey {"location"}, WireKey {"sync_wei_toutiao"}, WireKey {"activity_tag"}, WireKey {"creation_declare"},
        WireKey {"timer_status"}, WireKey {"article_ad_type"}, WireKey {"claim_origin"}, WireKey {"claim_exclusive"},
        WireKey {"timer_time"}, WireKey {"cover_type"}, WireKey {"toutiao_view_cookies"}, WireKey {"toutiao_view_media"}};
    [[nodiscard]] static Result<ViewToutiaoEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("toutiao", "toutiao", ViewToutiaoCookieEntity, ViewToutiaoMedia, viewToutiaoCookies,
                              viewToutiaoMedia)
    LTT_FIELDS(ViewToutiaoEntity, id, pcgID, name, content, viewType, fromViewID, publishStatus, publishedAt, extra,
               location, syncWeiToutiao, activityTag, creationDeclare, timerStatus, articleAdType, claimOrigin,
               claimExclusive, timerTime, coverType, viewToutiaoCookies, viewToutiaoMedia)
    friend bool operator==(const ViewToutiaoEntity&, const ViewToutiaoEntity&) = default;
};

struct ViewXhsEntity {
    QString id;
    QString name;
    QString viewType;
    QString publishContent;
    std::optional<QString> location;   // JSON text: "poiOid", "name", "recommendType", "subname"
    bool isPublic = false;             // "public": false makes a private note
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;    // "" means none
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    std::optional<QString> topics;     // JSON text: [{"id", "name", "link", "type"}]
    qint64 coverType = 0;
    std::optional<QString> ats;        // JSON text: [{"user_id", "name", "user_base_dto"}]
    std::optional<std::vector<ViewXhsCookieEntity>> viewXhsCookies;
    std::optional<std::vector<ViewXhsMedia>> viewXhsMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"name"}, WireKey {"view_type"}, WireKey {"publish_content"}, WireKey {"location"},
        WireKey {"public"}, WireKey {"immediately_publish"}, WireKey {"delay_at"}, WireKey {"from_view_id"},
        WireKey {"publish_status"}, WireKey {"published_at"}, WireKey {"topics"}, WireKey {"cover_type"},
        WireKey {"ats"}, WireKey {"xhs_view_cookies"}, WireKey {"xhs_view_media"}};
    [[nodiscard]] static Result<ViewXhsEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("xiaohongshu", "xhs", ViewXhsCookieEntity, ViewXhsMedia, viewXhsCookies, viewXhsMedia)
    LTT_FIELDS(ViewXhsEntity, id, name, viewType, publishContent, location, isPublic, immediatelyPublish, delayAt,
               fromViewID, publishStatus, publishedAt, topics, coverType, ats, viewXhsCookies, viewXhsMedia)
    friend bool operator==(const ViewXhsEntity&, const ViewXhsEntity&) = default;
};

struct ViewZhihuEntity {
    QString id;
    QString name;
    QString viewType;
    QString cover;                     // "" means none
    QString publishContent;
    QString fromViewID;
    QString bindTopics;                // JSON text; "" means none
    QString creationDeclare;
    QString publishStatus;
    std::optional<QString> publishedAt;
    qint64 coverType = 0;
    std::optional<QString> event;      // JSON text: {"question": {"id", …}}; "" means none
    std::optional<std::vector<ViewZhihuCookieEntity>> viewZhihuCookies;
    std::optional<std::vector<ViewZhihuMedia>> viewZhihuMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"name"}, WireKey {"view_type"}, WireKey {"cover"}, WireKey {"publish_content"},
        WireKey {"from_view_id"}, WireKey {"bind_topics"}, WireKey {"creation_declare"}, WireKey {"publish_status"},
        WireKey {"published_at"}, WireKey {"cover_type"}, WireKey {"event"}, WireKey {"zhihu_view_cookies"},
        WireKey {"zhihu_view_media"}};
    [[nodiscard]] static Result<ViewZhihuEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("zhihu", "zhihu", ViewZhihuCookieEntity, ViewZhihuMedia, viewZhihuCookies, viewZhihuMedia)
    LTT_FIELDS(ViewZhihuEntity, id, name, viewType, cover, publishContent, fromViewID, bindTopics, creationDeclare,
               publishStatus, publishedAt, coverType, event, viewZhihuCookies, viewZhihuMedia)
    friend bool operator==(const ViewZhihuEntity&, const ViewZhihuEntity&) = default;
};

struct ViewDouyinEntity {
    QString id;
    qint64 pcgID = 0;
    QString name;
    QString videoDesc;                 // posted after the title, one blank between
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    qint64 publicType = 0;             // "public": the site's visibility code
    qint64 allowSave = 0;
    qint64 syncToutiao = 0;
    std::optional<QString> location;   // JSON text: "poi_id", "poi_name"
    std::optional<QString> topics;     // JSON text: [{"chaName", "viewCount", "cid"}]
    std::optional<QString> ats;        // JSON text: [{"nickName", "uid", "secUid", …}]
    std::optional<QString> event;
    std::optional<QString> collection; // JSON text: "mix_id", "statis"
    std::optional<QString> extReading;
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;
    qint64 coverType = 0;
    std::optional<std::vector<ViewDouyinCookieEntity>> viewDouyinCookies;
    std::optional<std::vector<ViewDouyinMedia>> viewDouyinMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"pcg_id"}, WireKey {"name"}, WireKey {"video_desc"}, WireKey {"view_type"},
        WireKey {"from_view_id"}, WireKey {"publish_status"}, WireKey {"published_at"}, WireKey {"public"},
        WireKey {"allow_save"}, WireKey {"sync_toutiao"}, WireKey {"location"}, WireKey {"topics"}, WireKey {"ats"},
        WireKey {"event"}, WireKey {"collection"}, WireKey {"ext_reading"}, WireKey {"immediately_publish"},
        WireKey {"delay_at"}, WireKey {"cover_type"}, WireKey {"douyin_view_cookies"}, WireKey {"douyin_view_media"}};
    [[nodiscard]] static Result<ViewDouyinEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("douyin", "douyin", ViewDouyinCookieEntity, ViewDouyinMedia, viewDouyinCookies,
                              viewDouyinMedia)
    LTT_FIELDS(ViewDouyinEntity, id, pcgID, name, videoDesc, viewType, fromViewID, publishStatus, publishedAt,
               publicType, allowSave, syncToutiao, location, topics, ats, event, collection, extReading,
               immediatelyPublish, delayAt, coverType, viewDouyinCookies, viewDouyinMedia)
    friend bool operator==(const ViewDouyinEntity&, const ViewDouyinEntity&) = default;
};

// In this platform's JSON texts "{}" means nothing chosen.
struct ViewKuaishouEntity {
    QString id;
    qint64 pcgID = 0;
    QString name;
    QString videoDesc;
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    std::optional<qint64> visibilityType;
    std::optional<QString> location;
    std::optional<QString> topics;        // JSON text: [{"id", "name", "data", "status"}]
    std::optional<QString> ats;           // JSON text: [{"userName", "userId", "fansCount", "headUrl"}]
    std::optional<QString> music;
    std::optional<QString> domain;        // JSON text: "firstDomain", "secondDomain"
    std::optional<QString> goods;
    std::optional<QString> individualize; // JSON text: "downloadType", "allowSameFrame", "disableNearbyShow"
    std::optional<QString> collection;    // JSON text: "collectionId"
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;
    qint64 coverType = 0;
    std::optional<std::vector<ViewKuaishouCookieEntity>> viewKuaishouCookies;
    std::optional<std::vector<ViewKuaishouMedia>> viewKuaishouMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"pcg_id"}, WireKey {"name"}, WireKey {"video_desc"}, WireKey {"view_type"},
        WireKey {"from_view_id"}, WireKey {"publish_status"}, WireKey {"published_at"}, WireKey {"visibility_type"},
        WireKey {"location"}, WireKey {"topics"}, WireKey {"ats"}, WireKey {"music"}, WireKey {"domain"},
        WireKey {"goods"}, WireKey {"individualize"}, WireKey {"collection"}, WireKey {"immediately_publish"},
        WireKey {"delay_at"}, WireKey {"cover_type"}, WireKey {"kuaishou_view_cookies"}, WireKey {"kuaishou_view_media"}};
    [[nodiscard]] static Result<ViewKuaishouEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("kuaishou", "kuaishou", ViewKuaishouCookieEntity, ViewKuaishouMedia, viewKuaishouCookies,
                              viewKuaishouMedia)
    LTT_FIELDS(ViewKuaishouEntity, id, pcgID, name, videoDesc, viewType, fromViewID, publishStatus, publishedAt,
               visibilityType, location, topics, ats, music, domain, goods, individualize, collection,
               immediatelyPublish, delayAt, coverType, viewKuaishouCookies, viewKuaishouMedia)
    friend bool operator==(const ViewKuaishouEntity&, const ViewKuaishouEntity&) = default;
};

struct ViewShipinhaoEntity {
    QString id;
    qint64 pcgID = 0;
    QString name;                      // the short title
    QString videoDesc;
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    std::optional<QString> location;   // JSON text: "latitude", "longitude", "address", "city", "name", "uid"
    std::optional<QString> topics;
    std::optional<QString> ats;
    std::optional<QString> event;      // JSON text: "eventTopicId", "eventName", "eventCreatorNickname"
    std::optional<QString> collection; // JSON text: "id", "name"
    std::optional<QString> extReading;
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;
    qint64 coverType = 0;
    std::optional<std::vector<ViewShipinhaoCookieEntity>> viewShipinhaoCookies;
    std::optional<std::vector<ViewShipinhaoMedia>> viewShipinhaoMedia;

    static constexpr std::array kKeys {
        WireKey {"id"}, WireKey {"pcg_id"}, WireKey {"name"}, WireKey {"video_desc"}, WireKey {"view_type"},
        WireKey {"from_view_id"}, WireKey {"publish_status"}, WireKey {"published_at"}, WireKey {"location"},
        WireKey {"topics"}, WireKey {"ats"}, WireKey {"event"}, WireKey {"collection"}, WireKey {"ext_reading"},
        WireKey {"immediately_publish"}, WireKey {"delay_at"}, WireKey {"cover_type"},
        WireKey {"shipinhao_view_cookies"}, WireKey {"shipinhao_view_media"}};
    [[nodiscard]] static Result<ViewShipinhaoEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("shipinhao", "shipinhao", ViewShipinhaoCookieEntity, ViewShipinhaoMedia,
                              viewShipinhaoCookies, viewShipinhaoMedia)
    LTT_FIELDS(ViewShipinhaoEntity, id, pcgID, name, videoDesc, viewType, fromViewID, publishStatus, publishedAt,
               location, topics, ats, event, collection, extReading, immediatelyPublish, delayAt, coverType,
               viewShipinhaoCookies, viewShipinhaoMedia)
    friend bool operator==(const ViewShipinhaoEntity&, const ViewShipinhaoEntity&) = default;
};

#undef LTT_PENDING_POST_PLATFORM

// A pending post of any of the seven platforms, in the order of the platform tabs' keys.
using PendingPost = std::variant<ViewZhihuEntity, ViewXhsEntity, ViewToutiaoEntity, ViewShipinhaoEntity,
                                 ViewDouyinEntity, ViewKuaishouEntity, ViewBjhEntity>;
// An account link of any of the seven platforms.
using AccountLink = std::variant<ViewZhihuCookieEntity, ViewXhsCookieEntity, ViewToutiaoCookieEntity,
                                 ViewShipinhaoCookieEntity, ViewDouyinCookieEntity, ViewKuaishouCookieEntity,
                                 ViewBjhCookieEntity>;

namespace detail {
template <typename Record, typename Visit>
bool visitIfPlatform(const QString& platformKey, Visit& visit)
{
    if (platformKey != QLatin1String(Record::kPlatformKey))
        return false;
    visit(std::type_identity<Record> {});
    return true;
}
} // namespace detail

// Calls `visit` with the std::type_identity of the pending-post record of a platform key
// ("baijiahao" -> ViewBjhEntity); false, without a call, for any other key.
template <typename Visit>
bool visitRecordType(const QString& platformKey, Visit&& visit)
{
    return detail::visitIfPlatform<ViewZhihuEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewXhsEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewToutiaoEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewShipinhaoEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewDouyinEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewKuaishouEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewBjhEntity>(platformKey, visit);
}

[[nodiscard]] QString pendingPostId(const PendingPost& post);
[[nodiscard]] QString pendingPostPlatform(const PendingPost& post);
// The id of the workspace view the post was made from.
[[nodiscard]] QString pendingPostViewId(const PendingPost& post);
[[nodiscard]] Json pendingPostJson(const PendingPost& post);
// The bound account embedded in a link, when the back end sent it.
[[nodiscard]] const std::optional<platforms::PlatformEntity>& linkedAccount(const AccountLink& link);

} // namespace ltt::publish
