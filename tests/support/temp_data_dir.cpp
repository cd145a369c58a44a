/*
 * Redirects the application's data directory to a temporary folder; nested instances must end in
 * reverse order.
 */
#include "support/temp_data_dir.h"

#include "core/app_paths.h"

#include <QDir>

namespace ltt::test {

TempDataDir::TempDataDir() : m_previous(AppPaths::dataDirectory())
{
    AppPaths::setDataDirectory(m_dir.path());
}

TempDataDir::~TempDataDir()
{
    // Runs before m_dir is destroyed, so the folder is no longer current when deleted.
    AppPaths::setDataDirectory(m_previous);
}

QString TempDataDir::file(const QString& relative) const
{
    return QDir(m_dir.path()).absoluteFilePath(relative);
}

} // namespace ltt::test
