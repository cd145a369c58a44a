/*
 * Gives the shared updater its feed address and its way of showing outcomes, then sets a check
 * going that the step does not wait for.
 */
#include "app/auto_updater_feed_task.h"

#include "core/app_config.h"
#include "core/logging.h"
#include "desktop/app_updater.h"
#include "settings/upgrade_page.h"

#include <QUrl>

namespace ltt {

namespace {

QCoro::Task<void> checkInBackground(std::shared_ptr<desktop::AppUpdater> updater)
{
    co_await updater->checkForUpdates(true);
}

} // namespace

QCoro::Task<void> AutoUpdaterFeedTask::run(StartupContext& context)
{
    // The default launch has already registered one; this serves a registry that lacks it.
    if (!context.registry.isRegistered<desktop::AppUpdater>())
        context.registry.registerLazySingleton<desktop::AppUpdater>([] { return std::make_shared<desktop::AppUpdater>(); });
    const auto updater = context.registry.get<desktop::AppUpdater>();
    const QString base = AppConfig::instance().baseUrl();
    QUrl feed(base);
    // One trailing slash is dropped before the feed path is added: "/x/" becomes "/x", while an
    // empty path stays empty.
    feed.setPath(feed.path().chopped(feed.path().endsWith(QLatin1Char('/')) ? 1 : 0)
                 + QString::fromLatin1(desktop::AppUpdater::kFeedPath));
    updater->setFeedUrl(feed);
    // The window's own dialog, not a system message box in another language and look.
    updater->setPresenter([](const desktop::UpdateCheckOutcome& outcome) { settings::showUpdateCheckOutcome(nullptr, outcome); });
    // Not awaited: the coroutine's own shared_ptr keeps the updater alive until the check ends.
    checkInBackground(updater);
    co_return;
}

} // namespace ltt
