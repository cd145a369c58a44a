#include "workspace/object_storage_credentials.h"

namespace ltt::workspace {

Result<StsCredentials> StsCredentials::fromJson(const Json& json)
{
    if (!json.is_object())
        return ApiError(ErrorCode::Internal, QStringLiteral("the credentials are not an object"));
    StsCredentials credentials;
    const auto id = jsonOptString(json, "AccessKeyId");
    const auto secret = jsonOptString(json, "AccessKeySecret");
    const auto token = jsonOptString(json, "SecurityToken");
    if (!id || id->isEmpty() || !secret || secret->isEmpty() || !token)
        return ApiError(ErrorCode::Internal, QStringLiteral("the credentials lack a key id, secret or token"));
    credentials.accessKeyId = *id;
    credentials.accessKeySecret = *secret;
    credentials.securityToken = *token;
    credentials.expiration = QDateTime::fromString(jsonString(json, "Expiration"), Qt::ISODateWithMs);
    return credentials;
}

bool StsCredentials::isExpired(const QDateTime& now, qint64 marginSeconds) const
{
    if (!expiration.isValid())
        return true;
    return now > expiration.addSecs(-marginSeconds);
}

} // namespace ltt::workspace
