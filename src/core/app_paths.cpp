#include "core/app_paths.h"

#include "core/app_config.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ltt {

namespace {
QString g_dataDirectory;
}

QString AppPaths::defaultDataDirectory(IntegrationMode mode)
{
    switch (mode) {
    case IntegrationMode::integrationTest:
        return QDir::current().absoluteFilePath(QStringLiteral(".sandbox"));
    case IntegrationMode::unitTest:
        return QDir::temp().absoluteFilePath(QStringLiteral("lantuotuo-unit-test"));
    case IntegrationMode::release:
        break;
    }
    QString support = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (support.isEmpty())
        support = QDir::home().absoluteFilePath(QStringLiteral(".local/share/lantuotuo"));
    const bool development = qEnvironmentVariableIsSet("LTT_DEVELOPMENT");
    return QDir(support).absoluteFilePath(development ? QStringLiteral("data_dev") : QStringLiteral("data"));
}

QString AppPaths::dataDirectory()
{
    if (g_dataDirectory.isEmpty())
        g_dataDirectory = defaultDataDirectory(currentIntegrationMode());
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
