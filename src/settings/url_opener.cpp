/*
 * Sends an address to the installed opener when there is one and to QDesktopServices otherwise; a
 * failed opening is logged with the address redacted and reported as false.
 */
#include "settings/url_opener.h"

#include "core/logging.h"

#include <QDesktopServices>

namespace ltt::settings {

namespace {

UrlOpener& installed()
{
    static UrlOpener opener;
    return opener;
}

} // namespace

void setUrlOpener(UrlOpener opener)
{
    installed() = std::move(opener);
}

bool openUrl(const QUrl& url)
{
    const bool opened = installed() ? installed()(url) : QDesktopServices::openUrl(url);
    if (!opened)
        logWarn(QStringLiteral("[Settings] the desktop could not open %1").arg(redactUrl(url.toString())));
    return opened;
}

} // namespace ltt::settings
