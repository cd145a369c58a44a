/*
 * Gathers the system's description once, registers it as a shared object and logs the same values.
 */
#include "app/device_info_task.h"

#include "core/app_config.h"
#include "core/logging.h"

#include <QSysInfo>

namespace ltt {

QCoro::Task<void> DeviceInfoTask::run(StartupContext& context)
{
    auto info = std::make_shared<DeviceInformation>(DeviceInformation {
        QSysInfo::prettyProductName(), QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion(),
        QSysInfo::currentCpuArchitecture(), applicationVersion()});
    context.registry.registerSingleton<DeviceInformation>(info);
    // One call with all four values: a "%1" inside a value is not itself replaced, as it could be
    // in chained calls.
    logDebug(QStringLiteral("【设备信息】：%1, %2, %3, 版本 %4")
                 .arg(info->productName, info->kernel, info->architecture, info->applicationVersion));
    co_return;
}

} // namespace ltt
