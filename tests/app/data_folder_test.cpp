#include "core/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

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
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("share")).toUtf8());
        qunsetenv("LTT_DEVELOPMENT");
        QDir().mkpath(m_root.filePath(QStringLiteral("cwd")));
        QDir::setCurrent(m_root.filePath(QStringLiteral("cwd")));
    }
    void TearDown() override
    {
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
    qputenv("LTT_DEVELOPMENT", "1");
    EXPECT_EQ(resolveAppDataDirectory(IntegrationMode::release), support() + QStringLiteral("/data_dev"));
    qunsetenv("LTT_DEVELOPMENT");
}

TEST_F(DataFolderTest, theProviderAnswersTheFolderTheLaunchResolved)
{
    const QString before = AppPaths::dataDirectory();
    AppPaths::setDataDirectory(m_root.filePath(QStringLiteral("resolved")));
    AppDirectoryProvider provider(IntegrationMode::release);
    EXPECT_EQ(provider.path(), m_root.filePath(QStringLiteral("resolved")));
    EXPECT_EQ(AppPaths::dataPath(QStringLiteral("fonts/x.ttf")), m_root.filePath(QStringLiteral("resolved/fonts/x.ttf")));
    EXPECT_TRUE(QFileInfo(m_root.filePath(QStringLiteral("resolved/fonts"))).isDir());
    AppPaths::setDataDirectory(before);
}

} // namespace
} // namespace ltt
