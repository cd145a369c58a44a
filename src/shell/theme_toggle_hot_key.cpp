/*
 * Registers the toggle key through the installed registrar, or through a Qt shortcut when there is
 * none, and keeps the matching undo call for the destructor. The registrar is read only during
 * construction, so it must be installed before the window's hot key is made. The window owns this
 * object as its QObject parent.
 */
#include "shell/theme_toggle_hot_key.h"

#include <QPointer>
#include <QShortcut>
#include <QUuid>
#include <QWidget>

namespace ltt {

namespace {

ThemeToggleHotKey::Registrar& registrar()
{
    static ThemeToggleHotKey::Registrar r;
    return r;
}

int g_active = 0;

} // namespace

void ThemeToggleHotKey::setSystemRegistrar(Registrar r)
{
    registrar() = std::move(r);
}

int ThemeToggleHotKey::activeRegistrations()
{
    return g_active;
}

ThemeToggleHotKey::ThemeToggleHotKey(QWidget* window, std::function<void()> toggle)
    : QObject(window), m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (registrar()) {
        m_unregister = registrar()(kKeys, m_id, std::move(toggle));
    } else {
        auto* shortcut = new QShortcut(kKeys, window);
        shortcut->setContext(Qt::ApplicationShortcut);
        connect(shortcut, &QShortcut::activated, this, [toggle = std::move(toggle)] { toggle(); });
        // The window owns the shortcut too and may delete it first; the QPointer is then null and
        // the delete does nothing.
        m_unregister = [shortcut = QPointer<QShortcut>(shortcut)] { delete shortcut.data(); };
    }
    ++g_active;
}

ThemeToggleHotKey::~ThemeToggleHotKey()
{
    if (m_unregister)
        m_unregister();
    --g_active;
}

} // namespace ltt

#include "moc_theme_toggle_hot_key.cpp"
