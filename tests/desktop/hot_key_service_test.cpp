/*
 * Tests the key code lookup and the hot key service where no system-wide keys are available, so
 * that registered keys act as shortcuts of a host window. The service is one shared instance: the
 * fixture lends it a fresh window before each test and takes keys and window away afterwards. The
 * tests register counting handlers, click keys on the window and compare the counts.
 */
#include "desktop/hot_key_service.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

namespace ltt::desktop {
namespace {

TEST(PlatformKeyCode, namesTheX11KeySymbols)
{
    // Letters map to their lower-case symbols: Qt::Key_L is 0x4c, its X11 symbol 0x6c. The
    // function keys follow one another, so F12 is 0xffbe + 11 = 0xffc9. A key without a symbol
    // gives no value.
    struct Row {
        Qt::Key key;
        std::optional<int> code;
    } rows[] = {
        {Qt::Key_L, 0x6c}, {Qt::Key_A, 0x61}, {Qt::Key_5, 0x35}, {Qt::Key_Space, 0x20},
        {Qt::Key_F1, 0xffbe}, {Qt::Key_F12, 0xffc9}, {Qt::Key_Escape, 0xff1b}, {Qt::Key_unknown, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platformKeyCode(row.key), row.code) << row.key;
}

class HotKeyServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window.resize(200, 100);
        m_window.show();
        m_window.activateWindow();
        // Qt fires a window's shortcuts only while that window is active, so a key clicked earlier
        // would be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
        HotKeyService::instance().setShortcutHost(&m_window);
    }
    void TearDown() override
    {
        // The handlers refer to locals of the finished test and the host window dies with the
        // fixture, so the shared service must give up both here.
        HotKeyService::instance().unregisterAll();
        HotKeyService::instance().setShortcutHost(nullptr);
    }

    static HotKey themeToggle(HotKeyScope scope, const QString& id)
    {
        return HotKey {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, scope, id};
    }

    QWidget m_window;
};

TEST_F(HotKeyServiceTest, withoutAnXServerASystemWideKeyWorksAsAnInAppShortcut)
{
    ASSERT_FALSE(HotKeyService::instance().systemWideAvailable());
    int presses = 0;
    EXPECT_TRUE(test::runToEnd(registerHotKey(themeToggle(HotKeyScope::system, QStringLiteral("theme")), [&] { ++presses; })));
    EXPECT_EQ(HotKeyService::instance().registeredHotKeys(),
              std::vector<HotKey> {themeToggle(HotKeyScope::system, QStringLiteral("theme"))});

    QTest::keyClick(&m_window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(presses, 1);

    HotKeyService::instance().unregisterAll();
    QTest::keyClick(&m_window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(presses, 1);
    EXPECT_TRUE(HotKeyService::instance().registeredHotKeys().empty());
}

TEST_F(HotKeyServiceTest, registeringAnIdentifierAgainReplacesItsKeyAndHandler)
{
    int first = 0;
    int second = 0;
    test::runToEnd(registerHotKey(themeToggle(HotKeyScope::inApp, QStringLiteral("k")), [&] { ++first; }));
    // The same identifier with another key: the old combination must go dead along with its
    // handler, hence 0 and 1 below.
    test::runToEnd(registerHotKey(HotKey {Qt::Key_K, Qt::ControlModifier, HotKeyScope::inApp, QStringLiteral("k")},
                                  [&] { ++second; }));
    ASSERT_EQ(HotKeyService::instance().registeredHotKeys().size(), 1u);

    QTest::keyClick(&m_window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&m_window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}

TEST_F(HotKeyServiceTest, keysRegisteredBeforeTheWindowExistsAttachWhenItArrives)
{
    // Takes back the window that SetUp lent, so that the key is registered with nothing to attach
    // to.
    HotKeyService::instance().setShortcutHost(nullptr);
    int presses = 0;
    test::runToEnd(registerHotKey(themeToggle(HotKeyScope::inApp, QStringLiteral("early")), [&] { ++presses; }));
    HotKeyService::instance().setShortcutHost(&m_window);
    QTest::keyClick(&m_window, Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(presses, 1);
}

} // namespace
} // namespace ltt::desktop
