/*
 * Installs a process-wide terminate handler that logs the exception in flight, flushes the log and
 * passes control to the handler found before it. run() and dispose() install and restore it, and
 * the static g_chained outlives the single task so that successive launches share one chain.
 */
#include "app/platform_error_task.h"

#include "core/logging.h"
#include "models/errors.h"

#include <cstdlib>

namespace ltt {

namespace {

std::terminate_handler g_chained = nullptr;

[[noreturn]] void onTerminate()
{
    PlatformErrorTask::logUncaught(std::current_exception());
    LogSink::flush();
    // The chained handler is expected to end the process; abort() covers a missing one.
    if (g_chained)
        g_chained();
    std::abort();
}

} // namespace

void PlatformErrorTask::logUncaught(std::exception_ptr error)
{
    QString text = QStringLiteral("unknown error");
    if (error) {
        try {
            // Rethrowing is the way to get at the exception's type and text behind the pointer.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            text = exceptionText(e);
        } catch (...) {
        }
    } else {
        text = QStringLiteral("terminate without an exception");
    }
    logError(QStringLiteral("Uncaught platform error"), text);
}

QCoro::Task<void> PlatformErrorTask::run(StartupContext&)
{
    if (!m_installed) {
        m_previous = std::set_terminate(onTerminate);
        // A relaunch installs again over its own handler; chain only to what was there before.
        if (m_previous != onTerminate)
            g_chained = m_previous;
        m_installed = true;
    }
    co_return;
}

QCoro::Task<void> PlatformErrorTask::dispose()
{
    if (m_installed) {
        // If this task was installed over onTerminate itself, the handler from before the first
        // installation is restored instead.
        std::set_terminate(m_previous == onTerminate ? g_chained : m_previous);
        m_installed = false;
    }
    co_return;
}

} // namespace ltt
