/*
 * Turns the back end's JSON into temporary credentials and judges whether they can still be used.
 */
#include "workspace/object_storage_credentials.h"

#include "models/record_io.h"

namespace ltt::workspace {

std::string StsCredentialsRules::failure(std::string_view, record::Expect, bool)
{
    return "the credentials lack a key id, secret or token";
}

std::string StsCredentialsRules::notAnObject(std::string_view)
{
    return "the credentials are not an object";
}

QDateTime StsCredentialsRules::time(std::string_view, const Json& value)
{
    // A value that is not a string becomes an empty text, which parses to an invalid time.
    return QDateTime::fromString(value.is_string() ? toQString(value.get<std::string>()) : QString(), Qt::ISODateWithMs);
}

Result<StsCredentials> StsCredentials::fromJson(const Json& json)
{
    Result<StsCredentials> credentials = record::read<StsCredentials>(json);
    // Reading accepts empty texts, so the id and secret are checked here; an empty token passes.
    if (credentials.ok() && (credentials->accessKeyId.isEmpty() || credentials->accessKeySecret.isEmpty()))
        return ApiError(ErrorCode::Internal, QString::fromStdString(StsCredentialsRules::failure({}, record::Expect::Text, false)));
    return credentials;
}

bool StsCredentials::isExpired(const QDateTime& now, qint64 marginSeconds) const
{
    // Tested first, because an invalid time has no meaningful order against the present.
    if (!expiration.isValid())
        return true;
    return now > expiration.addSecs(-marginSeconds);
}

} // namespace ltt::workspace
