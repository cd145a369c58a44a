/*
 * Checks which folder the application's data goes to in each run mode and who may read it. The
 * fixture moves the platform's data home and the working folder below one temporary root, so
 * expected paths are built from that root. Later tests read permission bits back from disk, both
 * for folders the path functions make and for a tree laid out by hand with wider modes.
 * AppPaths::setDataDirectory changes a setting that outlives a fixture, so tests that call it put
 * a value back.
 */
#include "core/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// The platform's data home and the working folder both point into a temporary folder, so the
// table is checked without touching the user's own folders.
class DataFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previousDataHome = qgetenv("XDG_DATA_HOME");
        m_previousCwd = QDir::currentPath();
        // Nothing creates "share" here, so a folder found below it later was made by the code
        // under test.
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("share")).toUtf8());
        // A value inherited from the shell would turn the release folder into data_dev and fail
        // the table of run modes.
        qunsetenv("LTT_DEVELOPMENT");
        // The folder has to exist before setCurrent can enter it.
        QDir().mkpath(m_root.filePath(QStringLiteral("cwd")));
        QDir::setCurrent(m_root.filePath(QStringLiteral("cwd")));
    }
    void TearDown() override
    {
        // Leave the temporary folder before m_root, destroyed after TearDown, removes it.
        QDir::setCurrent(m_previousCwd);
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    }

    QString support() const { return applicationSupportDirectory(); }

    QTemporaryDir m_root;
    QByteArray m_previousDataHome;
    QString m_previousCwd;
};

