#pragma once

#include "core/startup_task.h"

namespace ltt {

// What the process runs on, for diagnostics: the system, kernel and CPU architecture.
struct DeviceInformation {
    QString productName;
    QString kernel;
    QString architecture;
    QString applicationVersion;
};

// Registers DeviceInformation and sends it as one debug line.
class DeviceInfoTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("DeviceInfoTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
};

} // namespace ltt
