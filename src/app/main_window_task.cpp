/*
 * Opens the window of a launch, follows it while it lives and closes it again on a relaunch. run()
 * picks a factory by window mode, shows the result and publishes it in the context, and a
 * LaunchWindowWatcher attached to the window turns its first paint into a signal and a close by
 * the user into the end of the application. The task and the watcher share one flag, which
 * dispose() raises so that its own close is not taken for the user's. firstPaintOf() finds the
 * watcher through the window, so it needs no access to the task.
 */
#include "app/main_window_task.h"

#include "app/application.h"
#include "app/sign_in_window.h"
#include "app/window_geometry.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "desktop/hot_key_service.h"
#include "desktop/signal_waiter.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <map>

namespace ltt {

// Watches the launch's window: a close by the user saves the geometry and ends the application,
// the first paint is reported (for the start-up benchmark and the steps that wait for it). Outside
// the anonymous namespace because a coroutine's frame holds it.
class LaunchWindowWatcher : public QObject {
    Q_OBJECT
public:
    // The window is the watcher's parent, so the two are destroyed together and firstPaintOf() can
    // find the watcher among the window's direct children.
    LaunchWindowWatcher(QWidget* window, std::shared_ptr<bool> closingForRelaunch, std::function<void()> onUserClose)
        : QObject(window), m_closingForRelaunch(std::move(closingForRelaunch)), m_onUserClose(std::move(onUserClose))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paint events keep coming for as long as the window is shown; the flag lets only the
        // first one through.
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            const long long ms = msSinceStart();
            if (qEnvironmentVariableIsSet("LTT_REPORT_FIRST_PAINT")) {
                std::fprintf(stdout, "ltt-first-paint %lld ms\n", ms);
                std::fflush(stdout);
            }
            logInfo(QStringLiteral("[MainWindowTask] first paint %1 ms after start").arg(ms));
            Q_EMIT firstPainted();
        } else if (event->type() == QEvent::Close && !*m_closingForRelaunch) {
            // Runs before quit(), while the window still has the geometry to be saved.
            if (m_onUserClose)
                m_onUserClose();
            QCoreApplication::quit();
        }
        // The event is only observed, so the window still paints and closes as usual.
        return QObject::eventFilter(watched, event);
    }

public:
    bool painted() const { return m_painted; }

Q_SIGNALS:
    void firstPainted();

private:
    std::shared_ptr<bool> m_closingForRelaunch;
    std::function<void()> m_onUserClose;
    bool m_painted = false;
};

namespace {

std::map<WindowMode, MainWindowTask::WindowFactory>& factories()
{
    static std::map<WindowMode, MainWindowTask::WindowFactory> table;
    return table;
}

void saveWindowGeometry(const QWidget& window, KeyValueStorage& storage)
{
    // The stored scale factor is loaded first and passed to the capture, so that saving a new size
    // or position carries it along.
    const WindowGeometry stored = WindowGeometry::load(storage);
    WindowGeometry::capture(window, stored.scaleFactor).save(storage);
}

void centre(QWidget& window)
{
    // The available area leaves out panels and may not start at 0,0. With an area of 1920 × 1040
    // at 0,40 and a window of 960 × 640, x is 0 + 960 / 2 = 480 and y is 40 + 400 / 2 = 240.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window.move(area.x() + (area.width() - window.width()) / 2, area.y() + (area.height() - window.height()) / 2);
    }
}

} // namespace

QCoro::Task<void> firstPaintOf(QPointer<QWidget> window, std::chrono::milliseconds limit)
{
    LaunchWindowWatcher* watcher = window ? window->findChild<LaunchWindowWatcher*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The signal is sent only once, so waiting after the first paint would use up the whole limit.
    if (!watcher || watcher->painted())
        co_return;
    (void)co_await waitForSignal(watcher, &LaunchWindowWatcher::firstPainted, limit);
}

void MainWindowTask::setWindowFactory(WindowMode mode, WindowFactory factory)
{
    factories()[mode] = std::move(factory);
}

std::shared_ptr<KeyValueStorage> MainWindowTask::storage(const StartupContext& context) const
{
    if (context.registry.isRegistered<KeyValueStorage>())
        return context.registry.get<KeyValueStorage>();
    return std::make_shared<KeyValueStorage>();
}

QCoro::Task<void> MainWindowTask::run(StartupContext& context)
{
    // Mode and store are kept because saveGeometry() and dispose() get no context.
    m_mode = context.windowMode;
    m_storage = storage(context);

    QWidget* window = nullptr;
    // find() is used instead of the index operator so that looking up a mode without a factory
    // adds no empty entry.
    if (const auto it = factories().find(m_mode); it != factories().end() && it->second)
        window = it->second(context);
    if (!window) {
        if (m_mode == WindowMode::main)
            window = new MainWindow;
        else
            window = new SignInWindow;
    }
    window->setWindowTitle(QStringLiteral("岚拓拓"));
    m_window = window;

    if (m_mode == WindowMode::main) {
        const WindowGeometry geometry = WindowGeometry::load(*m_storage);
        geometry.applyTo(*window);
        // Attached before the window is shown, so the first paint cannot be missed. The callback
        // shares ownership of the store but holds the window weakly, since the window itself owns
        // the watcher that keeps the callback.
        new LaunchWindowWatcher(window, m_closingForRelaunch, [window = QPointer<QWidget>(window), storage = m_storage] {
            if (window)
                saveWindowGeometry(*window, *storage);
        });
        if (geometry.maximized)
            window->showMaximized();
        else
            window->show();
    } else {
        centre(*window);
        // With no callback, closing the sign-in window stores no geometry but still ends the
        // application.
        new LaunchWindowWatcher(window, m_closingForRelaunch, nullptr);
        window->show();
    }
    window->raise();
    window->activateWindow();
    desktop::HotKeyService::instance().setShortcutHost(window);
    // Later steps find the window here; startMainContent() puts the root view into it.
    context.window = window;
    logInfo(QStringLiteral("[MainWindowTask] %1 window open").arg(enumName(m_mode)));
    co_return;
}

void MainWindowTask::saveGeometry()
{
    if (m_mode == WindowMode::main && m_window && m_storage)
        saveWindowGeometry(*m_window, *m_storage);
}

QCoro::Task<void> MainWindowTask::dispose()
{
    saveGeometry();
    // The flag must be up before close(), which delivers the close event to the watcher at once;
    // otherwise a relaunch would quit the application. Clearing m_window makes a second dispose()
    // do nothing.
    if (m_window) {
        *m_closingForRelaunch = true;
        desktop::HotKeyService::instance().setShortcutHost(nullptr);
        m_window->close();
        m_window->deleteLater();
        m_window = nullptr;
    }
    co_return;
}

} // namespace ltt

#include "main_window_task.moc"
