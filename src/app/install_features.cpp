/*
 * Runs the install functions of the application's features one after another, then connects
 * modules to each other by handing functions of one to setters of another. The calls only need to
 * leave makers, hooks and factories behind for the window code to pick up: createMainContent()
 * runs the shell hooks and MainWindowTask looks up its window factory. Where two features fill the
 * same place the later call wins, so such pairs must keep their order.
 */
#include "account/account.h"
#include "app/application.h"
#include "app/finished_creation_view_install.h"
#include "app/global_task_board_install.h"
#include "app/instant_creation_page_install.h"
#include "app/live_creation_view_install.h"
#include "app/main_content.h"
#include "app/main_window_task.h"
#include "app/studio_home_install.h"
#include "app/task_runner_root_install.h"
#include "creation/hot_lists/hot_lists.h"
#include "editor/ai/ui/ai_assistant_block.h"
#include "editor/ai/ai_image_generator_block.h"
#include "desktop/ffmpeg_runner.h"
#include "editor/editor.h"
#include "platform_data/analytics_sync_task.h"
#include "market/page/ai_market_page.h"
#include "platforms/platform_bloc.h"
#include "platforms/ui/browser_login_page.h"
#include "publishers/publishers.h"
#include "publish/publish_history_install.h"
#include "publish/state/video_file_check.h"
#include "platforms/ui/platform_accounts_install.h"
#include "publish/state/publish_validation.h"
#include "publish/page/creation_ii_page.h"
#include "publish/settings/video_settings_panels.h"
#include "publish/settings/article_settings_panels.h"
#include "settings/settings.h"
#include "studio/knowledge/ui/task_knowledge_install.h"
#include "studio/studios/ui/detail/studio_detail_install.h"
#include "tasks/planned/planned_creation_install.h"
#include "tasks/tasks.h"
#include "tools/diff/ui/file_comparison_install.h"
#include "virtual_humans/ui/virtual_humans_install.h"
#include "workspace/ui/cloud_space_install.h"
#include "workspace/workspace.h"

namespace ltt {

void installFeatures()
{
    // Each feature's install function registers its services (ServiceRegistry::addRegistration)
    // and its start-up steps (StartupSteps::addFactory).
    workspace::installWorkspace();
    workspace::installCloudSpace();
    account::installAccount();
    // Fills the header's update check only while that is still empty. A feature installed after
    // this call that assigns its own check replaces the fallback; one installed earlier keeps its
    // own.
    installMainContent();
    settings::installSettings();
    editor::installEditor();
    publish::installPublishPage(); // takes the publishing route over from the editor
    editor::ai::installAIImageGenerator();
    virtual_humans::installVirtualHumans();
    tasks::installTasks();
    installTaskRunnerRoot();
    tasks::planned::installPlannedCreationPage();
    studio::installTaskKnowledgePage();
    studio::installStudioDetailPage();
    installStudioHome();
    installGlobalTaskBoard();
    hotlists::installHotLists();
    installLiveCreationView();
    installFinishedCreationView();
    installInstantCreationPage();
    market::installMarketPage();
    editor::ai::installAIAssistantBlock();
    platforms::installBrowserLoginPage();
    publish::installPublishHistory();
    publish::installVideoSettingsPanels();
    diff::installFileComparisonPage();
    publish::installArticleSettingsPanels();
    platforms::installPlatformAccountPages();
    publishers::installPlatformPublishers();
    data::installPlatformData();
    // Both callbacks take their argument by value and move it into the call, so the work does not
    // depend on an object the caller may drop meanwhile.
    publish::setPlatformLoginCheck([](platforms::PlatformEntity account) { return platforms::checkPlatformLogin(std::move(account)); });
    publish::setVideoFileProbe([](QString path) { return desktop::probeVideoFile(std::move(path)); });
    // Only stored here. createMainContent() runs the hook after the frame has filled its slots, so
    // this dialog replaces whatever the frame put there.
    addShellSlotsHook([](HomeShellSlots& slots) { slots.openUpgradeDialog = settings::openUpgradeDialog; });
    // The table holds one factory per mode, so this replaces an earlier one for signing in. If the
    // factory returns null, MainWindowTask opens the plain SignInWindow instead.
    MainWindowTask::setWindowFactory(WindowMode::signIn, [](const StartupContext&) { return account::createSignInWindow(); });
}

} // namespace ltt
