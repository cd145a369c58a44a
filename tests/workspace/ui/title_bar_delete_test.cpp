// The title bar's trash icon on the publishing page against the real view list and the user's
// document database: a view is deleted on the back end, and its local row goes only when it
// holds nothing unsent.

#include "backend_fixture.h"

#include "core/key_value_storage.h"
#include "shell/appearance_settings.h"
#include "shell/navigation_history.h"
#include "shell/router.h"
#include "shell/shell_title_bar.h"
#include "shell/view_list_port.h"
#include "workspace/view_list_bloc.h"

#include <QTest>
#include <QVBoxLayout>

namespace ltt::workspace::test {
namespace {

// Puts a real title bar, router and history around a ViewListBloc that talks to the fake back end.
// The bar reaches the bloc through a port, so a click on the trash travels the same way as in the
// shell. Helpers add events or click, then wait until the bloc reports an event as handled.
class TitleBarDeleteTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_bloc = std::make_shared<ViewListBloc>(workspace, m_registry);

        std::vector<RouteDefinition> routes;
        // Bare widgets are enough as pages, since the tests look at the title bar and the data.
        for (const char* path : {"/my", "/creationII"})
            routes.push_back({QString::fromLatin1(path), {}, RoutePlacement::shell, [](const RouteExtra&) { return new QWidget; }});
        // The router, the history and the bar are children of m_window, which deletes them; the
        // raw pointers here do not own anything.
        m_router = new Router(std::move(routes), &m_window);
        m_history = new NavigationHistory(m_router, &m_window);
        m_router->go(QStringLiteral("/my"));
        m_appearance = std::make_shared<AppearanceSettingsCubit>(std::make_shared<KeyValueStorage>(m_dir.file(QStringLiteral("settings.ini"))));
        auto views = makeViewListPort<ViewListBloc, views_event::DeleteView, views_event::CreateView>(m_bloc);
        m_bar = new ShellTitleBar(UserProfile {}, {m_appearance, m_history, m_router, views, nullptr}, 8, &m_window);
        auto* layout = new QVBoxLayout(&m_window);
        layout->addWidget(m_bar);
        m_window.resize(1100, 200);
        m_window.show();
        // The bar already exists at this point, so it has to follow the change of page for its
        // trash icon to apply.
        m_history->navigate(QStringLiteral("/creationII"));
    }
    void TearDown() override
    {
        // The bloc works on the base fixture's registry, so it is closed before the base takes its
        // parts down.
        m_bloc->close();
        BackendTest::TearDown();
    }

    void handle(const ViewsEvent& event)
    {
        // The spy is in place before the event is added, so one handled at once is counted too. A
        // failed wait ends this helper but not the calling test.
        QSignalSpy handled(m_bloc.get(), &ViewListBloc::eventHandled);
        m_bloc->add(event);
        ASSERT_TRUE(spinUntil([&] { return handled.count() >= 1; }));
    }
    void select(const QString& id)
    {
        // A copy: handling the event replaces the state the loop would still be reading.
        const auto views = m_bloc->state().views;
        // An id that is not in the list sends no event and does not fail, so the views must be
        // loaded first.
        for (const ViewEntity& view : views) {
            if (view.id == id)
                handle(views_event::UpdateView {view, {{QStringLiteral("isSelected"), true}}});
        }
    }
    void clickTrash()
    {
        QSignalSpy handled(m_bloc.get(), &ViewListBloc::eventHandled);
        QTest::mouseClick(m_bar->deleteButton(), Qt::LeftButton);
        // Waits for the first event handled after the click, which is the deletion.
        ASSERT_TRUE(spinUntil([&] { return handled.count() >= 1; }));
    }
    bool listed(const QString& id) const
    {
        for (const ViewEntity& view : m_bloc->state().views) {
            if (view.id == id)
                return true;
        }
        return false;
    }

    QWidget m_window;
    std::shared_ptr<ViewListBloc> m_bloc;
    Router* m_router = nullptr;
    NavigationHistory* m_history = nullptr;
    std::shared_ptr<AppearanceSettingsCubit> m_appearance;
    ShellTitleBar* m_bar = nullptr;
};

TEST_F(TitleBarDeleteTest, trashKeepsTheLocalRowOfASelectedViewWithUnsentEdits)
{
    seedView(QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("sent text"));
    seedView(QStringLiteral("102"), QStringLiteral("1"), QStringLiteral("typed text"));
    handle(views_event::Initial {});
    // The closing 1 is syncRemote, which marks edits still to be sent; the stored text differs
    // from what the back end holds. View 101 gets 0 and the same text as the back end.
    const DocumentEntity unsent {QStringLiteral("102"), QStringLiteral("2"), storedText(QStringLiteral("typed, not sent")),
                                 QStringLiteral("view 102"), 1};
    putRow(unsent);
    putRow({QStringLiteral("101"), QStringLiteral("1"), storedText(QStringLiteral("sent text")), QStringLiteral("view 101"), 0});

    select(QStringLiteral("102"));
    clickTrash();
    EXPECT_FALSE(listed(QStringLiteral("102")));
    EXPECT_FALSE(WorkspaceRoutes::view(m_backend, "102").has_value());
    // The view is gone from the list and the back end, yet the whole row must be unchanged, the
    // mark included, since it holds the last copy of the typed text.
    EXPECT_EQ(localRow(QStringLiteral("102")), unsent);

    select(QStringLiteral("101"));
    clickTrash();
    EXPECT_FALSE(listed(QStringLiteral("101")));
    // With nothing left to send, the same click removes the local row too, which shows that the
    // mark makes the difference.
    EXPECT_EQ(localRow(QStringLiteral("101")), std::nullopt);
}

} // namespace
} // namespace ltt::workspace::test
