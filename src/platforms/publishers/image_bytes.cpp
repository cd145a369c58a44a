#include "platforms/publishers/image_bytes.h"

#include "core/logging.h"
#include "core/network.h"
#include "platforms/publishers/site_downloads.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcoronetworkreply.h>

#include <memory>

namespace ltt::publishers {

QCoro::Task<std::optional<QByteArray>> fetchImageBytes(QString source)
{
    auto stored = ownStoragePictureBytes(source);
    std::optional<QByteArray> own = co_await std::move(stored);
    if (own)
        co_return own;
    if (source.startsWith(QLatin1String("http"))) {
        QNetworkRequest request {QUrl(source)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        std::unique_ptr<QNetworkReply> reply(networkManager().get(request));
        co_await reply.get();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError && status == 0) {
            logDebug(QStringLiteral("Failed to download image: ") + safeErrorText(*reply));
            co_return std::nullopt;
        }
        if (status != 200)
            co_return std::nullopt;
        co_return reply->readAll();
    }
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        logDebug(QStringLiteral("Error reading file: ") + file.errorString());
        co_return std::nullopt;
    }
    co_return file.readAll();
}

} // namespace ltt::publishers
