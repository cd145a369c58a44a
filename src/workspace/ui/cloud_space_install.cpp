#include "workspace/ui/cloud_space_install.h"

#include "core/service_registry.h"
#include "shell/route_table.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/ui/files_page.h"

namespace ltt::workspace {

void installCloudSpace()
{
    ServiceRegistry::addRegistration([](ServiceRegistry& registry) {
        registry.registerLazySingleton<CloudStorageService>([] {
            auto service = std::make_shared<CloudStorageService>();
            service->setNoticeSink(toastNotices(nullptr));
            return service;
        });
    });
    routePages().files = [] { return new FilesPage(); };
}

} // namespace ltt::workspace
