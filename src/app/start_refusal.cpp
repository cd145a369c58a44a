/*
 * Checks the loaded configuration before a release run and returns the first reason found for
 * refusing to start. The back end's address is tested first, then the settings that redirect
 * creator sites, then the one for object storage. Other modes and development runs skip all of it.
 */
#include "app/start_refusal.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "core/network.h"
#include "platforms/creator_sites.h"
#include "platforms/site_client.h"
#include "workspace/object_storage_client.h"

#include <QUrl>

namespace ltt {

QString startRefusal(IntegrationMode mode)
{
    if (mode != IntegrationMode::release || isDevelopmentRun())
        return {};
    const AppConfig& config = AppConfig::instance();
    // Trimmed, so a value of spaces counts as not set.
    const QString base = config.value(AppConfig::kBaseUrl, QString()).trimmed();
    const QUrl baseUrl(base);
    // An address written without a scheme parses as a path with an empty host and is refused too.
    const bool secure = baseUrl.isValid() && !baseUrl.host().isEmpty()
        && (baseUrl.scheme() == QLatin1String("https") || isLoopbackUrl(baseUrl));
    if (!secure)
        return QStringLiteral("BASE_URL must be an https address (the login token travels with every request): %1")
            .arg(base.isEmpty() ? QStringLiteral("(not set)") : redactUrl(baseUrl));

    QStringList moved {QString::fromLatin1(platforms::kCreatorSitesUrlSetting)};
    moved << platforms::creatorSiteSettings();
    for (const QString& setting : moved) {
        // Only whether the setting has a value matters; the address in it is not compared with the
        // usual one, so even an identical value is refused.
        if (!config.value(setting.toLatin1().constData(), QString()).trimmed().isEmpty())
            return QStringLiteral("%1 is honoured only in a development run (%2=1): it would send the accounts' cookies to the host it names")
                .arg(setting, QString::fromLatin1(kDevelopmentVariable));
    }
    // The uploads' signed headers carry the storage credentials' security token.
    if (!config.value(workspace::kObjectStorageUrlSetting, QString()).trimmed().isEmpty())
        return QStringLiteral("%1 is honoured only in a development run (%2=1): it would send the storage credentials to the host it names")
            .arg(QString::fromLatin1(workspace::kObjectStorageUrlSetting), QString::fromLatin1(kDevelopmentVariable));
    return {};
}

} // namespace ltt
