/*
 * Runs the start-up step that opens the application's window, with settings kept in a temporary
 * folder, and checks the kind, size and position of the window and what is stored when the step is
 * disposed. The fixture puts the store in the shared service registry first, because that is how
 * the step reaches it; a case then calls open() with a mode and inspects the window. The last case
 * leaves the step out and applies a loaded WindowGeometry to a plain widget. Expected sizes go
 * through onScreen(), so the cases also hold on a small screen.
 */
#include "app/main_window_task.h"
#include "app/sign_in_window.h"
#include "app/window_geometry.h"
#include "core/key_value_storage.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QTemporaryDir>
#include <QWidget>

#include "desktop/run_to_end.h"
#include "support/screenshots.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

// What a size becomes on this screen: never larger than its free area, never below the minimum.
QSize onScreen(QSize size)
{
    // The minimum is applied last, so it wins on a screen smaller than itself. With a free area of
    // 1024 by 700 and a smaller minimum, 1280 by 800 becomes 1024 by 700.
    return size.boundedTo(QGuiApplication::primaryScreen()->availableGeometry().size()).expandedTo(WindowGeometry::kMinimumSize);
}

class MainWindowTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_storage = std::make_shared<KeyValueStorage>(m_dir.filePath(QStringLiteral("settings.ini")));
        ServiceRegistry::instance().reset();
        ServiceRegistry::instance().registerSingleton<KeyValueStorage>(m_storage);
    }
    void TearDown() override
    {
        // The step ends while the store is still registered, since disposing writes the geometry.
        // The relaunch case has disposed it once already, so a second dispose must do no harm.
        test::runToEnd(m_task.dispose());
        QApplication::processEvents();
        ServiceRegistry::instance().reset();
    }

    QWidget* open(WindowMode mode)
    {
        StartupContext context {ServiceRegistry::instance(), IntegrationMode::unitTest, mode};
        test::runToEnd(m_task.run(context));
        // The step hands the window on through the context, and later steps would find it there,
        // so both ways must give the same one.
        EXPECT_EQ(context.window, m_task.window());
        return m_task.window();
    }

    QTemporaryDir m_dir;
    std::shared_ptr<KeyValueStorage> m_storage;
    // Declared last and so destroyed first, while the store and its folder still exist.
    MainWindowTask m_task;
};

TEST_F(MainWindowTaskTest, nobodySignedInOpensTheSignInWindow)
{
    QWidget* window = open(WindowMode::signIn);
    ASSERT_NE(qobject_cast<SignInWindow*>(window), nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岚拓拓"));
    window->grab().save(ltt::test::galleryFile(QStringLiteral("ltt-sign-in-window.png")));
}

TEST_F(MainWindowTaskTest, theMainWindowOpensAt1280By800WithoutStoredGeometry)
{
    QWidget* window = open(WindowMode::main);
    ASSERT_NE(qobject_cast<MainWindow*>(window), nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("岚拓拓"));
    EXPECT_EQ(window->size(), onScreen(QSize(1280, 800)));
    EXPECT_EQ(window->minimumSize(), WindowGeometry::kMinimumSize);
}

TEST_F(MainWindowTaskTest, theMainWindowOpensAtItsStoredGeometryAndStoresItOnRelaunch)
{
    ASSERT_TRUE(m_storage->set(QStringLiteral("windowSize"), QStringLiteral(R"({"width":1100.0,"height":720.0})")).ok());
    ASSERT_TRUE(m_storage->set(QStringLiteral("windowPosition"), QStringLiteral(R"({"x":40.0,"y":30.0})")).ok());
    ASSERT_TRUE(m_storage->set(QStringLiteral("scaleFactor"), QStringLiteral("1.0")).ok());
    QWidget* window = open(WindowMode::main);
    EXPECT_EQ(window->size(), onScreen(QSize(1100, 720)));
    EXPECT_EQ(window->pos(), QPoint(40, 30));

    window->resize(1120, 700);
    window->move(50, 60);
    // Disposing is what stores the geometry, so the resize and the move have to come before it.
    test::runToEnd(m_task.dispose());
    // The values are compared as text: whole numbers keep their ".0" and width stands before
    // height.
    EXPECT_EQ(m_storage->value(QStringLiteral("windowSize")), QStringLiteral(R"({"width":1120.0,"height":700.0})"));
    EXPECT_EQ(m_storage->value(QStringLiteral("windowPosition")), QStringLiteral(R"({"x":50.0,"y":60.0})"));
    EXPECT_EQ(m_storage->value(QStringLiteral("windowMaximized")), QStringLiteral("false"));
    EXPECT_EQ(m_storage->value(QStringLiteral("scaleFactor")), QStringLiteral("1.0"));
}

TEST_F(MainWindowTaskTest, unreadableOrTooSmallGeometryFallsBackToSafeValues)
{
    struct Row {
        const char* size;
        const char* position;
        QSize expectedSize;
    } rows[] = {
        {"not json", "{}", onScreen(QSize(1280, 800))},
        {R"({"width":300,"height":200})", R"({"x":-99999,"y":-99999})", onScreen(WindowGeometry::kMinimumSize)},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(m_storage->set(QStringLiteral("windowSize"), QString::fromUtf8(row.size)).ok());
        ASSERT_TRUE(m_storage->set(QStringLiteral("windowPosition"), QString::fromUtf8(row.position)).ok());
        // The first row's size does not parse, giving the default; the second parses, but 300 by
        // 200 is raised to the minimum.
        const WindowGeometry geometry = WindowGeometry::load(*m_storage);
        QWidget window;
        geometry.applyTo(window);
        EXPECT_EQ(window.size(), row.expectedSize) << row.size;
        // Off every screen: centred on the primary screen instead.
        EXPECT_GT(window.pos().x(), -1000) << row.position;
    }
}

} // namespace
} // namespace ltt
