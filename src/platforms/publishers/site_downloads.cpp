#include "platforms/publishers/site_downloads.h"

#include <QUrl>

namespace ltt::publishers {

QCoro::Task<platforms::SiteResponse> getSiteAddress(QString address)
{
    const QUrl url(address);
    const platforms::PlatformSiteClient host = platforms::siteClientFor(url.scheme() + QStringLiteral("://") + url.authority());
    QString path = url.path(QUrl::FullyEncoded);
    if (url.hasQuery())
        path += QLatin1Char('?') + url.query(QUrl::FullyEncoded);
    auto getting = host.platformGet(path.isEmpty() ? QStringLiteral("/") : path, {});
    co_return co_await std::move(getting);
}

} // namespace ltt::publishers
