#include "platforms/platform_entity.h"

#include "models/record_io.h"

namespace ltt::platforms {

namespace {

constexpr const char* kHiddenCookie = "<hidden>";

} // namespace

Result<PlatformEntity> PlatformEntity::fromJson(const Json& json)
{
    return record::read<PlatformEntity>(json);
}

Json PlatformEntity::toJson() const
{
    return record::write(*this);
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
