/*
 * Works out where this run keeps its data and keeps that tree closed to other users. AppPaths
 * holds the folder in one process-wide string: setDataDirectory can fill it beforehand, otherwise
 * the first dataDirectory call resolves it from the run mode. The path calls create missing
 * folders through makeOwnerOnlyFolder, while restrictToOwnerOnce tightens a tree that already
 * exists.
 */
#include "core/app_paths.h"

#include "core/app_config.h"
#include "models/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace ltt {

namespace {
// Empty means not resolved yet, so setting an empty path makes the next dataDirectory call resolve
// the folder again.
QString g_dataDirectory;

// Its name says what it marks to whoever looks into the folder.
constexpr const char* kOwnerOnlyMarker = ".owner-only";

// The mode an entry should have; 0 for one to leave (a link, a socket).
mode_t ownerOnlyMode(const struct stat& status)
{
    if (S_ISDIR(status.st_mode))
        return 0700;
    // The owner's execute bit decides: a 0755 program becomes 0700, a 0644 file 0600.
    if (S_ISREG(status.st_mode))
        return (status.st_mode & S_IXUSR) ? 0700 : 0600;
    return 0;
}

// True only when the mode was changed, so the caller can count; an entry already right, exempt or
// failing answers false.
bool restrictEntry(const QByteArray& path)
{
    // lstat looks at a link itself, which ownerOnlyMode then exempts; chmod would follow it to its
    // target.
    struct stat status {};
    if (::lstat(path.constData(), &status) != 0)
        return false;
    const mode_t wanted = ownerOnlyMode(status);
    if (wanted == 0 || (status.st_mode & 07777) == wanted)
        return false;
    return ::chmod(path.constData(), wanted) == 0;
}
} // namespace

bool makeOwnerOnlyFolder(const QString& path)
{
    // The recursion climbs this absolute path until it meets an existing folder or the root, which
    // is its own parent. Existing folders keep their mode.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir())
        return true;
    const QString parent = QFileInfo(clean).absolutePath();
    if (parent != clean && !makeOwnerOnlyFolder(parent))
        return false;
    if (::mkdir(QFile::encodeName(clean).constData(), 0700) == 0)
        return true;
    // Another thread or process may have made the folder since the check above; that counts as
    // success, but a plain file of that name does not.
    return errno == EEXIST && QFileInfo(clean).isDir();
}

int restrictToOwnerOnce(const QString& root)
{
    const QString marker = QDir(root).absoluteFilePath(QLatin1String(kOwnerOnlyMarker));
    if (!QFileInfo(root).isDir() || QFileInfo::exists(marker))
        return 0;
    // The iterator yields only what lies below the root, so the root is handled here.
    int changed = restrictEntry(QFile::encodeName(root)) ? 1 : 0;
    std::error_code error;
    // The iterator does not descend through links to folders: a link in the data folder may
    // point anywhere, and what it points at is not the application's.
    for (auto it = std::filesystem::recursive_directory_iterator(QFile::encodeName(root).toStdString(),
                                                                 std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (restrictEntry(QByteArray::fromStdString(it->path().string())))
            ++changed;
    }
    // Written after the walk, so a run killed midway is repeated at the next call.
    QFile mark(marker);
    if (mark.open(QIODevice::WriteOnly, kOwnerOnlyFile))
        mark.write("Every folder here is 0700 and every file 0600.\n");
    return changed;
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
    // This mode ignores `support`.
    if (mode == IntegrationMode::integrationTest)
        return QDir::current().absoluteFilePath(QStringLiteral(".sandbox"));
    // A developer's `make run` keeps its data apart from a real installation's.
    const bool development = mode == IntegrationMode::unitTest || isDevelopmentRun();
    const QString base = support.isEmpty() ? applicationSupportDirectory() : support;
    const QString folder = QDir(base).absoluteFilePath(development ? QStringLiteral("data_dev") : QStringLiteral("data"));
    if (!makeOwnerOnlyFolder(folder))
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
    // Runs on every call, so a folder deleted during the run comes back; it also creates the
    // integration test's folder, which resolving leaves alone.
    makeOwnerOnlyFolder(g_dataDirectory);
    return g_dataDirectory;
}

void AppPaths::setDataDirectory(const QString& path)
{
    g_dataDirectory = path;
}

QString AppPaths::dataPath(const QString& relative)
{
    // For "shortcuts/shortcuts.json" this creates the folder "shortcuts" but not the file.
    const QString path = QDir(dataDirectory()).absoluteFilePath(relative);
    makeOwnerOnlyFolder(QFileInfo(path).absolutePath());
    return path;
}

} // namespace ltt
