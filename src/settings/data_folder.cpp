/*
 * Chooses the source of the data folder anew on each call, so a provider registered later counts
 * from the next call.
 */
#include "settings/data_folder.h"

#include "core/app_paths.h"
#include "core/service_registry.h"

namespace ltt::settings {

QCoro::Task<QString> appDataFolder()
{
    auto& registry = ServiceRegistry::instance();
    if (registry.isRegistered<AppDirectoryProvider>())
        co_return co_await registry.get<AppDirectoryProvider>()->appDataDirectory();
    co_return AppPaths::dataDirectory();
}

} // namespace ltt::settings
