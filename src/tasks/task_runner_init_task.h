#pragma once

// The runner's start-up step: creates TaskRunnerService (whose creation starts the forced
// reload of today's tasks) and, on a relaunch, destroys the shared controller and disposes the
// service.

#include "core/startup_task.h"

#include <memory>

namespace ltt::tasks {

class TaskRunnerService;

class TaskRunnerInitTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("TaskRunnerInitTask"); }
    [[nodiscard]] QCoro::Task<void> run(StartupContext& context) override;
    // Destroys only a live controller (none is made for the purpose) and disposes the service.
    [[nodiscard]] QCoro::Task<void> dispose() override;

private:
    std::weak_ptr<TaskRunnerService> m_service;
};

} // namespace ltt::tasks
