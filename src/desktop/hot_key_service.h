#pragma once

// Hot keys: system-wide ones (they fire while another application has the focus) through an X11
// key grab, in-app ones through QShortcut. Where no X server is at hand (offscreen, Wayland) a
// system-wide key falls back to an in-app shortcut.

#include "models/enum_codec.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QShortcut;
class QWidget;

namespace ltt::desktop {

class X11KeyGrabber;

LTT_ENUM(HotKeyScope, system, inApp)

struct HotKey {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers;
    HotKeyScope scope = HotKeyScope::system;
    QString identifier;

    friend bool operator==(const HotKey&, const HotKey&) = default;
};

// The key's code on this platform (the X11 keysym); none for a key without one.
std::optional<int> platformKeyCode(Qt::Key key);

class HotKeyService : public QObject {
    Q_OBJECT
public:
    // One per process: grabs belong to the X connection, which outlives relaunches.
    static HotKeyService& instance();

    // Keeps the handler under the key's identifier (replacing an earlier key of that identifier),
    // adds the key to the list and asks the platform to register it. Answers whether the
    // platform took it: false when another client holds a system-wide combination.
    [[nodiscard]] QCoro::Task<bool> registerHotKey(HotKey hotKey, std::function<void()> onKeyDown);
    void unregisterHotKey(const QString& identifier);
    // Releases every key; the hot-key reset step of a launch calls it.
    void unregisterAll();

    std::vector<HotKey> registeredHotKeys() const;
    // Whether system-wide keys are real grabs here.
    bool systemWideAvailable();

    // The window in-app shortcuts live on (QShortcut needs a visible widget to fire); the main
    // window step sets it. Shortcuts registered before are attached when it arrives.
    void setShortcutHost(QWidget* host);

    // Runs the handler of the key, as a press would (tests, menus).
    void trigger(const QString& identifier);

private:
    HotKeyService();
    ~HotKeyService() override;

    struct Entry {
        HotKey hotKey;
        std::function<void()> handler;
        bool grabbed = false;
        QPointer<QShortcut> shortcut;
    };
    X11KeyGrabber* grabber();
    void attachShortcut(Entry& entry);
    void release(Entry& entry);
    void onGrabbedPress(int keysym, Qt::KeyboardModifiers modifiers);

    std::map<QString, Entry> m_entries;
    std::vector<QString> m_order;
    QPointer<QWidget> m_host;
    std::unique_ptr<X11KeyGrabber> m_grabber;
    bool m_grabberProbed = false;
};

// Short hand for HotKeyService::instance().registerHotKey.
[[nodiscard]] QCoro::Task<bool> registerHotKey(HotKey hotKey, std::function<void()> onKeyDown);

} // namespace ltt::desktop
