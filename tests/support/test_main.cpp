// The one main of every test executable: a headless QApplication around GoogleTest.

#include "core/app_config.h"
#include "core/app_paths.h"
#include "desktop/browser_engine_setup.h"
#include "kit/rich_text.h"
#include "support/test_exit.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// The headless defaults are set here, before anything reads them, so that a program started by
// hand runs as it does under CTest.
void setHeadlessDefaults()
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-background-networking --disable-component-update", 0);
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv(ltt::kUnitTestVariable, "1", 1);
    if (!getenv("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::temp().absoluteFilePath(QStringLiteral("ltt-runtime-%1").arg(getuid())).toUtf8();
        QDir().mkpath(QString::fromUtf8(dir));
        QFile::setPermissions(QString::fromUtf8(dir), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        setenv("XDG_RUNTIME_DIR", dir.constData(), 1);
    }
}

bool onlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    setHeadlessDefaults();
    ::testing::InitGoogleTest(&argc, argv);
    if (onlyListing(argc, argv))
        return RUN_ALL_TESTS();

    ltt::desktop::prepareForBrowserEngine();
    QApplication app(argc, argv);
    ltt::installPlainTextPolicy();
    // The application's plug-ins are built beside its executable, not beside the test programs.
    QCoreApplication::addLibraryPath(ltt::test::buildPath(QStringLiteral("src/app")));
    ltt::setCurrentIntegrationMode(ltt::IntegrationMode::unitTest);
    // Every test process gets a data folder of its own, removed at the end.
    QTemporaryDir dataDir;
    ltt::AppPaths::setDataDirectory(dataDir.path());
    return ltt::test::exitStatus(RUN_ALL_TESTS());
}
