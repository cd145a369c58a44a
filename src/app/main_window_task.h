#pragma once

#include "core/startup_task.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class QWidget;

namespace ltt {

class KeyValueStorage;

// Opens the launch's window, titled "岚拓拓": the main window at its stored geometry (or
// 1280 × 800, at least 720 × 560) when a user is signed in, else the sign-in window. Closing
// the window by hand ends the application; a relaunch closes it without ending anything and
// stores the main window's geometry first.
class MainWindowTask : public StartupTask {
public:
    using WindowFactory = std::function<QWidget*(const StartupContext&)>;
    // Replaces the window made for a mode (the account pages bring their sign-in window).
    static void setWindowFactory(WindowMode mode, WindowFactory factory);

    QString name() const override { return QStringLiteral("MainWindowTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
    QCoro::Task<void> dispose() override;

    QWidget* window() const { return m_window; }

private:
    void saveGeometry();
    std::shared_ptr<KeyValueStorage> storage(const StartupContext& context) const;

    QPointer<QWidget> m_window;
    WindowMode m_mode = WindowMode::signIn;
    std::shared_ptr<KeyValueStorage> m_storage;
    std::shared_ptr<bool> m_closingForRelaunch = std::make_shared<bool>(false);
};

// Completes once the window a MainWindowTask opened has been painted for the first time: at once
// when it has been, when it is gone or when no such task opened it, else on that paint or after
// `limit` (a window that is never shown).
[[nodiscard]] QCoro::Task<void> firstPaintOf(QPointer<QWidget> window, std::chrono::milliseconds limit);

} // namespace ltt
