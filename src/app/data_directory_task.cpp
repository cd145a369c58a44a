#include "app/data_directory_task.h"

#include "core/app_paths.h"
#include "core/logging.h"

#include <QDir>

namespace ltt {

QCoro::Task<void> DataDirectoryTask::run(StartupContext& context)
{
    // Not a conditional expression around co_await: GCC 12 mishandles the temporaries there.
    QString folder;
    if (context.registry.isRegistered<AppDirectoryProvider>()) {
        const auto provider = context.registry.get<AppDirectoryProvider>();
        folder = co_await provider->appDataDirectory();
    } else {
        folder = AppPaths::dataDirectory();
    }
    if (!makeOwnerOnlyFolder(folder))
        logError(QStringLiteral("【应用数据目录】无法创建："), folder);
    logInfo(QStringLiteral("【应用数据目录】：") + folder);
}

} // namespace ltt
