#pragma once

#include "core/startup_task.h"

#include <exception>

namespace ltt {

// Errors nobody catches end in the error log ("Uncaught platform error" with the error) before
// the process ends; no dialog is shown.
class PlatformErrorTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("PlatformErrorTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
    QCoro::Task<void> dispose() override;

    // What the handler writes for the exception in flight (tests call it directly).
    static void logUncaught(std::exception_ptr error);

private:
    std::terminate_handler m_previous = nullptr;
    bool m_installed = false;
};

} // namespace ltt
