/*
 * Gives each test a signed-in window with an empty page, then lets it read back what a placed view
 * caused: the toasts in that window and the requests the back end recorded. SetUp builds the
 * holders first, then the page that provides them, then the router with its history, so a view
 * placed afterwards finds them in position. The creation timings and the default overlay window
 * are shared by the whole process, so TearDown resets both. A derived fixture that overrides SetUp
 * or TearDown has to call the ones here.
 */
#pragma once

// The result views in a window as the application builds it: the local back end with the demo
// user signed in, a page that provides the window's view list and appearance, a router with the
// publishing route and its history, and a creation history holder.

#include "core/key_value_storage.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/creation_timings.h"
#include "kit/overlay.h"
#include "kit/toasts.h"
#include "local-backend/creation_routes.h"
#include "local-backend/market_routes.h"
#include "shell/appearance_settings.h"
#include "shell/navigation_history.h"
#include "shell/provided_holders.h"
#include "shell/router.h"
#include "support/backend_test.h"
#include "support/temp_data_dir.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace ltt::market::test {

using backend::CreationRoutes;
using backend::MarketRoutes;

class ResultViewsTest : public ltt::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
        // Copied before the next line changes the shared timings, because TearDown assigns this
        // copy back.
        m_savedTimings = creation::creationTimings();
        // Polling every 10 ms keeps tests that wait for an image short.
        creation::creationTimings().imagePollIntervalMs = 10;
        m_window.resize(900, 700);
        m_window.show();
        // The overlay gets the address of a member, so TearDown clears it before the window is
        // destroyed.
        Overlay::setDefaultWindow(&m_window);
        m_store = std::make_shared<KeyValueStorage>(m_dir.file(QStringLiteral("settings.ini")));
        m_appearance = std::make_shared<AppearanceSettingsCubit>(m_store);
        m_appearance->setGridView(true);
        workspace::UserDatabaseOptions options;
        options.userUuid = [] { return std::optional<QString>(QString::fromLatin1(backend::LocalBackend::kDemoUserId)); };
        const QString folder = m_dir.path();
        options.supportDirectory = [folder] { return folder; };
        m_registry = std::make_shared<workspace::UserDatabaseRegistry>(std::move(options));
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_views = std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
        m_page = new QWidget(&m_window);
        // The window has no layout to size the page, so a test that resizes the window must resize
        // the page too.
        m_page->resize(m_window.size());
        // The layout installs itself on the page, and place() relies on it being a QVBoxLayout.
        new QVBoxLayout(m_page);
        HolderProvider::on(m_page)->provide(m_views);
        HolderProvider::on(m_page)->provide(m_appearance);
        m_router = std::make_unique<Router>(std::vector<RouteDefinition> {
            {QStringLiteral("/my"), QStringLiteral("my"), RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }},
            {QStringLiteral("/creationII"), QStringLiteral("creationII"), RoutePlacement::shell,
             [](const RouteExtra&) { return new QWidget; }},
        });
        m_history = std::make_unique<NavigationHistory>(m_router.get());
        m_agent = std::make_unique<creation::AIAgentBloc>();
        m_page->show();
    }
    void TearDown() override
    {
        // Placed views are children of the page and go with it, while the blocs they were given
        // are still open. Deleting the page also takes it out of the window's children, so the
        // window does not delete it again.
        delete m_page;
        m_agent->close();
        m_views->close();
        Overlay::setDefaultWindow(nullptr);
        creation::creationTimings() = m_savedTimings;
        BackendTest::TearDown();
    }

    // Puts `view` into the page.
    template <typename View>
    View* place(View* view)
    {
        // Adding the view makes the page its parent and owner, so callers pass a new widget and
        // never delete it. The top alignment keeps a short view from being stretched to the page's
        // height.
        static_cast<QVBoxLayout*>(m_page->layout())->addWidget(view, 0, Qt::AlignTop);
        view->show();
        return view;
    }

    QStringList toastsOf(ToastKind kind) const
    {
        QStringList texts;
        for (const ShownToast& toast : shownToasts(&m_window))
            if (toast.kind == kind)
                texts << toast.message;
        return texts;
    }
    std::vector<backend::RecordedRequest> requestsTo(const char* path) const { return m_backend.requests(path); }

    static creation::QdwIMAiCardCallRecord record(const QString& id = QStringLiteral("501"), qint64 like = 0)
    {
        creation::QdwIMAiCardCallRecord r;
        r.id = id;
        r.theme = QString::fromUtf8("春日踏青");
        r.like = like;
        r.status = QStringLiteral("succeeded");
        r.rawRequest = QStringLiteral("{}");
        return r;
    }

    ltt::test::TempDataDir m_dir;
    QWidget m_window;
    QWidget* m_page = nullptr;
    std::shared_ptr<KeyValueStorage> m_store;
    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    std::shared_ptr<workspace::UserDatabaseRegistry> m_registry;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    std::unique_ptr<Router> m_router;
    // Holds a plain pointer to the router and is declared after it, so it is destroyed first.
    std::unique_ptr<NavigationHistory> m_history;
    std::unique_ptr<creation::AIAgentBloc> m_agent;
    creation::CreationTimings m_savedTimings;
};

} // namespace ltt::market::test
