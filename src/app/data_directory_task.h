#pragma once

#include "core/startup_task.h"

namespace ltt {

// Makes sure the run's data folder (resolved by the launch) exists and names it in the log.
class DataDirectoryTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("DataDirectoryTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
};

} // namespace ltt