TEST_F(DataFolderTest, theSupportFolderIsThePlatformsPerApplicationDataFolder)
{
    EXPECT_TRUE(support().startsWith(m_root.filePath(QStringLiteral("share/"))));
    EXPECT_EQ(support(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

TEST_F(DataFolderTest, eachRunModeHasItsFolder)
{
    const struct {
        IntegrationMode mode;
        QString expected;
        // Whether the call is expected to make the folder; the integration sandbox is only named
        // and must not exist afterwards.
        bool created;
    } rows[] = {
        {IntegrationMode::release, support() + QStringLiteral("/data"), true},
        {IntegrationMode::unitTest, support() + QStringLiteral("/data_dev"), true},
        {IntegrationMode::integrationTest, m_root.filePath(QStringLiteral("cwd/.sandbox")), false},
    };
    for (const auto& row : rows) {
        const QString folder = resolveAppDataDirectory(row.mode);
        EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(row.expected)) << enumName(row.mode).toStdString();
        EXPECT_EQ(QFileInfo(folder).isDir(), row.created) << enumName(row.mode).toStdString();
    }
}

TEST_F(DataFolderTest, aDevelopmentRunKeepsItsDataApartFromAnInstallation)
{
    // The variable is read when the folder is resolved: the same release mode that gives /data in
    // the table gives /data_dev here.
    qputenv("LTT_DEVELOPMENT", "1");
    EXPECT_EQ(resolveAppDataDirectory(IntegrationMode::release), support() + QStringLiteral("/data_dev"));
    qunsetenv("LTT_DEVELOPMENT");
}

// Uses lstat, so a link reports its own mode and not its target's. A missing path gives -1, which
// equals no expected mode and so fails the comparison.
int modeOf(const QString& path)
{
    struct stat status {};
    // The mask drops the file type bits: a private folder's 040700 becomes 0700.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

TEST_F(DataFolderTest, theDataFolderAndTheFoldersMadeInItAreTheOwnersAlone)
{
    // With this umask a plain mkdir leaves 0777 & ~022 = 0755, so 0700 below has to be set on
    // purpose. A stricter umask from the shell would hide the difference.
    const mode_t previous = ::umask(022);
    const QString folder = resolveAppDataDirectory(IntegrationMode::release);
    AppPaths::setDataDirectory(folder);
    // Two levels are missing below the data folder, so the intermediate task_runs is checked as
    // well as the file's direct parent.
    const QString file = AppPaths::dataPath(QStringLiteral("task_runs/today/run.json"));
    ::umask(previous);
    EXPECT_EQ(modeOf(support()), 0700);
    EXPECT_EQ(modeOf(folder), 0700);
    EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()), 0700);
    EXPECT_EQ(modeOf(folder + QStringLiteral("/task_runs")), 0700);
    AppPaths::setDataDirectory(QString());
}

TEST_F(DataFolderTest, whatAnEarlierReleaseLeftIsMadeTheOwnersOnceAndLinksAreNotFollowed)
{
    const QString root = m_root.filePath(QStringLiteral("share/lantuotuo"));
    const QString outside = m_root.filePath(QStringLiteral("outside.txt"));
    // Group and other lose their bits while the owner's stay: 0666 becomes 0600, and 0755 becomes
    // 0700 so the program can still be run.
    const struct {
        const char* path;
        int before;
        int after;
    } files[] = {
        {"data/settings.ini", 0644, 0600},
        {"data/tessmund_image_cache/ab.png", 0666, 0600},
        {"data/ffmpeg/ffmpeg", 0755, 0700},
        {"db/u-1.db", 0644, 0600},
        {"db/u-1.db-wal", 0644, 0600},
    };
    for (const auto& row : files) {
        const QString path = QDir(root).filePath(QString::fromLatin1(row.path));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        // Sets the exact starting mode, whatever umask the file was created under.
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(row.before)), 0);
    }
    for (const char* folder : {"", "data", "data/ffmpeg", "db", "data/tessmund_image_cache"})
        ::chmod(QFile::encodeName(QDir(root).filePath(QString::fromLatin1(folder))).constData(), 0755);
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    ::chmod(QFile::encodeName(outside).constData(), 0644);
    // chmod follows links, so a walk that treated this entry as a file would narrow the target
    // outside the root, whose 0644 is checked below.
    ASSERT_TRUE(QFile::link(outside, QDir(root).filePath(QStringLiteral("data/link.txt"))));

    // Five files and five folders; the link is not counted.
    EXPECT_EQ(restrictToOwnerOnce(root), 5 + 5);
    for (const auto& row : files)
        EXPECT_EQ(modeOf(QDir(root).filePath(QString::fromLatin1(row.path))), row.after) << row.path;
    for (const char* folder : {"", "data", "data/ffmpeg", "db", "data/tessmund_image_cache"})
        EXPECT_EQ(modeOf(QDir(root).filePath(QString::fromLatin1(folder))), 0700) << folder;
    EXPECT_EQ(modeOf(outside), 0644);

    // Once done, later starts do not walk the folder again.
    ::chmod(QFile::encodeName(QDir(root).filePath(QStringLiteral("data/settings.ini"))).constData(), 0644);
    // settings.ini was just widened again, so a second walk would have had something to count.
    EXPECT_EQ(restrictToOwnerOnce(root), 0);
}

TEST_F(DataFolderTest, theProviderAnswersTheFolderTheLaunchResolved)
{
    const QString before = AppPaths::dataDirectory();
    AppPaths::setDataDirectory(m_root.filePath(QStringLiteral("resolved")));
    AppDirectoryProvider provider(IntegrationMode::release);
    // The provider is built for release mode, yet answers the folder set above and not the one
    // that mode resolves to.
    EXPECT_EQ(provider.path(), m_root.filePath(QStringLiteral("resolved")));
    EXPECT_EQ(AppPaths::dataPath(QStringLiteral("fonts/x.ttf")), m_root.filePath(QStringLiteral("resolved/fonts/x.ttf")));
    // Asking for the path of a file already makes its parent folder.
    EXPECT_TRUE(QFileInfo(m_root.filePath(QStringLiteral("resolved/fonts"))).isDir());
    AppPaths::setDataDirectory(before);
}

} // namespace
} // namespace ltt
