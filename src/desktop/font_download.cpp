/*
 * Keeps the application's font files in the data folder and registers them with Qt's font
 * database. At a launch ensureApplicationFonts builds an address for each font and calls
 * ensureFontFile, which downloads only what is missing and then registers it. Without a storage
 * address, fonts already on disk are registered directly.
 */
#include "desktop/font_download.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/logging.h"
#include "desktop/file_download.h"
#include "models/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSet>

namespace ltt::desktop {

namespace {

void registerFont(const QString& path)
{
    // Remembered for the life of the process, so repeated calls do not add the same font twice. A
    // font that Qt refuses is not remembered and is tried again on the next call.
    static QSet<QString> registered;
    if (registered.contains(path))
        return;
    if (QFontDatabase::addApplicationFont(path) < 0) {
        logWarn(QStringLiteral("[Fonts] not a usable font: %1").arg(path));
        return;
    }
    registered.insert(path);
}

// The larger of the two fonts, the colour emoji, is about 10 MB.
constexpr qint64 kMaxFontBytes = 48 * 1024 * 1024;

} // namespace

QString fontFolder()
{
    return QDir(AppPaths::dataDirectory()).absoluteFilePath(QStringLiteral("fonts"));
}

QCoro::Task<QString> ensureFontFile(QString fileName, QUrl downloadUrl)
{
    // The name is joined to the fonts folder, so separators and dot names are refused before they
    // could lead outside it.
    if (fileName.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
        || fileName == QLatin1String("..") || fileName == QLatin1String("."))
        throw InvalidArgument(QStringLiteral("not a font file name: %1").arg(fileName));
    const QString path = QDir(fontFolder()).absoluteFilePath(fileName);
    if (!QFileInfo(path).isFile()) {
        // A font is parsed by the font engine of every window: it comes authenticated, unless a
        // developer serves it from the machine.
        if (downloadUrl.scheme() != QLatin1String("https") && !isLoopbackUrl(downloadUrl) && !isDevelopmentRun())
            throw DownloadError(QStringLiteral("the font download address must be https: %1").arg(redactUrl(downloadUrl)));
        logInfo(QStringLiteral("【初始化字体，开始下载】"));
        co_await downloadToFile(downloadUrl, path, kMaxFontBytes);
    }
    registerFont(path);
    co_return path;
}

QCoro::Task<void> ensureApplicationFonts()
{
    const QString storage = AppConfig::instance().value(AppConfig::kDownloadStorageUrl, QString());
    for (const QString& name : kApplicationFontFiles) {
        const QString path = QDir(fontFolder()).absoluteFilePath(name);
        if (storage.isEmpty()) {
            if (QFileInfo(path).isFile())
                registerFont(path);
            continue;
        }
        QUrl url(storage);
        // A trailing slash is dropped first, so the paths "/files" and "/files/" both give
        // "/files/fonts/NotoColorEmoji.ttf", and an empty path gives "/fonts/NotoColorEmoji.ttf".
        url.setPath(url.path().chopped(url.path().endsWith(QLatin1Char('/')) ? 1 : 0) + QStringLiteral("/fonts/") + name);
        // One missing font must not keep the other from being fetched.
        QString error;
        try {
            co_await ensureFontFile(name, url);
        } catch (const std::exception& e) {
            error = exceptionText(e);
        }
        if (!error.isEmpty())
            logError(QStringLiteral("[Fonts] %1 not available:").arg(name), error);
    }
}

} // namespace ltt::desktop
