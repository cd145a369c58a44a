#pragma once

#include <QAbstractNativeEventFilter>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ltt::desktop {

// System-wide keys on X11: a key grab on the root window through Qt's own xcb connection, the
// presses picked out of the native event stream.
class X11KeyGrabber : public QAbstractNativeEventFilter {
public:
    // Null unless the application runs on the xcb platform with a live connection (the offscreen
    // platform reports X11 too, with no display).
    static std::unique_ptr<X11KeyGrabber> create();
    ~X11KeyGrabber() override;

    // X11 modifier masks of Qt's modifiers.
    static unsigned modifierMask(Qt::KeyboardModifiers modifiers);

    // Grabs keysym + modifiers (also with Caps Lock and Num Lock on); false when another client
    // holds the combination or the key has no key code on this keyboard. Asks the server and
    // waits for its answer.
    bool grab(int keysym, Qt::KeyboardModifiers modifiers);
    void ungrab(int keysym, Qt::KeyboardModifiers modifiers);

    // Called with (keysym, modifiers) of every grabbed press.
    std::function<void(int, Qt::KeyboardModifiers)> onPressed;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    X11KeyGrabber(void* connection, unsigned root);
    std::optional<unsigned> keycodeOf(int keysym) const;

    struct Grab {
        int keysym;
        unsigned keycode;
        unsigned mask;
        Qt::KeyboardModifiers modifiers;
    };
    void* m_connection;
    unsigned m_root;
    std::vector<Grab> m_grabs;
};

} // namespace ltt::desktop
