/*
 * Ties key combinations to handlers, through an X11 grab that works system-wide or through a Qt
 * shortcut on a host widget. Registration tries the grab for a key of system scope; whatever is
 * not grabbed gets a shortcut, at once or as soon as setShortcutHost names a widget. Presses from
 * both routes meet in trigger, which finds the handler by identifier. m_entries holds the
 * registrations and m_order their sequence, so the two must change together.
 */
#include "desktop/hot_key_service.h"

#include "core/logging.h"
#include "desktop/x11_key_grabber.h"

#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace ltt::desktop {

// Translates a Qt key to an X11 keysym, or to none for a key it does not know. Letters come first
// because Qt numbers them as upper case: Key_C is 0x43 and becomes 0x63, "c". The function keys
// are consecutive in both systems, so F12 is 0xffbe + 11 = 0xffc9.
std::optional<int> platformKeyCode(Qt::Key key)
{
    const int k = int(key);
    // Letters: X11 names the unshifted (lower-case) symbol; the grab is by key code anyway.
    if (k >= Qt::Key_A && k <= Qt::Key_Z)
        return k - Qt::Key_A + 'a';
    // Digits, space and the printable Latin-1 punctuation share their code with the keysym.
    if (k >= 0x20 && k <= 0x7e)
        return k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
        return 0xffbe + (k - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Pause: return 0xff13;
    case Qt::Key_Print: return 0xff61;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_End: return 0xff57;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    default: return std::nullopt;
    }
}

HotKeyService& HotKeyService::instance()
{
    // Deliberately never destroyed: the grabs die with the X connection at exit.
    static auto* service = new HotKeyService;
    return *service;
}

HotKeyService::HotKeyService() = default;
HotKeyService::~HotKeyService() = default;

X11KeyGrabber* HotKeyService::grabber()
{
    // Probed once, even when that fails: later calls return the null grabber without trying X11
    // again.
    if (!m_grabberProbed) {
        m_grabberProbed = true;
        m_grabber = X11KeyGrabber::create();
        if (m_grabber)
            m_grabber->onPressed = [this](int keysym, Qt::KeyboardModifiers modifiers) { onGrabbedPress(keysym, modifiers); };
    }
    return m_grabber.get();
}

bool HotKeyService::systemWideAvailable()
{
    return grabber() != nullptr;
}

QCoro::Task<bool> HotKeyService::registerHotKey(HotKey hotKey, std::function<void()> onKeyDown)
{
    // Registering a known identifier replaces it. The old grab is released first, so the new one
    // cannot collide with it, and the key moves to the end of the order.
    if (m_entries.contains(hotKey.identifier))
        unregisterHotKey(hotKey.identifier);
    Entry& entry = m_entries[hotKey.identifier];
    entry.hotKey = hotKey;
    entry.handler = std::move(onKeyDown);
    m_order.push_back(hotKey.identifier);

    // Stays true for a key that asks for no grab, and also when there is no grabber at all; only a
    // failed grab makes it false. The entry is kept even then and falls back to a shortcut.
    bool accepted = true;
    if (hotKey.scope == HotKeyScope::system && grabber()) {
        const auto keysym = platformKeyCode(hotKey.key);
        entry.grabbed = keysym && m_grabber->grab(*keysym, hotKey.modifiers);
        accepted = entry.grabbed;
        if (!accepted)
            logWarn(QStringLiteral("[HotKey] %1 is held by another application; it works in the window only")
                        .arg(QKeySequence(hotKey.key | hotKey.modifiers).toString()));
    }
    if (!entry.grabbed)
        attachShortcut(entry);
    co_return accepted;
}

void HotKeyService::attachShortcut(Entry& entry)
{
    // Without a host nothing is made; the entry waits until setShortcutHost comes back to it.
    if (entry.shortcut || !m_host)
        return;
    auto* shortcut = new QShortcut(QKeySequence(entry.hotKey.key | entry.hotKey.modifiers), m_host);
    // Fires in whichever window of the application is active, not only in the host.
    shortcut->setContext(Qt::ApplicationShortcut);
    // The lambda keeps the identifier, not the entry, so a press always finds the current
    // registration or none.
    const QString identifier = entry.hotKey.identifier;
    connect(shortcut, &QShortcut::activated, this, [this, identifier] { trigger(identifier); });
    entry.shortcut = shortcut;
}

void HotKeyService::release(Entry& entry)
{
    if (entry.grabbed && m_grabber) {
        // The same translation as at registration, so the combination given back is the one that
        // was grabbed.
        if (const auto keysym = platformKeyCode(entry.hotKey.key))
            m_grabber->ungrab(*keysym, entry.hotKey.modifiers);
    }
    entry.grabbed = false;
    delete entry.shortcut.data();
}

void HotKeyService::unregisterHotKey(const QString& identifier)
{
    const auto it = m_entries.find(identifier);
    if (it == m_entries.end())
        return;
    release(it->second);
    m_entries.erase(it);
    std::erase(m_order, identifier);
}

void HotKeyService::unregisterAll()
{
    for (auto& [identifier, entry] : m_entries)
        release(entry);
    m_entries.clear();
    m_order.clear();
}

std::vector<HotKey> HotKeyService::registeredHotKeys() const
{
    std::vector<HotKey> keys;
    // at() relies on each identifier in m_order having an entry, which registering and
    // unregistering keep true.
    for (const QString& identifier : m_order)
        keys.push_back(m_entries.at(identifier).hotKey);
    return keys;
}

void HotKeyService::setShortcutHost(QWidget* host)
{
    if (m_host == host)
        return;
    // The old shortcuts go first, because attachShortcut skips an entry that still has one.
    // Grabbed keys do not depend on the host and are left alone.
    for (auto& [identifier, entry] : m_entries)
        delete entry.shortcut.data();
    m_host = host;
    for (auto& [identifier, entry] : m_entries) {
        if (!entry.grabbed)
            attachShortcut(entry);
    }
}

void HotKeyService::trigger(const QString& identifier)
{
    const auto it = m_entries.find(identifier);
    if (it == m_entries.end() || !it->second.handler)
        return;
    // A copy: the handler may unregister its own key.
    const auto handler = it->second.handler;
    handler();
}

void HotKeyService::onGrabbedPress(int keysym, Qt::KeyboardModifiers modifiers)
{
    for (const QString& identifier : m_order) {
        const Entry& entry = m_entries.at(identifier);
        // The modifiers must match exactly, so a grab of Ctrl+K does not answer Ctrl+Shift+K.
        // Entries that use a shortcut are passed over, since Qt delivers those.
        if (entry.grabbed && platformKeyCode(entry.hotKey.key) == keysym && entry.hotKey.modifiers == modifiers) {
            trigger(identifier);
            // Leaving at once also matters because the handler may have registered or removed
            // keys, which changes the list being walked.
            return;
        }
    }
}

QCoro::Task<bool> registerHotKey(HotKey hotKey, std::function<void()> onKeyDown)
{
    auto registering = HotKeyService::instance().registerHotKey(std::move(hotKey), std::move(onKeyDown));
    auto registered = co_await std::move(registering);
    co_return registered;
}

} // namespace ltt::desktop

#include "moc_hot_key_service.cpp"
