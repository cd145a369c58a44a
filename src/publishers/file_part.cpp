/*
 * Reads one byte range of a local file on a Qt Concurrent pool thread and hands the bytes, with an
 * optional digest, back to the awaiting coroutine.
 */
#include "publishers/file_part.h"

#include <QFile>
#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace ltt::publishers {

QCoro::Task<std::optional<FilePart>> readFilePart(QString path, qint64 offset, qint64 length,
                                                  std::function<QString(const QByteArray&)> digest)
{
    const auto read = [path, offset, length, digest = std::move(digest)]() -> std::optional<FilePart> {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
            return std::nullopt;
        FilePart part;
        part.bytes = file.read(length);
        // A short read, such as a range reaching past the end of the file, gives none rather than
        // a partial part.
        if (part.bytes.size() != length)
            return std::nullopt;
        if (digest)
            part.digest = digest(part.bytes);
        return part;
    };
    QFuture<std::optional<FilePart>> reading = QtConcurrent::run(read);
    co_return co_await reading;
}

} // namespace ltt::publishers
