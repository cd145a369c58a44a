#include "core/app_paths.h"

#include "core/app_config.h"
#include "models/errors.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ltt {

namespace {
QString g_dataDirectory;
}

QString applicationSupportDirectory()
{
    const QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        throw AppException(QStringLiteral("the platform gives no application data folder"));
    return support;
}

QString resolveAppDataDirectory(IntegrationMode mode, const QString& support)
{
    if (mode == IntegrationMode::integrationTest)
        return QDir::current().absoluteFilePath(QStringLiteral(".sandbox"));
    // A developer's `make run` keeps its data apart from a real installation's.
    const bool development = mode == IntegrationMode::unitTest || qEnvironmentVariableIsSet("LTT_DEVELOPMENT");
    const QString base = support.isEmpty() ? applicationSupportDirectory() : support;
    const QString folder = QDir(base).absoluteFilePath(development ? QStringLiteral("data_dev") : QStringLiteral("data"));
    if (!QDir().mkpath(folder))
        throw AppException(QStringLiteral("cannot create the data folder %1").arg(folder));
    return folder;
}

QCoro::Task<QString> AppDirectoryProvider::appDataDirectory() const
{
    co_return path();
}

QString AppDirectoryProvider::path() const
{
    return AppPaths::dataDirectory();
}

QString AppPaths::dataDirectory()
{
    if (g_dataDirectory.isEmpty())
        g_dataDirectory = resolveAppDataDirectory(currentIntegrationMode());
    QDir().mkpath(g_dataDirectory);
    return g_dataDirectory;
}

void AppPaths::setDataDirectory(const QString& path)
{
    g_dataDirectory = path;
}

QString AppPaths::dataPath(const QString& relative)
{
    const QString path = QDir(dataDirectory()).absoluteFilePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

} // namespace ltt
