/*
 * Builds the ordered list of start-up steps, mixing fixed steps with those that features supplied
 * for three named slots. The launch mode decides which fixed steps are left out, while the slots
 * are asked in every mode.
 */
#include "app/default_steps.h"

#include "app/application_view_task.h"
#include "app/auto_updater_feed_task.h"
#include "app/connectivity_task.h"
#include "app/data_directory_task.h"
#include "app/device_info_task.h"
#include "app/fetch_browser_info_task.h"
#include "app/hot_key_reset_task.h"
#include "app/localisation_task.h"
#include "app/main_window_task.h"
#include "app/platform_error_task.h"
#include "core/startup_steps.h"

namespace ltt {

std::vector<std::unique_ptr<StartupTask>> buildStartupSteps(const StartupContext& context)
{
    // With empty slots a unit-test launch gets five steps: localisation, main window, data
    // directory, browser information and updater feed.
    const bool full = context.mode != IntegrationMode::unitTest;
    std::vector<std::unique_ptr<StartupTask>> steps;
    // Appends a slot's steps in the order they are made; a slot without steps adds nothing.
    const auto addSlot = [&](StartupSlot slot) {
        for (auto& step : StartupSteps::make(slot, context))
            steps.push_back(std::move(step));
    };

    if (full)
        steps.push_back(std::make_unique<PlatformErrorTask>());
    steps.push_back(std::make_unique<LocalisationTask>());
    // Stays ahead of the connectivity and browser information steps, which wait for the first
    // paint of the context's window.
    steps.push_back(std::make_unique<MainWindowTask>());
    steps.push_back(std::make_unique<DataDirectoryTask>());
    if (full) {
        steps.push_back(std::make_unique<DeviceInfoTask>());
        steps.push_back(std::make_unique<HotKeyResetTask>());
        steps.push_back(std::make_unique<ApplicationViewTask>());
        steps.push_back(std::make_unique<ConnectivityTask>());
    }
    addSlot(StartupSlot::documentPush);
    steps.push_back(std::make_unique<FetchBrowserInfoTask>());
    steps.push_back(std::make_unique<AutoUpdaterFeedTask>());
    addSlot(StartupSlot::dataCollection);
    addSlot(StartupSlot::taskRunner);
    return steps;
}

} // namespace ltt
