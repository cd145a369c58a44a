/*
 * Hooks the workspace into launch by adding a lazy UserDatabaseRegistry registration and a factory
 * for the documentPush slot; neither the registry nor the ArticleSyncTask is built here.
 */
#include "workspace/workspace.h"

#include "core/service_registry.h"
#include "core/startup_steps.h"
#include "workspace/article_sync_task.h"

namespace ltt::workspace {

void installWorkspace()
{
    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        registry.registerLazySingleton<UserDatabaseRegistry>([] { return std::make_shared<UserDatabaseRegistry>(); });
    });
    StartupSteps::addFactory(StartupSlot::documentPush, [] { return std::unique_ptr<StartupTask>(std::make_unique<ArticleSyncTask>()); });
}

} // namespace ltt::workspace
