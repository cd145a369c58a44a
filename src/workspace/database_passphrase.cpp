#include "workspace/database_passphrase.h"

#include "core/app_config.h"

namespace ltt::workspace {

namespace {
// Chosen once for the product; files written by earlier releases open only with this value.
constexpr const char* kDefaultSecret = "deaa7ecdbd70c05f145add6264f49fe5997efca3";
} // namespace

Result<QByteArray> DatabasePassphrase::configuredSecret()
{
    QString configured;
    try {
        configured = AppConfig::instance().value(kSecretSetting);
    } catch (const ConfigNotLoaded&) {
        // Early callers (and tests that load no environment file) get the built-in value.
    }
    const QByteArray secret = configured.isEmpty() ? QByteArray(kDefaultSecret) : configured.toLatin1();
    if (!isValidSecret(secret))
        return ApiError(ErrorCode::Internal,
                        QStringLiteral("%1 must be %2 lower-case hexadecimal digits").arg(QLatin1String(kSecretSetting)).arg(kSecretLength));
    return secret;
}

bool DatabasePassphrase::isValidSecret(const QByteArray& secret)
{
    if (secret.size() != kSecretLength)
        return false;
    for (const char c : secret) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

QByteArray DatabasePassphrase::forUser(const QString& uuid, const QByteArray& secret)
{
    return uuid.toUtf8() + secret;
}

} // namespace ltt::workspace
