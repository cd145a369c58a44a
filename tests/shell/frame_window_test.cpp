// The signed-in main window as a person sees it: the whole frame under the root view against the
// local back end, driven through its controls, and pictures of it in both themes and two sizes.

#include "shell/header_bar.h"
#include "shell/home_setting_bloc.h"
#include "shell/main_frame.h"
#include "shell/navigation_history.h"
#include "shell/points_badge.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/shell_sidebar.h"
#include "shell/shell_title_bar.h"
#include "shell/sidebar_body.h"
#include "shell/view_list_port.h"

#include "core/key_value_storage.h"
#include "core/user_bloc.h"
#include "shell/kit/theme.h"
#include "support/backend_test.h"

#include <QDir>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt {
namespace {

class RecordingViews : public ViewListPort {
public:
    std::vector<ViewListItem> items;
    QStringList deleted;
    QStringList created;
    std::vector<ViewListItem> views() const override { return items; }
    void deleteView(const QString& id) override { deleted << id; }
    void createView(const QString& type) override { created << type; }
};

class MainWindowTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        m_backend.setPower(backend::LocalBackend::kDemoUserId, 1280.5);
        store = std::make_shared<KeyValueStorage>(dir.filePath(QStringLiteral("settings.ini")));
        ThemeController::instance().setBrightness(Brightness::light, false);
    }
    void TearDown() override
    {
        window.reset();
        ThemeController::instance().setBrightness(Brightness::light, false);
        BackendTest::TearDown();
    }

    void open(QSize size, std::function<QCoro::Task<VersionCheckResult>()> versionCheck = {})
    {
        headerBarActions().checkAppVersion = versionCheck ? versionCheck : []() -> QCoro::Task<VersionCheckResult> {
            co_return VersionCheckResult {QStringLiteral("0.2.0"), true, {}, false};
        };
        MainFrameOptions options;
        options.viewList = [this](const UserProfile&) { return views; };
        HomeShellSlots base;
        base.checkAppVersion = []() -> QCoro::Task<VersionCheckResult> { co_return VersionCheckResult {}; };
        shell = new HomeShellScreen(mainFrameSlots(options, base));
        window = std::make_unique<QWidget>();
        window->setWindowFlag(Qt::FramelessWindowHint);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        RootApp::Options rootOptions;
        rootOptions.routerConfig = [] { return appRouterConfig(); };
        rootOptions.store = store;
        rootOptions.shellHost = shell;
        rootOptions.animateTheme = false;
        root = new RootApp(rootOptions, window.get());
        layout->addWidget(root);
        window->resize(size);
        window->show();
        ASSERT_TRUE(test::spinUntil([&] { return shell->phase() == HomeShellScreen::Phase::shell; }));
        titleBar = shell->findChild<ShellTitleBar*>();
        sidebar = shell->findChild<ShellSidebar*>();
        ASSERT_NE(titleBar, nullptr);
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return titleBar->header()->counter()->lastPoints() == 1280.5; }));
        test::spinFor(700);
    }

    void save(const QString& name)
    {
        test::spinFor(100);
        const QString folder = QDir::current().absoluteFilePath(QStringLiteral("frame-screens"));
        QDir().mkpath(folder);
        ASSERT_TRUE(window->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

    QTemporaryDir dir;
    std::shared_ptr<KeyValueStorage> store;
    std::shared_ptr<RecordingViews> views = std::make_shared<RecordingViews>();
    std::unique_ptr<QWidget> window;
    HomeShellScreen* shell = nullptr;
    RootApp* root = nullptr;
    ShellTitleBar* titleBar = nullptr;
    ShellSidebar* sidebar = nullptr;
};

TEST_F(MainWindowTest, screenshotsInBothThemesAndSizes)
{
    for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
        open(size);
        root->history()->navigate(QStringLiteral("/creationII"));
        test::spinFor(800);
        for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
            ThemeController::instance().setBrightness(brightness, false);
            const QString name = QStringLiteral("main-%1x%2-%3")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(brightness == Brightness::dark ? "dark" : "light");
            save(name);
        }
        ThemeController::instance().setBrightness(Brightness::light, false);
        titleBar->header()->toggleUserMenu();
        titleBar->header()->togglePointsCard();
        save(QStringLiteral("menus-%1x%2").arg(size.width()).arg(size.height()));
        ThemeController::instance().setBrightness(Brightness::dark, false);
        save(QStringLiteral("menus-%1x%2-dark").arg(size.width()).arg(size.height()));
        ThemeController::instance().setBrightness(Brightness::light, false);
        window.reset();
    }
}

} // namespace
} // namespace ltt
