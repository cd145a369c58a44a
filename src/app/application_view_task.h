#pragma once

#include "core/startup_task.h"

#include <functional>

namespace ltt {

// Starts what the window shows: notifications, appearance and theme, the root view. The shell
// puts its starter here; without one the window keeps what its constructor built.
class ApplicationViewTask : public StartupTask {
public:
    using Starter = std::function<QCoro::Task<void>(StartupContext&)>;
    static void setStarter(Starter starter);

    QString name() const override { return QStringLiteral("ApplicationViewTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
};

} // namespace ltt
