// The finished view of instant creation as the composition root installs it: the result output
// card of the page's result, following the page's history holder when it reloads the creation.

#include "app/finished_creation_view_install.h"
#include "creation/instant/ai_agent_bloc.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/finished_creation_view.h"
#include "local-backend/creation_routes.h"
#include "market/result_edit/result_edit_dialog.h"
#include "market/result_edit/result_output_card.h"
#include "support/backend_test.h"

#include <QPointer>

namespace ltt {
namespace {

class FinishedCreationViewTest : public test::BackendTest {};

// The page starts with a creation that has no revision, while the back end's copy under the same
// id has one. The revision can reach the card only through the reload, so the appearing edit
// dialog shows that the card follows the agent.
TEST_F(FinishedCreationViewTest, theCardShowsThePagesResultAndTurnsToTheEditorOnceTheReloadedCreationHoldsARevision)
{
    signInDemoUser();
    const std::string revision =
        R"({"document":{"type":"page","children":[{"type":"paragraph","data":{"delta":[{"insert":"改过的"}]}}]}})";
    // Same id and text as the page's creation below, so the revision is the only difference a
    // reload brings. It is stored as a string that itself holds a JSON document.
    backend::CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId,
                                         {{"id", "77"}, {"output_text", "正文"}, {"re_editor_text", revision}});
    installFinishedCreationView();
    ASSERT_TRUE(creation::finishedCreationViewBuilder());

    creation::AIAgentBloc agent;
    creation::InstantCreationPageState page(&agent);
    creation::QdwIMAiRagCreation open;
    open.id = QStringLiteral("77");
    open.outputText = QStringLiteral("正文");
    page.update([&](creation::InstantCreationPageData& d) {
        d.openCreation = open;
        // A record has to be in place before its id can be set through it.
        d.callRecord = creation::QdwIMAiCardCallRecord {};
        d.callRecord->id = QStringLiteral("c1");
    });
    // The view gets no parent, so the test deletes it; the QPointer turns null if something else
    // does so first.
    QPointer<QWidget> view(creation::finishedCreationViewBuilder()(page, nullptr));
    auto* card = qobject_cast<market::ResultOutputCard*>(view.data());
    ASSERT_NE(card, nullptr);
    card->resize(700, 500);
    card->show();
    EXPECT_NE(card->output(), nullptr);
    EXPECT_EQ(card->editDialog(), nullptr);

    agent.add(creation::ai_agent_event::FetchAndUpdateOpenRagCreation {QStringLiteral("77")});
    ASSERT_TRUE(test::spinUntil([&] { return card->editDialog() != nullptr; }));
    // The editor's state can come later than the dialog, hence a wait of its own.
    EXPECT_TRUE(test::spinUntil([&] { return card->editDialog()->editorState() != nullptr; }));
    // The card goes first, while the page and the agent it was built on still exist.
    delete view.data();
    agent.close();
}

} // namespace
} // namespace ltt
