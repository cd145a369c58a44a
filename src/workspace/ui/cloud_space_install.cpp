/*
 * Wires the cloud space into the rest of the application: a lazily created storage service, the
 * page factory of the files route, a toast for refused document pushes and the picture loader of
 * the avatars. An avatar's load runs as a coroutine that nobody awaits, so its result comes back
 * through the callback alone.
 */
#include "workspace/ui/cloud_space_install.h"

#include "core/service_registry.h"
#include "core/translator.h"
#include "kit/avatars.h"
#include "kit/toasts.h"
#include "shell/route_table.h"
#include "workspace/cloud_storage_service.h"
#include "workspace/document_push.h"
#include "workspace/image_cache_downloader.h"
#include "workspace/ui/files_page.h"

#include <QPointer>

namespace ltt::workspace {

namespace {

QCoro::Task<> loadAvatarPicture(QUrl url, QPointer<QObject> avatar, std::function<void(QImage)> done)
{
    auto fetching = ImageCacheDownloader::fetch(url, {}, {}, avatar.data());
    const Result<QByteArray> fetched = co_await std::move(fetching);
    // The avatar can be destroyed while the fetch is suspended; the callback is then dropped.
    if (!avatar)
        co_return;
    // Stays null when the fetch fails or the bytes don't decode, and the callback still receives
    // it.
    QImage image;
    if (fetched.ok())
        image.loadFromData(fetched.value());
    done(std::move(image));
}

} // namespace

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
    installAvatarLoader();
}

void installAvatarLoader()
{
    NetworkAvatar::setImageLoader([](const QUrl& url, QObject* context, std::function<void(QImage)> done) {
        (void)loadAvatarPicture(url, QPointer<QObject>(context), std::move(done));
    });
}

void toastRefusedPushes()
{
    static bool connected = false;
    if (connected)
        return;
    // Later calls return early from here on; a second connection would show the same refusal
    // twice.
    connected = true;
    DocumentPush& push = DocumentPush::instance();
    QObject::connect(&push, &DocumentPush::pushRefused, &push, [](const QString& name, const QString& message) {
        showErrorToast(translate(QStringLiteral("workspace.pushRefused"), {name, message}), 6);
    });
}

} // namespace ltt::workspace
