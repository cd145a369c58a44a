#include "platforms/publishers/site_downloads.h"

#include "models/errors.h"

#include <QFile>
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
    auto response = co_await std::move(getting);
    co_return response;
}

QCoro::Task<std::optional<QByteArray>> readPictureBytes(QString source, bool fromAddress, QString notFound)
{
    if (fromAddress) {
        auto getting = getSiteAddress(source);
        const platforms::SiteResponse response = co_await std::move(getting);
        if (response.status != 200)
            throw AppException(notFound);
        co_return response.body;
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    co_return file.readAll();
}

} // namespace ltt::publishers
