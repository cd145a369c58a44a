/*
 * Declares a link, a media row and a post record for each of seven platforms, plus two variants
 * that hold one of them without the holder knowing which. Each struct carries a column list that
 * pairs members with JSON keys and serves both reading and writing. The post records share some
 * member names and the platform constants, on which the functions at the end rely. A platform key
 * leads to a record type through visitRecordType, and a record leads back to its key through
 * pendingPostPlatform. The helper macros defined here are undefined after their last use, so
 * including files do not see them.
 */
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
#include "models/record_table.h"
#include "models/value_record.h"
#include "platforms/platform_entity.h"

#include <QString>

#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace ltt::publish {

// "cover_type" of views and pending posts: 1, 3, 0 and -1 on the wire.
LTT_ENUM(CoverType, Single = 1, Triple = 3, None = 0, Custom = -1)

// Any stored integer without a layout of its own reads as Single.
[[nodiscard]] CoverType coverTypeFromWire(qint64 value);
// The enum's values are the wire numbers, so a cast is enough. coverTypeFromWire undoes it for the
// four known values; a stored 2 reads as Single and would go out from here as 1.
[[nodiscard]] constexpr qint64 coverTypeToWire(CoverType type) { return qint64(type); }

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
        [[nodiscard]] static Result<Name> fromJson(const Json& json);                                \
        [[nodiscard]] Json toJson() const;                                                           \
        LTT_RECORD(Name, record::Strict, LTT_COLUMN(id, "id"), LTT_COLUMN(fromCookieID, "from_cookie_id"), \
                   LTT_COLUMN(postField, postKey), LTT_COLUMN(platformUUID, "platform_uuid"),        \
                   LTT_COLUMN(platform, "platform"), LTT_COLUMN(platformUsername, "platform_username"), \
                   LTT_COLUMN(platformAvatar, "platform_avatar"), LTT_COLUMN(ipAddress, "ip_address"), \
                   LTT_COLUMN(createdAt, "created_at"), LTT_COLUMN(expireAt, "expire_at"),           \
                   LTT_COLUMN(platformEntity, "from_cookie"))                                        \
        friend bool operator==(const Name&, const Name&) = default;                                  \
    };

// The seven columns common to both kinds of media row, kept in one list so that the two kinds stay
// alike. It ends without a comma, which lets the video row append its "extra" column. The row
// macros expand it where they are used, so it has to stay defined until the last media row below.
#define LTT_PENDING_POST_MEDIA_COLUMNS(postField, postKey)                                           \
    LTT_COLUMN(id, "id"), LTT_COLUMN(uuid, "uuid"), LTT_COLUMN(postField, postKey),                  \
        LTT_COLUMN(mediaType, "media_type"), LTT_COLUMN(mediaURL, "media_url"),                      \
        LTT_COLUMN(description, "description"), LTT_COLUMN(sortOrder, "sort_order")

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
        [[nodiscard]] static Result<Name> fromJson(const Json& json);                                \
        [[nodiscard]] Json toJson() const;                                                           \
        LTT_RECORD(Name, record::Strict, LTT_PENDING_POST_MEDIA_COLUMNS(postField, postKey))         \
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
        [[nodiscard]] static Result<Name> fromJson(const Json& json);                                \
        [[nodiscard]] Json toJson() const;                                                           \
        /* Older rows lack the facts: missing or null reads as "{}". */                              \
        LTT_RECORD(Name, record::Strict, LTT_PENDING_POST_MEDIA_COLUMNS(postField, postKey),         \
                   LTT_COLUMN(extra, "extra", record::keepDefault))                                  \
        friend bool operator==(const Name&, const Name&) = default;                                  \
    };

