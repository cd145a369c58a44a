/*
 * Catches chosen key combinations anywhere on an X11 desktop by grabbing them on the root window.
 * grab translates a keysym to a keycode, asks the server for the key and records it in m_grabs.
 * Presses then come through Qt's native event filter, which compares them with m_grabs and calls
 * onPressed. Destruction removes the filter and gives back the remaining grabs.
 */
#include "desktop/x11_key_grabber.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace ltt::desktop {

namespace {

constexpr unsigned kShift = XCB_MOD_MASK_SHIFT;
constexpr unsigned kCapsLock = XCB_MOD_MASK_LOCK;
constexpr unsigned kControl = XCB_MOD_MASK_CONTROL;
// Alt on Mod1, Num Lock on Mod2 and Super on Mod4 is the customary layout; the server isn't asked
// for its own.
constexpr unsigned kAlt = XCB_MOD_MASK_1;
constexpr unsigned kNumLock = XCB_MOD_MASK_2;
constexpr unsigned kSuper = XCB_MOD_MASK_4;
// Lock keys change the press's state but not what the user meant.
constexpr unsigned kLockVariants[] = {0, kCapsLock, kNumLock, kCapsLock | kNumLock};

xcb_connection_t* asXcb(void* connection)
{
    return static_cast<xcb_connection_t*>(connection);
}

} // namespace

// Gives null when Qt doesn't run on xcb, as under Wayland, or has no connection or screen. Grabs
// are made on the first screen's root.
std::unique_ptr<X11KeyGrabber> X11KeyGrabber::create()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    xcb_connection_t* connection = x11->connection();
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return nullptr;
    std::unique_ptr<X11KeyGrabber> grabber(new X11KeyGrabber(connection, screens.data->root));
    QCoreApplication::instance()->installNativeEventFilter(grabber.get());
    return grabber;
}

X11KeyGrabber::X11KeyGrabber(void* connection, unsigned root) : m_connection(connection), m_root(root) {}

X11KeyGrabber::~X11KeyGrabber()
{
    // The application object may already be gone when the grabber is destroyed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Each pass erases one entry, since the stored modifiers give the stored mask again.
    while (!m_grabs.empty())
        ungrab(m_grabs.back().keysym, m_grabs.back().modifiers);
}

unsigned X11KeyGrabber::modifierMask(Qt::KeyboardModifiers modifiers)
{
    unsigned mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= kShift;
    if (modifiers & Qt::ControlModifier)
        mask |= kControl;
    if (modifiers & Qt::AltModifier)
        mask |= kAlt;
    if (modifiers & Qt::MetaModifier)
        mask |= kSuper;
    return mask;
}

std::optional<unsigned> X11KeyGrabber::keycodeOf(int keysym) const
{
    xcb_connection_t* connection = asXcb(m_connection);
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int first = setup->min_keycode;
    // X keycodes lie between 8 and 255, so the count is at most 248 and fits the request's single
    // byte.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, xcb_keycode_t(first), uint8_t(count)), nullptr);
    if (!reply)
        return std::nullopt;
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
    const int perKeycode = reply->keysyms_per_keycode;
    std::optional<unsigned> found;
    for (int i = 0; i < count && !found; ++i) {
        for (int j = 0; j < perKeycode; ++j) {
            // The table has one row per keycode. With first 8 and 7 keysyms per row, i = 30 covers
            // entries 210 to 216 and means keycode 38. The lowest matching keycode wins, in
            // whichever column the keysym stands.
            if (keysyms[i * perKeycode + j] == xcb_keysym_t(keysym)) {
                found = unsigned(first + i);
                break;
            }
        }
    }
    // The keysyms lie inside the reply, so it is freed only after the search.
    std::free(reply);
    return found;
}

bool X11KeyGrabber::grab(int keysym, Qt::KeyboardModifiers modifiers)
{
    const auto keycode = keycodeOf(keysym);
    if (!keycode)
        return false;
    xcb_connection_t* connection = asXcb(m_connection);
    const unsigned mask = modifierMask(modifiers);
    std::vector<xcb_void_cookie_t> cookies;
    // X compares modifiers exactly, so each lock state needs its own grab: Control (4) is grabbed
    // as 4, 6, 20 and 22.
    for (unsigned lock : kLockVariants)
        cookies.push_back(xcb_grab_key_checked(connection, 1, m_root, uint16_t(mask | lock), xcb_keycode_t(*keycode),
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    // All cookies are checked, even after a refusal, so that every error is fetched and freed.
    for (const auto& cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    // All or nothing: one refused variant, for instance held by another program, gives back the
    // others too.
    if (refused) {
        for (unsigned lock : kLockVariants)
            xcb_ungrab_key(connection, xcb_keycode_t(*keycode), m_root, uint16_t(mask | lock));
        xcb_flush(connection);
        return false;
    }
    // The keycode is kept so that ungrab frees the same key even if the keyboard layout has
    // changed since.
    m_grabs.push_back(Grab {keysym, *keycode, mask, modifiers});
    return true;
}

void X11KeyGrabber::ungrab(int keysym, Qt::KeyboardModifiers modifiers)
{
    const unsigned mask = modifierMask(modifiers);
    for (auto it = m_grabs.begin(); it != m_grabs.end(); ++it) {
        if (it->keysym != keysym || it->mask != mask)
            continue;
        for (unsigned lock : kLockVariants)
            xcb_ungrab_key(asXcb(m_connection), xcb_keycode_t(it->keycode), m_root, uint16_t(mask | lock));
        xcb_flush(asXcb(m_connection));
        // Erasing invalidates the iterator, so the loop is left at once. A combination that isn't
        // grabbed changes nothing.
        m_grabs.erase(it);
        return;
    }
}

bool X11KeyGrabber::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; it is masked out so that they count as
    // well.
    if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // Drops lock and mouse button bits: Control with Num Lock arrives as 20 and compares as 4.
    const unsigned state = press->state & (kShift | kControl | kAlt | kSuper);
    for (const Grab& grab : m_grabs) {
        if (grab.keycode == press->detail && grab.mask == state) {
            if (onPressed)
                onPressed(grab.keysym, grab.modifiers);
            // True keeps the press from Qt's own handling, even when no callback is set.
            return true;
        }
    }
    return false;
}

} // namespace ltt::desktop
