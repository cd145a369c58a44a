#pragma once

#include "core/network.h"

#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>

namespace ltt::desktop {

class DownloadError : public std::runtime_error {
public:
    explicit DownloadError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Downloads `url` to `target` through the run's network manager. The body goes to a temporary
// file beside the target, which takes the target's name only after status 200 and a non-empty,
// complete body of at most `maxBytes`; anything else throws DownloadError and leaves no file
// behind, so a cut transfer is never later taken for a present file. The file is the owner's
// alone (0600). A body past `maxBytes`, announced or sent, is cut off as soon as it is seen:
// a wrong or hostile address could otherwise fill the disk.
[[nodiscard]] QCoro::Task<void> downloadToFile(QUrl url, QString target, qint64 maxBytes,
                                               std::chrono::milliseconds stallTimeout = std::chrono::seconds(60));

} // namespace ltt::desktop
