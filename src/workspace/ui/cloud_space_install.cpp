#include "workspace/ui/cloud_space_install.h"

#include "core/service_registry.h"
#include "core/translator.h"
#include "kit/toasts.h"
#include "shell/route_table.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/document_push.h"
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
    toastRefusedPushes();
}

void toastRefusedPushes()
{
    static bool connected = false;
    if (connected)
        return;
    connected = true;
    DocumentPush& push = DocumentPush::instance();
    QObject::connect(&push, &DocumentPush::pushRefused, &push, [](const QString& name, const QString& message) {
        showErrorToast(translate(QStringLiteral("workspace.pushRefused"), {name, message}), 6);
    });
}

} // namespace ltt::workspace
