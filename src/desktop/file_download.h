#pragma once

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
// complete body; anything else throws DownloadError and leaves no file behind, so a cut transfer
// is never later taken for a present file.
[[nodiscard]] QCoro::Task<void> downloadToFile(QUrl url, QString target,
                                               std::chrono::milliseconds stallTimeout = std::chrono::seconds(60));

// True for http(s) addresses on 127.0.0.1, ::1 or localhost: the only plain-HTTP hosts a program
// download may come from (local test servers).
bool isLoopbackUrl(const QUrl& url);

} // namespace ltt::desktop
