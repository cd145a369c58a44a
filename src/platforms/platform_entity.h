#pragma once

// A content-platform account the user has bound, as the back end lists it. Read-only here:
// changes are made on the back end and read again.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <QString>

#include <optional>

namespace ltt::platforms {

struct PlatformEntity {
    QString id;               // the account's id everywhere in the application
    QString uuid;
    QString platformUUID;     // the account's id on its platform
    QString platform;         // the platform key
    QString platformUsername;
    QString platformAvatar;
    QString cookie;           // the stored cookie text (cookie_cipher.h); may be empty
    QString ipAddress;
    QString createdAt;        // as the back end writes it; never parsed
    std::optional<QString> expireAt;
    bool isInvalid = false;   // the last login check found the cookies refused
    QString userAgent;
    QString extra;            // JSON text of an object, "{}" for most platforms

    // Strict: every key but "expire_at" present with a text ("is_invalid" a boolean);
    // "expire_at" a text, null or absent. The error names the first key that does not fit.
    [[nodiscard]] static Result<PlatformEntity> fromJson(const Json& json);
    // The thirteen keys in field order, the real cookie included; an absent expiry as null.
    Json toJson() const;

    LTT_RECORD(PlatformEntity, record::Strict,
               LTT_COLUMN(id, "id"),
               LTT_COLUMN(uuid, "uuid"),
               LTT_COLUMN(platformUUID, "platform_uuid"),
               LTT_COLUMN(platform, "platform"),
               LTT_COLUMN(platformUsername, "platform_username"),
               LTT_COLUMN(platformAvatar, "platform_avatar"),
               LTT_COLUMN(cookie, "cookie"),
               LTT_COLUMN(ipAddress, "ip_address"),
               LTT_COLUMN(createdAt, "created_at"),
               LTT_COLUMN(expireAt, "expire_at"),
               LTT_COLUMN(isInvalid, "is_invalid"),
               LTT_COLUMN(userAgent, "user_agent"),
               LTT_COLUMN(extra, "extra"))
    friend bool operator==(const PlatformEntity&, const PlatformEntity&) = default;
};

// "PlatformEntity(id: …, …, cookie: <hidden>, …)": text forms reach log lines, and so do those of
// every record that embeds an account, so the cookie blob is never printed.
QString textForm(const PlatformEntity& entity);
using ltt::textForm;

// The reading under the name other features know it by.
[[nodiscard]] inline Result<PlatformEntity> platformEntityFromJson(const Json& json)
{
    return PlatformEntity::fromJson(json);
}

} // namespace ltt::platforms
