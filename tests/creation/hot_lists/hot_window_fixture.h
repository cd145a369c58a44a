/*
 * Puts the hot lists pages into a real window, so tests can drive them through routes and read
 * what is on screen. open() has to run first, because the helpers reach the router, the history
 * and the state through the pointers it fills. Navigation replaces pages, so openSource() and
 * back() flush deferred deletes before anything looks a page up by type. TearDown() ends the
 * window before the base fixture goes.
 */
#pragma once

#include "creation/hot_lists/favourites_panel.h"
#include "creation/hot_lists/hot_carousel.h"
#include "creation/hot_lists/hot_detail_page.h"
#include "creation/hot_lists/hot_list_page.h"
#include "creation/hot_lists/hot_lists.h"
#include "creation/hot_lists/hot_lists_overview.h"
#include "hot_lists_fixture.h"
#include "kit/theme.h"
#include "shell/navigation_history.h"
#include "shell/root_app.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/shell_sidebar.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace ltt::hotlists::test {

// A window with the application's routes, a sidebar and the page area, opened on "/my".
class HotWindowTest : public HotListsTest {
protected:
    // The assertions here only leave open() itself; a calling test runs on unless it checks for a
    // fatal failure.
    void open(QSize size = QSize(1280, 800))
    {
        installHotLists();
        auto* host = new QWidget;
        auto* row = new QHBoxLayout(host);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        sidebar = new ShellSidebar(nullptr, host);
        sidebar->setFixedWidth(200);
        outlet = new QStackedWidget(host);
        row->addWidget(sidebar);
        row->addWidget(outlet, 1);
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        RootApp::Options options;
        options.routerConfig = [] { return appRouterConfig(); };
        options.shellHost = host;
        options.animateTheme = false;
        root = new RootApp(options, window.get());
        root->router()->setShellOutlet(outlet);
        layout->addWidget(root);
        window->resize(size);
        window->show();
        windowBloc = root->holders()->get<IndexBloc>();
        ASSERT_TRUE(windowBloc);
        // Two waits, since lists and favourites load separately: a test that counts requests or
        // reads collections should not start mid-load.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return overview() && overview()->shownState() == "content"; }));
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !windowBloc->state().isLoadingCollections; }));
    }
    void TearDown() override
    {
        window.reset();
        windowBloc.reset();
        // The theme controller is one instance for the whole process, so a dark theme set by one
        // test would carry into the next.
        ThemeController::instance().setBrightness(Brightness::light, false);
        HotListsTest::TearDown();
    }

    template <typename T>
    T* shown() const
    {
        // findChild searches the whole tree and gives the first match, which may be a replaced
        // page still waiting for deletion.
        return window ? window->findChild<T*>() : nullptr;
    }
    HotListsOverview* overview() const { return shown<HotListsOverview>(); }
    HotListsHomePage* home() const { return shown<HotListsHomePage>(); }
    Router* router() const { return root->router(); }
    QString path() const { return router()->currentPath(); }
    const HistoryEntry& lastEntry() const { return root->history()->backStack().back(); }

    HotListPtr listNamed(const QString& name) const
    {
        // Needs hotData to be loaded; an unknown name gives null.
        for (const HotListPtr& list : windowBloc->state().hotData->lists()) {
            if (list->name == name)
                return list;
        }
        return nullptr;
    }
    // Pages the router replaced are deleted later; the tests' own loop turns do not run those.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Opens the page of a source and waits for its first page.
    HotListPage* openSource(const QString& name)
    {
        navigateWithHistory(root, QStringLiteral("/my/paginated_list"), QVariantMap {{"hotData", QVariant::fromValue(listNamed(name))}});
        flushDeletes();
        HotListPage* page = nullptr;
        ltt::test::spinUntil([&] {
            page = shown<HotListPage>();
            return page && page->shownState() != "progress";
        });
        // Holds whatever the last poll found, so it is null if no page appeared.
        return page;
    }
    void back()
    {
        navigateBack(root);
        flushDeletes();
    }

    std::unique_ptr<QWidget> window;
    // Belongs to the window through Qt's parent link, so it must not be used after window.reset().
    RootApp* root = nullptr;
    ShellSidebar* sidebar = nullptr;
    QStackedWidget* outlet = nullptr;
    std::shared_ptr<IndexBloc> windowBloc;
};

} // namespace ltt::hotlists::test
