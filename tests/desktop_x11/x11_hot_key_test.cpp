/*
 * Tests system-wide hot keys against a running X server. The xdotool program makes the key
 * presses, so they travel through the server and can reach the service without a window of this
 * program. The fixture insists on the xcb platform and clears the shared service after each test.
 */
#include "desktop/hot_key_service.h"

#include <QGuiApplication>
#include <QProcess>

#include <xcb/xcb.h>

#include "desktop/run_to_end.h"
#include "support/spin.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ltt::desktop {
namespace {

// Presses keys through the X server's test extension, as a keyboard would.
void press(const QString& keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    // A failed assertion leaves only this helper: the test is marked as failed, but its caller
    // goes on.
    ASSERT_TRUE(xdotool.waitForFinished(5000));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().constData();
}

class X11HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run under an X server with QT_QPA_PLATFORM=xcb";
        ASSERT_TRUE(HotKeyService::instance().systemWideAvailable());
    }
    void TearDown() override { HotKeyService::instance().unregisterAll(); }

    static HotKey themeToggle()
    {
        return HotKey {Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, HotKeyScope::system, QStringLiteral("theme")};
    }
};

TEST_F(X11HotKeyTest, aSystemWideKeyFiresWithoutAnyWindowOfOurs)
{
    int presses = 0;
    ASSERT_TRUE(test::runToEnd(registerHotKey(themeToggle(), [&] { ++presses; })));
    press(QStringLiteral("ctrl+shift+l"));
    (void)test::spinUntil([&] { return presses == 1; }, 3000);
    EXPECT_EQ(presses, 1);

    HotKeyService::instance().unregisterHotKey(QStringLiteral("theme"));
    press(QStringLiteral("ctrl+shift+l"));
    // That nothing happens cannot be waited for, so the event loop runs for 300 ms to give a stray
    // press time to arrive.
    test::spinFor(300);
    EXPECT_EQ(presses, 1);
}

TEST_F(X11HotKeyTest, aCombinationAnotherClientHoldsIsRefused)
{
    // Another X client grabs Ctrl+Shift+L first.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const auto keycode = [&] {
        // The key code of "l" on the server's keyboard.
        const xcb_setup_t* setup = xcb_get_setup(other);
        auto* reply = xcb_get_keyboard_mapping_reply(
            other, xcb_get_keyboard_mapping(other, setup->min_keycode, setup->max_keycode - setup->min_keycode + 1), nullptr);
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        // Zero can stand for "not found" because X key codes start at 8.
        xcb_keycode_t found = 0;
        // The symbols lie in rows, one row per key code from min_keycode on. With a lowest code of
        // 8 and 7 symbols per row, index 210 is the start of row 30 and belongs to key code 38.
        for (int i = 0; i <= setup->max_keycode - setup->min_keycode && !found; ++i)
            for (int j = 0; j < reply->keysyms_per_keycode; ++j)
                if (syms[i * reply->keysyms_per_keycode + j] == 0x6c)
                    found = xcb_keycode_t(setup->min_keycode + i);
        std::free(reply);
        return found;
    }();
    ASSERT_NE(keycode, 0);
    xcb_grab_key(other, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // The grab has no reply and may still sit in the connection's buffer. The server handles a
    // connection's requests in order, so once this unrelated question is answered the grab has
    // been processed; without the round trip the service could get the key first.
    xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr);
    std::free(sync);

    EXPECT_FALSE(test::runToEnd(registerHotKey(themeToggle(), [] {})));
    // Closing the connection also ends its grab and frees the combination.
    xcb_disconnect(other);
}

} // namespace
} // namespace ltt::desktop
