#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ltt::publishers {

struct FilePart {
    QByteArray bytes;
    // What `digest` gave for the bytes; empty without one.
    QString digest;
};

// Bytes [offset, offset + length) of a local file, read (and digested) on a worker thread: a
// part of a video is megabytes, and reading it on the UI thread held the window and every
// other publisher for half a second at a time. None when the file cannot give them all.
[[nodiscard]] QCoro::Task<std::optional<FilePart>> readFilePart(QString path, qint64 offset, qint64 length,
                                                                std::function<QString(const QByteArray&)> digest = {});

} // namespace ltt::publishers
