#pragma once

// Ctrl+Shift+L, system-wide, toggles the light and dark theme. It is registered once for the
// life of its window and unregistered when the window goes: a registration at every build of
// the content would toggle twice per press and show no change.

#include <QKeySequence>
#include <QObject>

#include <functional>

class QWidget;

namespace ltt {

class ThemeToggleHotKey : public QObject {
    Q_OBJECT
public:
    static inline const QKeySequence kKeys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L);

    // Registers a system-wide key with a fresh id and a key-down handler; answers the call
    // that unregisters it. The desktop layer installs one; without it the key works while the
    // application has the focus.
    using Registrar = std::function<std::function<void()>(const QKeySequence& keys, const QString& id,
                                                          std::function<void()> onKeyDown)>;
    static void setSystemRegistrar(Registrar registrar);

    ThemeToggleHotKey(QWidget* window, std::function<void()> toggle);
    ~ThemeToggleHotKey() override;

    QString id() const { return m_id; }
    // Registrations made by instances alive now (one per window).
    static int activeRegistrations();

private:
    QString m_id;
    std::function<void()> m_unregister;
};

} // namespace ltt
