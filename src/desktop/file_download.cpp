#include "desktop/file_download.h"

#include "core/app_paths.h"
#include "core/logging.h"
#include "core/network.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoronetworkreply.h>

#include <unistd.h>

#include <memory>

namespace ltt::desktop {

namespace {

// The most of the body one turn of the event loop takes and writes: without a bound, what the
// transfer ran ahead of a busy UI thread is written in one piece of many megabytes.
constexpr qint64 kDownloadPieceBytes = 512 * 1024;

// Qt does not always report a connection that closes before the announced length as an error.
// A compressed body is unpacked on the way, so its length is not comparable.
bool isShortOfItsLength(const QNetworkReply& reply, qint64 received)
{
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    if (!announced.isValid() || reply.hasRawHeader("Content-Encoding"))
        return false;
    return received < announced.toLongLong();
}

} // namespace

QCoro::Task<void> downloadToFile(QUrl url, QString target, qint64 maxBytes, std::chrono::milliseconds stallTimeout)
{
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        throw DownloadError(QStringLiteral("not a web address: %1").arg(redactUrl(url)));
    makeOwnerOnlyFolder(QFileInfo(target).absolutePath());

    auto file = std::make_shared<QSaveFile>(target);
    if (!file->open(QIODevice::WriteOnly))
        throw DownloadError(QStringLiteral("cannot write %1: %2").arg(target, file->errorString()));
    file->setPermissions(kOwnerOnlyFile);

    QNetworkRequest request(url);
    request.setTransferTimeout(int(stallTimeout.count()));
    std::unique_ptr<QNetworkReply> reply(networkManager().get(request));
    reply->setReadBufferSize(kDownloadPieceBytes);
    bool writeFailed = false;
    bool tooLarge = false;
    qint64 received = 0;
    const auto take = [&](const QByteArray& chunk) {
        received += chunk.size();
        if (tooLarge || received > maxBytes) {
            if (!std::exchange(tooLarge, true))
                reply->abort();
            return;
        }
        if (!writeFailed && file->write(chunk) != chunk.size())
            writeFailed = true;
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > maxBytes && !std::exchange(tooLarge, true))
            reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&reply, &take] { take(reply->readAll()); });
    co_await reply.get();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    take(reply->readAll());

    QString failure;
    if (tooLarge)
        failure = QStringLiteral("download of %1 is larger than the %2 bytes it may have").arg(redactUrl(url)).arg(maxBytes);
    else if (reply->error() != QNetworkReply::NoError && status != 200)
        failure = QStringLiteral("download of %1 failed: %2").arg(redactUrl(url), safeErrorText(*reply));
    else if (reply->error() != QNetworkReply::NoError)
        failure = QStringLiteral("download of %1 was cut: %2").arg(redactUrl(url), safeErrorText(*reply));
    else if (status != 200)
        failure = QStringLiteral("download of %1 answered status %2").arg(redactUrl(url)).arg(status);
    else if (writeFailed)
        failure = QStringLiteral("cannot write %1: %2").arg(target, file->errorString());
    else if (received == 0)
        failure = QStringLiteral("download of %1 gave an empty body").arg(redactUrl(url));
    else if (isShortOfItsLength(*reply, received))
        failure = QStringLiteral("download of %1 was cut after %2 bytes").arg(redactUrl(url)).arg(received);

    // Synced on a worker, which is given only the descriptor: on a busy disk, syncing megabytes
    // takes long, and the commit's own sync then finds nothing left to write.
    if (failure.isEmpty() && file->flush()) {
        const int descriptor = file->handle();
        const auto sync = [descriptor] { ::fsync(descriptor); };
        QFuture<void> syncing = QtConcurrent::run(sync);
        co_await syncing;
    }

    if (!failure.isEmpty()) {
        file->cancelWriting();
        file->commit();
        throw DownloadError(failure);
    }
    if (!file->commit())
        throw DownloadError(QStringLiteral("cannot write %1: %2").arg(target, file->errorString()));
}

} // namespace ltt::desktop
