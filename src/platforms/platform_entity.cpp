#include "platforms/platform_entity.h"

namespace ltt::platforms {

namespace {

constexpr const char* kHiddenCookie = "<hidden>";

class EntityReader {
public:
    explicit EntityReader(const Json& json) : m_json(json) {}

    QString text(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (!value.is_string()) {
            fail(key, "a text");
            return {};
        }
        return toQString(value.get<std::string>());
    }
    std::optional<QString> optionalText(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (value.is_null())
            return std::nullopt;
        if (!value.is_string()) {
            fail(key, "a text or null");
            return std::nullopt;
        }
        return toQString(value.get<std::string>());
    }
    bool flag(const char* key)
    {
        const Json& value = jsonMember(m_json, key);
        if (!value.is_boolean()) {
            fail(key, "a boolean");
            return false;
        }
        return value.get<bool>();
    }
    const QString& error() const { return m_error; }

private:
    void fail(const char* key, const char* kind)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("PlatformEntity: \"%1\" must be %2").arg(QLatin1String(key), QLatin1String(kind));
    }

    const Json& m_json;
    QString m_error;
};

} // namespace

Result<PlatformEntity> PlatformEntity::fromJson(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("PlatformEntity: not a JSON object"));
    EntityReader read(json);
    PlatformEntity entity;
    entity.id = read.text("id");
    entity.uuid = read.text("uuid");
    entity.platformUUID = read.text("platform_uuid");
    entity.platform = read.text("platform");
    entity.platformUsername = read.text("platform_username");
    entity.platformAvatar = read.text("platform_avatar");
    entity.cookie = read.text("cookie");
    entity.ipAddress = read.text("ip_address");
    entity.createdAt = read.text("created_at");
    entity.expireAt = read.optionalText("expire_at");
    entity.isInvalid = read.flag("is_invalid");
    entity.userAgent = read.text("user_agent");
    entity.extra = read.text("extra");
    if (!read.error().isEmpty())
        return ApiError(ErrorCode::Internal, read.error());
    return entity;
}

Json PlatformEntity::toJson() const
{
    return Json {{"id", toStd(id)},
                 {"uuid", toStd(uuid)},
                 {"platform_uuid", toStd(platformUUID)},
                 {"platform", toStd(platform)},
                 {"platform_username", toStd(platformUsername)},
                 {"platform_avatar", toStd(platformAvatar)},
                 {"cookie", toStd(cookie)},
                 {"ip_address", toStd(ipAddress)},
                 {"created_at", toStd(createdAt)},
                 {"expire_at", expireAt ? Json(toStd(*expireAt)) : Json(nullptr)},
                 {"is_invalid", isInvalid},
                 {"user_agent", toStd(userAgent)},
                 {"extra", toStd(extra)}};
}

QString textForm(const PlatformEntity& entity)
{
    return QStringLiteral("PlatformEntity(id: ") + entity.id + QStringLiteral(", uuid: ") + entity.uuid
        + QStringLiteral(", platformUUID: ") + entity.platformUUID + QStringLiteral(", platform: ") + entity.platform
        + QStringLiteral(", platformUsername: ") + entity.platformUsername + QStringLiteral(", platformAvatar: ")
        + entity.platformAvatar + QStringLiteral(", cookie: ") + QLatin1String(kHiddenCookie)
        + QStringLiteral(", ipAddress: ") + entity.ipAddress + QStringLiteral(", createdAt: ") + entity.createdAt
        + QStringLiteral(", expireAt: ") + entity.expireAt.value_or(QStringLiteral("null"))
        + QStringLiteral(", isInvalid: ") + valueText(entity.isInvalid) + QStringLiteral(", userAgent: ")
        + entity.userAgent + QStringLiteral(", extra: ") + entity.extra + QLatin1Char(')');
}

} // namespace ltt::platforms