// Each line expands to a whole struct; within a kind, only the struct's name and the member and
// key of the owning post differ. Douyin, Kuaishou and Shipinhao take the video form of the media
// row, the other four the article form. The post records hold lists of these structs, so they are
// declared first.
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
#undef LTT_PENDING_POST_MEDIA_COLUMNS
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
    // pendingPostId reads this member from whichever record a PendingPost holds, so it must have
    // the same name in all seven.
    QString id;
    // Plain members like this one are required: the key must be there, though its text may be
    // empty.
    QString name;
    QString viewType;
    // The text sits under "publish_content" here, on Xiaohongshu and on Zhihu, but under "content"
    // on Toutiao, so generic code cannot fetch it by one name.
    QString publishContent;
    // Nothing chosen can arrive as an absent key or as empty text, so a reader has to test for
    // both before parsing.
    std::optional<QString> location;   // JSON text
    // "public" is a C++ keyword, so the member cannot carry the name of its key.
    bool isPublic = false;             // "public"
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;    // "yyyy-MM-dd HH:mm:ss" local time; read when not immediate
    // Read by pendingPostViewId under this name in all seven records.
    QString fromViewID;
    // Held as plain text, so a status word this program does not know still reads.
    QString publishStatus;
    // Optional, so a post that has no publishing time yet still reads.
    std::optional<QString> publishedAt;
    std::optional<QString> topics;     // JSON text
    std::optional<QString> ats;        // JSON text
    // The spelling matches the key "categorys". The column is optional, so a key changed on this
    // side alone would raise no error: the value would simply read as absent.
    std::optional<QString> categorys;  // JSON text
    // Kept as the raw number, not as CoverType, so an unlisted code stays in the record as
    // received. Code that needs the enum passes it through coverTypeFromWire, which turns 2 into
    // Single but 0, the initial value, into None.
    qint64 coverType = 0;
    // None means the back end sent no list, which differs from a list without links;
    // accountLinks() hands out this same optional, so callers must test it before looping.
    std::optional<std::vector<ViewBjhCookieEntity>> viewBjhCookies;
    // Article rows, without the "extra" facts that the video platforms' rows carry.
    std::optional<std::vector<ViewBjhMedia>> viewBjhMedia;

    // Declared by hand in each post record, while toJson comes with the platform macro below; the
    // bodies of both are generated in the source file. A failed read is reported in the Result,
    // with no half-filled record to use.
    [[nodiscard]] static Result<ViewBjhEntity> fromJson(const Json& json);
    // The key and the word differ here: visitRecordType answers to "baijiahao", while "bjh" is the
    // word in JSON keys such as "bjh_view_cookies". Inside the struct, AccountLink names this
    // platform's link type and hides the variant of the same name declared further down.
    LTT_PENDING_POST_PLATFORM("baijiahao", "bjh", ViewBjhCookieEntity, ViewBjhMedia, viewBjhCookies, viewBjhMedia)
    LTT_RECORD(ViewBjhEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(publishContent, "publish_content"),
               LTT_COLUMN(location, "location"),
               LTT_COLUMN(isPublic, "public"),
               LTT_COLUMN(immediatelyPublish, "immediately_publish"),
               LTT_COLUMN(delayAt, "delay_at"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(topics, "topics"),
               LTT_COLUMN(ats, "ats"),
               LTT_COLUMN(categorys, "categorys"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(viewBjhCookies, "bjh_view_cookies"),
               LTT_COLUMN(viewBjhMedia, "bjh_view_media"))
    friend bool operator==(const ViewBjhEntity&, const ViewBjhEntity&) = default;
};

// Unlike the other article posts, this one has no immediatelyPublish, delayAt, topics or ats; its
// timing is in timerStatus and timerTime. Six of its settings are optional integers, for which
// absent and 0 are different states.
struct ViewToutiaoEntity {
    QString id;
    // The key is required even without a draft: 0 is a value, while a missing or null "pcg_id"
    // fails the whole record. The initial 0 serves records that are built in code.
    qint64 pcgID = 0;                   // the site's draft id; 0 for none
    QString name;
    // Stored under "content", not "publish_content" as in the other article posts.
    QString content;
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    // An optional text of the post itself. It has no "{}" fallback, unlike the member of the same
    // name in the video media rows.
    std::optional<QString> extra;
    std::optional<QString> location;
    // Test for presence before using the number, since reading an absent optional as 0 would merge
    // two states. A fraction loses its decimals: 1.9 reads as 1.
    std::optional<qint64> syncWeiToutiao;
    std::optional<qint64> activityTag;
    // Optional here, while the Zhihu record requires the same key.
    std::optional<QString> creationDeclare; // "quote_instation" selects the originality claim
    // Read independently of timerTime, so either can be present without the other, and code that
    // schedules has to look at both.
    std::optional<qint64> timerStatus;
    std::optional<qint64> articleAdType;
    // Separate from claimExclusive and from creationDeclare; reading one of the three sets none of
    // the others.
    std::optional<qint64> claimOrigin;
    std::optional<qint64> claimExclusive;
    std::optional<QString> timerTime;
    // Required, although many of the settings above are optional; a record without "cover_type" is
    // refused and does not become None.
    qint64 coverType = 0;
    // The member is viewToutiaoCookies but the key is "toutiao_view_cookies"; the column list
    // joins the two, so a renamed member needs its column changed as well.
    std::optional<std::vector<ViewToutiaoCookieEntity>> viewToutiaoCookies;
    std::optional<std::vector<ViewToutiaoMedia>> viewToutiaoMedia;

    // The read is driven by the column list below. A member added to the struct but not to that
    // list would still count in ==, yet it would never be filled from JSON or written back.
    [[nodiscard]] static Result<ViewToutiaoEntity> fromJson(const Json& json);
    // Key and word are equal here but are still given separately, because one selects the record
    // type and the other belongs to back-end paths and JSON keys.
    LTT_PENDING_POST_PLATFORM("toutiao", "toutiao", ViewToutiaoCookieEntity, ViewToutiaoMedia, viewToutiaoCookies,
                              viewToutiaoMedia)
    LTT_RECORD(ViewToutiaoEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(pcgID, "pcg_id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(content, "content"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(extra, "extra"),
               LTT_COLUMN(location, "location"),
               LTT_COLUMN(syncWeiToutiao, "sync_wei_toutiao"),
               LTT_COLUMN(activityTag, "activity_tag"),
               LTT_COLUMN(creationDeclare, "creation_declare"),
               LTT_COLUMN(timerStatus, "timer_status"),
               LTT_COLUMN(articleAdType, "article_ad_type"),
               LTT_COLUMN(claimOrigin, "claim_origin"),
               LTT_COLUMN(claimExclusive, "claim_exclusive"),
               LTT_COLUMN(timerTime, "timer_time"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(viewToutiaoCookies, "toutiao_view_cookies"),
               LTT_COLUMN(viewToutiaoMedia, "toutiao_view_media"))
    friend bool operator==(const ViewToutiaoEntity&, const ViewToutiaoEntity&) = default;
};

// Has the same members as the Baijiahao record except categorys, but its JSON texts follow this
// site's own layouts, noted beside them.
struct ViewXhsEntity {
    QString id;
    QString name;
    QString viewType;
    QString publishContent;
    // The whole object is one string to this record: the reader does not look inside, so malformed
    // inner JSON shows up only when a publisher parses it.
    std::optional<QString> location;   // JSON text: "poiOid", "name", "recommendType", "subname"
    bool isPublic = false;             // "public": false makes a private note
    // Required, while delayAt is optional: a post can read with this false and no time given, and
    // the code that publishes has to deal with that.
    bool immediatelyPublish = false;
    // A present value is therefore not yet a time; check for empty text as well as for absence.
    std::optional<QString> delayAt;    // "" means none
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    // An array as text, where location is an object as text, so the two need different handling
    // after parsing.
    std::optional<QString> topics;     // JSON text: [{"id", "name", "link", "type"}]
    qint64 coverType = 0;
    std::optional<QString> ats;        // JSON text: [{"user_id", "name", "user_base_dto"}]
    // The link rows carry the bound account in platformEntity when the back end sends it, which is
    // what linkedAccount() returns.
    std::optional<std::vector<ViewXhsCookieEntity>> viewXhsCookies;
    std::optional<std::vector<ViewXhsMedia>> viewXhsMedia;

    // Fails as a whole when one required key is bad, including a key inside a link or media row of
    // a list that was sent.
    [[nodiscard]] static Result<ViewXhsEntity> fromJson(const Json& json);
    // As on Baijiahao, the two words differ: look the record up with "xiaohongshu"; the word "xhs"
    // finds nothing there.
    LTT_PENDING_POST_PLATFORM("xiaohongshu", "xhs", ViewXhsCookieEntity, ViewXhsMedia, viewXhsCookies, viewXhsMedia)
    LTT_RECORD(ViewXhsEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(publishContent, "publish_content"),
               LTT_COLUMN(location, "location"),
               LTT_COLUMN(isPublic, "public"),
               LTT_COLUMN(immediatelyPublish, "immediately_publish"),
               LTT_COLUMN(delayAt, "delay_at"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(topics, "topics"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(ats, "ats"),
               LTT_COLUMN(viewXhsCookies, "xhs_view_cookies"),
               LTT_COLUMN(viewXhsMedia, "xhs_view_media"))
    friend bool operator==(const ViewXhsEntity&, const ViewXhsEntity&) = default;
};

// Most settings are plain texts here, so nothing chosen is normally an empty string under a key
// that must be present. There is no immediatelyPublish or delayAt, so code that handles scheduling
// for several platforms must leave this one out.
struct ViewZhihuEntity {
    QString id;
    QString name;
    QString viewType;
    // Required even when there is no cover: the back end has to send "" because null would fail
    // the record.
    QString cover;                     // "" means none
    QString publishContent;
    QString fromViewID;
    // This platform's topics have their own key, "bind_topics"; the posts that have a topics
    // member use "topics" and make it optional.
    QString bindTopics;                // JSON text; "" means none
    QString creationDeclare;
    QString publishStatus;
    std::optional<QString> publishedAt;
    // Independent of cover: the record does not derive one from the other.
    qint64 coverType = 0;
    // The id sits one level down, under "question", so a reader parses the text and then steps
    // into that object. Absent and "" both mean no question, yet == tells them apart.
    std::optional<QString> event;      // JSON text: {"question": {"id", …}}; "" means none
    std::optional<std::vector<ViewZhihuCookieEntity>> viewZhihuCookies;
    // Rows have a sortOrder, but reading does not sort by it; the vector is simply the list that
    // was read.
    std::optional<std::vector<ViewZhihuMedia>> viewZhihuMedia;

    // Texts that mean none are kept as "" and are not turned into absent values, so toJson can
    // hand them back unchanged.
    [[nodiscard]] static Result<ViewZhihuEntity> fromJson(const Json& json);
    LTT_PENDING_POST_PLATFORM("zhihu", "zhihu", ViewZhihuCookieEntity, ViewZhihuMedia, viewZhihuCookies, viewZhihuMedia)
    LTT_RECORD(ViewZhihuEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(cover, "cover"),
               LTT_COLUMN(publishContent, "publish_content"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(bindTopics, "bind_topics"),
               LTT_COLUMN(creationDeclare, "creation_declare"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(viewZhihuCookies, "zhihu_view_cookies"),
               LTT_COLUMN(viewZhihuMedia, "zhihu_view_media"))
    friend bool operator==(const ViewZhihuEntity&, const ViewZhihuEntity&) = default;
};

// A video post: its text is videoDesc, not publishContent, and its media rows carry the facts of
// the video file.
struct ViewDouyinEntity {
    QString id;
    // As on Toutiao, required on reading, with 0 standing for no draft.
    qint64 pcgID = 0;
    QString name;
    // With the title "Trip" and the description "Day one", the posted text is "Trip Day one".
    QString videoDesc;                 // posted after the title, one blank between
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    // An integer here, while Baijiahao and Xiaohongshu send a bool under the same "public" key;
    // treating the three alike would lose the site's codes.
    qint64 publicType = 0;             // "public": the site's visibility code
    // An integer, not a bool, and required like syncToutiao below, so a null from the back end
    // fails the record.
    qint64 allowSave = 0;
    qint64 syncToutiao = 0;
    std::optional<QString> location;   // JSON text: "poi_id", "poi_name"
    // An array as text whose item names are this site's own: the topic's name is in "chaName", not
    // in "name" as on Xiaohongshu.
    std::optional<QString> topics;     // JSON text: [{"chaName", "viewCount", "cid"}]
    std::optional<QString> ats;        // JSON text: [{"nickName", "uid", "secUid", …}]
    std::optional<QString> event;
    // An object as text; the ids in it have to be parsed out before use.
    std::optional<QString> collection; // JSON text: "mix_id", "statis"
    std::optional<QString> extReading;
    // Decides whether delayAt matters, but reading does not tie the two together.
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;
    qint64 coverType = 0;
    // An absent list stays none, so comparing with an otherwise equal post that holds an empty
    // list gives unequal.
    std::optional<std::vector<ViewDouyinCookieEntity>> viewDouyinCookies;
    // Each row's extra is again JSON text inside the JSON, so a duration takes a second parse;
    // older rows give "{}" and so have no duration to find.
    std::optional<std::vector<ViewDouyinMedia>> viewDouyinMedia;

    [[nodiscard]] static Result<ViewDouyinEntity> fromJson(const Json& json);
    // The last two arguments name members of this struct, and mediaRows() returns viewDouyinMedia
    // by reference, so the result is valid only as long as the record.
    LTT_PENDING_POST_PLATFORM("douyin", "douyin", ViewDouyinCookieEntity, ViewDouyinMedia, viewDouyinCookies,
                              viewDouyinMedia)
    LTT_RECORD(ViewDouyinEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(pcgID, "pcg_id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(videoDesc, "video_desc"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(publicType, "public"),
               LTT_COLUMN(allowSave, "allow_save"),
               LTT_COLUMN(syncToutiao, "sync_toutiao"),
               LTT_COLUMN(location, "location"),
               LTT_COLUMN(topics, "topics"),
               LTT_COLUMN(ats, "ats"),
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(collection, "collection"),
               LTT_COLUMN(extReading, "ext_reading"),
               LTT_COLUMN(immediatelyPublish, "immediately_publish"),
               LTT_COLUMN(delayAt, "delay_at"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(viewDouyinCookies, "douyin_view_cookies"),
               LTT_COLUMN(viewDouyinMedia, "douyin_view_media"))
    friend bool operator==(const ViewDouyinEntity&, const ViewDouyinEntity&) = default;
};

// In this platform's JSON texts "{}" means nothing chosen.
struct ViewKuaishouEntity {
    // As in the other six records, the generic helpers find this member by its name.
    QString id;
    qint64 pcgID = 0;
    QString name;
    QString videoDesc;
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    // Optional here, whereas Douyin's visibility code is required, so an absent setting needs
    // handling on this platform only.
    std::optional<qint64> visibilityType;
    // "{}" is text that is not empty, so a plain isEmpty() test would take it for a chosen place;
    // absent, "" and "{}" all have to be treated as none.
    std::optional<QString> location;
    std::optional<QString> topics;        // JSON text: [{"id", "name", "data", "status"}]
    std::optional<QString> ats;           // JSON text: [{"userName", "userId", "fansCount", "headUrl"}]
    // Held as the text received, with the same three forms of nothing chosen as location.
    std::optional<QString> music;
    // The two levels of one choice travel together in one text, so changing the first without the
    // second means rewriting the whole value.
    std::optional<QString> domain;        // JSON text: "firstDomain", "secondDomain"
    std::optional<QString> goods;
    // Three switches in one text; code that changes one must carry the other two over, because the
    // stored text is replaced as a whole.
    std::optional<QString> individualize; // JSON text: "downloadType", "allowSameFrame", "disableNearbyShow"
    std::optional<QString> collection;    // JSON text: "collectionId"
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;
    // Required, and raw as in the other records: -1 is Custom and 3 is Triple.
    qint64 coverType = 0;
    std::optional<std::vector<ViewKuaishouCookieEntity>> viewKuaishouCookies;
    // Video rows, whose extra falls back to "{}" when missing, the one column of the media rows
    // that is not strict.
    std::optional<std::vector<ViewKuaishouMedia>> viewKuaishouMedia;

    [[nodiscard]] static Result<ViewKuaishouEntity> fromJson(const Json& json);
    // The key is stored as a plain C string, which is why visitRecordType wraps it in
    // QLatin1String before comparing.
    LTT_PENDING_POST_PLATFORM("kuaishou", "kuaishou", ViewKuaishouCookieEntity, ViewKuaishouMedia, viewKuaishouCookies,
                              viewKuaishouMedia)
    LTT_RECORD(ViewKuaishouEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(pcgID, "pcg_id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(videoDesc, "video_desc"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(visibilityType, "visibility_type"),
               LTT_COLUMN(location, "location"),
               LTT_COLUMN(topics, "topics"),
               LTT_COLUMN(ats, "ats"),
               LTT_COLUMN(music, "music"),
               LTT_COLUMN(domain, "domain"),
               LTT_COLUMN(goods, "goods"),
               LTT_COLUMN(individualize, "individualize"),
               LTT_COLUMN(collection, "collection"),
               LTT_COLUMN(immediatelyPublish, "immediately_publish"),
               LTT_COLUMN(delayAt, "delay_at"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(viewKuaishouCookies, "kuaishou_view_cookies"),
               LTT_COLUMN(viewKuaishouMedia, "kuaishou_view_media"))
    friend bool operator==(const ViewKuaishouEntity&, const ViewKuaishouEntity&) = default;
};

// Close to the Douyin record, but with no visibility, save or sync settings, so generic video code
// cannot expect those members.
struct ViewShipinhaoEntity {
    QString id;
    qint64 pcgID = 0;
    // The full text is in videoDesc; this member alone is not the whole post.
    QString name;                      // the short title
    QString videoDesc;
    QString viewType;
    QString fromViewID;
    QString publishStatus;
    std::optional<QString> publishedAt;
    // Six values in one text, among them the coordinates; the reader does not check that any of
    // them is present.
    std::optional<QString> location;   // JSON text: "latitude", "longitude", "address", "city", "name", "uid"
    std::optional<QString> topics;
    std::optional<QString> ats;
    // A flat object, unlike Zhihu's event, where the id lies under "question"; the same member
    // name does not mean the same layout.
    std::optional<QString> event;      // JSON text: "eventTopicId", "eventName", "eventCreatorNickname"
    // The keys here are "id" and "name", while Douyin uses "mix_id" and Kuaishou "collectionId",
    // so each publisher needs its own parsing.
    std::optional<QString> collection; // JSON text: "id", "name"
    std::optional<QString> extReading;
    bool immediatelyPublish = false;
    std::optional<QString> delayAt;
    qint64 coverType = 0;
    // One entry per bound account that the post goes to.
    std::optional<std::vector<ViewShipinhaoCookieEntity>> viewShipinhaoCookies;
    std::optional<std::vector<ViewShipinhaoMedia>> viewShipinhaoMedia;

    [[nodiscard]] static Result<ViewShipinhaoEntity> fromJson(const Json& json);
    // The link and media types must be this platform's own: accountLinks() and mediaRows() return
    // references to the members, so a wrong type would not compile.
    LTT_PENDING_POST_PLATFORM("shipinhao", "shipinhao", ViewShipinhaoCookieEntity, ViewShipinhaoMedia,
                              viewShipinhaoCookies, viewShipinhaoMedia)
    LTT_RECORD(ViewShipinhaoEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(pcgID, "pcg_id"),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(videoDesc, "video_desc"),
               LTT_COLUMN(viewType, "view_type"),
               LTT_COLUMN(fromViewID, "from_view_id"),
               LTT_COLUMN(publishStatus, "publish_status"),
               LTT_COLUMN(publishedAt, "published_at"),
               LTT_COLUMN(location, "location"),
               LTT_COLUMN(topics, "topics"),
               LTT_COLUMN(ats, "ats"),
               LTT_COLUMN(event, "event"),
               LTT_COLUMN(collection, "collection"),
               LTT_COLUMN(extReading, "ext_reading"),
               LTT_COLUMN(immediatelyPublish, "immediately_publish"),
               LTT_COLUMN(delayAt, "delay_at"),
               LTT_COLUMN(coverType, "cover_type"),
               LTT_COLUMN(viewShipinhaoCookies, "shipinhao_view_cookies"),
               LTT_COLUMN(viewShipinhaoMedia, "shipinhao_view_media"))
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
// Tries one record type against the key. The visitor is taken by reference because visitRecordType
// offers the same one to several types in turn.
template <typename Record, typename Visit>
bool visitIfPlatform(const QString& platformKey, Visit& visit)
{
    // The whole key must match, including letter case: "Douyin" or "xhs" is refused.
    if (platformKey != QLatin1String(Record::kPlatformKey))
        return false;
    // The tag carries only the type, so no record has to be built to choose one; a visitor gets
    // the type from the tag's type member.
    visit(std::type_identity<Record> {});
    return true;
}
} // namespace detail

// Calls `visit` with the std::type_identity of the pending-post record of a platform key
// ("baijiahao" -> ViewBjhEntity); false, without a call, for any other key.
template <typename Visit>
bool visitRecordType(const QString& platformKey, Visit&& visit)
{
    // The first match ends the chain, so the visitor runs at most once: "douyin" fails four
    // comparisons, matches the fifth and skips the last two. The visitor must compile for all
    // seven types, and what it returns is dropped, so results have to leave through its captures.
    // A new platform needs a line here as well as a place in PendingPost.
    return detail::visitIfPlatform<ViewZhihuEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewXhsEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewToutiaoEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewShipinhaoEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewDouyinEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewKuaishouEntity>(platformKey, visit)
        || detail::visitIfPlatform<ViewBjhEntity>(platformKey, visit);
}

// Returns a copy of the text, so the result may outlive the post.
[[nodiscard]] QString pendingPostId(const PendingPost& post);
// The publisher's key, such as "xiaohongshu", not the back-end word "xhs"; the result can go
// straight into visitRecordType.
[[nodiscard]] QString pendingPostPlatform(const PendingPost& post);
// The id of the workspace view the post was made from.
[[nodiscard]] QString pendingPostViewId(const PendingPost& post);
// The record's own JSON without a platform tag, so keep the key from pendingPostPlatform beside it
// if the text is to be read back.
[[nodiscard]] Json pendingPostJson(const PendingPost& post);
// The bound account embedded in a link, when the back end sent it.
[[nodiscard]] const std::optional<platforms::PlatformEntity>& linkedAccount(const AccountLink& link);

} // namespace ltt::publish
