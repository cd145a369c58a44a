/*
 * Checks an address, hands it to the system and turns a refusal or failed opening into a logged
 * error status; the entry points differ at most in the message prefix.
 */
#include "creation/instant/ui/media_links.h"

#include "core/logging.h"
#include "creation/instant/media_formats.h"
#include "settings/url_opener.h"

#include <QUrl>

namespace ltt::creation {

namespace {

Status openWebLink(const QString& url, const QString& failurePrefix)
{
    // The short circuit keeps an address that fails the check from reaching openUrl.
    if (isOpenableWebLink(url) && settings::openUrl(QUrl(url.trimmed(), QUrl::StrictMode)))
        return okStatus();
    const QString message = failurePrefix + redactUrl(url);
    logWarn(message);
    return ApiError(ErrorCode::Internal, message);
}

} // namespace

Status openLinkStrict(const QString& url)
{
    return openWebLink(url, QStringLiteral("无法打开链接: "));
}

Status openSourceLink(const QString& url)
{
    return openLinkStrict(url);
}

Status openLinkOrThrow(const QString& url)
{
    return openWebLink(url, QStringLiteral("无法打开链接 "));
}

} // namespace ltt::creation
