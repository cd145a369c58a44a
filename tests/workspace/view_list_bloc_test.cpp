/*
 * Drives a ViewListBloc against a local back end and checks what a user would notice: the order of
 * the list, the selection, the rows in the local database and the requests sent. Events go in
 * through the fixture's handle(), which returns once the bloc reports them handled, so the checks
 * after it read a settled state(). Views are seeded on the back end first, and nothing is in the
 * list until an Initial or LoadViews event has fetched a page. The title tests put a
 * ViewTitleCommitter in front of the same bloc and follow a rename through the local row, the list
 * and the back end.
 */
#include "backend_fixture.h"
#include "core/api_client.h"
#include "workspace/document_service.h"
#include "workspace/editor_document_json.h"
#include "workspace/view_list_bloc.h"
#include "workspace/view_title_committer.h"

namespace ltt::workspace::test {
namespace {

using namespace views_event;

const std::string kPagePath = "/api/v1/user-workspace-views-paginate";

// Gives each test a new bloc over the demo workspace. The list starts empty, so a test seeds its
// views and then handles Initial before it reads state().
class ViewListBlocTest : public BackendTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the bloc is built on the registry that the
        // base fixture holds.
        BackendTest::SetUp();
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_bloc = std::make_unique<ViewListBloc>(workspace, m_registry);
    }
    void TearDown() override
    {
        // The bloc is closed while the base fixture is still up, so it does not outlive what it
        // works on.
        m_bloc->close();
        BackendTest::TearDown();
    }

    // Sends events and waits until each has been handled.
    void handle(std::initializer_list<ViewsEvent> events)
    {
        // The spy is attached before the first add, so an event that finishes at once is still
        // counted.
        QSignalSpy handled(m_bloc.get(), &ViewListBloc::eventHandled);
        for (const ViewsEvent& event : events)
            m_bloc->add(event);
        // A timeout here ends only this helper: a fatal assertion returns from the function it
        // stands in, and the test body goes on with its next line.
        ASSERT_TRUE(spinUntil([&] { return handled.count() >= int(events.size()); }));
    }
    const ViewsState& state() const { return m_bloc->state(); }
    // The ids in list order, top first, which lets a test check order and membership together.
    QStringList ids() const
    {
        QStringList list;
        for (const ViewEntity& view : state().views)
            list << view.id;
        return list;
    }
    // Gives an empty string when no view is selected, so tests can compare ids without checking a
    // pointer.
    QString selectedId() const
    {
        const ViewEntity* selected = state().selectedView();
        return selected ? selected->id : QString();
    }
    void seedViews(int count)
    {
        // Ids run upwards from 101 and the list shows the highest first. seedViews(3) makes 101
        // with "text 1" up to 103 with "text 3", listed as 103, 102, 101.
        for (int i = 1; i <= count; ++i)
            seedView(QString::number(100 + i), QStringLiteral("1"), QStringLiteral("text %1").arg(i));
    }

    std::unique_ptr<ViewListBloc> m_bloc;
};

TEST_F(ViewListBlocTest, pagesByTheLastViewIdAndStopsWhenNothingIsLeft)
{
    // 25 views make one full page of 20 and a short one of 5, and the short one is what ends
    // paging.
    seedViews(25);
    handle({Initial {}});
    EXPECT_EQ(state().views.size(), 20u);
    EXPECT_TRUE(state().hasMore);
    handle({LoadViews {}});
    EXPECT_EQ(state().views.size(), 25u);
    EXPECT_FALSE(state().hasMore);
    // With hasMore false this event must be handled without a request. The count of two pages
    // below proves it.
    handle({LoadViews {}});

    const auto pages = requestsTo(kPagePath);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(bodyOf(pages[0]), Json::parse(R"({"user_workspace_id":"1","before_id":0,"limit":20})"));
    // The cursor is the id of the last view held. The first page brought 125 down to 106, so the
    // second asks for views before 106 and gets 105 to 101.
    EXPECT_EQ(bodyOf(pages[1]), Json::parse(R"({"user_workspace_id":"1","before_id":106,"limit":20})"));
    EXPECT_EQ(ids().front(), QStringLiteral("125"));
    EXPECT_EQ(ids().back(), QStringLiteral("101"));
}

TEST_F(ViewListBlocTest, secondLoadWhileOneIsInFlightIsIgnored)
{
    seedViews(25);
    // Both events are queued together, so LoadViews meets the request that Initial has started. It
    // still has to be reported as handled, or handle() would time out.
    handle({Initial {}, LoadViews {}});
    EXPECT_EQ(requestsTo(kPagePath).size(), 1u);
    EXPECT_EQ(state().views.size(), 20u);
}

TEST_F(ViewListBlocTest, failedLoadKeepsTheViewsAndEndsPaging)
{
    seedViews(3);
    handle({Initial {}});
    m_backend.stop();
    // A new bloc begins without views. A default ViewsState has hasMore true, so the false
    // expected below has to come from the failed load.
    m_bloc = std::make_unique<ViewListBloc>(m_bloc->workspace(), m_registry);
    handle({LoadViews {}});
    EXPECT_TRUE(state().views.empty());
    EXPECT_FALSE(state().hasMore);
}

TEST_F(ViewListBlocTest, createStoresABlankOrTheGivenDocumentAndSelectsTheNewView)
{
    seedViews(2);
    handle({Initial {}});
    handle({CreateView {QStringLiteral("article"), std::nullopt, QStringLiteral("新文章")}});
    ASSERT_EQ(state().views.size(), 3u);
    // Taken as a copy, because state() returns a reference and the next create changes the list
    // behind it.
    const ViewEntity created = state().views.front();
    EXPECT_EQ(created.name, QStringLiteral("新文章"));
    EXPECT_EQ(selectedId(), created.id);
    // The last field is syncRemote. 0 means the row holds nothing that still has to be sent, as
    // the document has just come about together with the view.
    EXPECT_EQ(localRow(created.id),
              (DocumentEntity {created.id, created.version, EditorDocumentJson::blankDocumentText(), QStringLiteral("新文章"), 0}));

    handle({CreateView {QStringLiteral("video"), documentText(QStringLiteral("given")), QStringLiteral("视频")}});
    const ViewEntity withContent = state().views.front();
    EXPECT_EQ(localRow(withContent.id)->doc, storedText(QStringLiteral("given")));
    EXPECT_EQ(selectedId(), withContent.id);
    // front() is the first of the two creates. It sent null as the content, although the local row
    // checked above holds the blank document.
    EXPECT_EQ(bodyOf(requestsTo("/api/v1/create-workspace-view").front()),
              Json::parse(R"({"user_workspace_id":"1","view_type":"article","content":null,"title":"新文章"})"));
}

// A planned task's article arrives while the user works on their own one.
TEST_F(ViewListBlocTest, aViewMadeWithoutTheUserJoinsTheListAndLeavesTheSelectionAlone)
{
    seedViews(2);
    handle({Initial {}});
    // Selects the bottom view, 101, so the selection cannot be confused with the new view, which
    // enters at the top.
    handle({UpdateView {state().views.back(), {{QStringLiteral("isSelected"), true}}}});
    const QString before = selectedId();
    ASSERT_FALSE(before.isEmpty());
    // The trailing false is what keeps the new view from being selected. The other creates in
    // these tests leave it out and do end up selected.
    const std::optional<ViewEntity> made = await(
        m_bloc->createViewAndWait(CreateView {QStringLiteral("article"), documentText(QStringLiteral("x")), QStringLiteral("计划"), false}));
    ASSERT_TRUE(made);
    ASSERT_EQ(state().views.size(), 3u);
    EXPECT_EQ(state().views.front().id, made->id);
    EXPECT_FALSE(state().views.front().selected());
    EXPECT_EQ(selectedId(), before);
}

TEST_F(ViewListBlocTest, aCreateThatWaitsLearnsWhetherTheViewWasMade)
{
    handle({Initial {}});
    const std::optional<ViewEntity> made =
        await(m_bloc->createViewAndWait(CreateView {std::nullopt, documentText(QStringLiteral("x")), QStringLiteral("有")}));
    ASSERT_TRUE(made);
    EXPECT_EQ(selectedId(), made->id);

    // Routing the path again puts a refusing handler in place, so the next create fails. The
    // caller must then get nullopt, while the list and the selection stay as the first create left
    // them.
    m_backend.route("POST", "/api/v1/create-workspace-view",
                    [](const backend::Call&) { return backend::Reply::fail(1, "refused"); });
    const std::optional<ViewEntity> refused =
        await(m_bloc->createViewAndWait(CreateView {std::nullopt, documentText(QStringLiteral("y")), QStringLiteral("无")}));
    EXPECT_FALSE(refused);
    EXPECT_EQ(state().views.size(), 1u);
    EXPECT_EQ(selectedId(), made->id);
}

TEST_F(ViewListBlocTest, copyStoresTheCopysDocumentAndSelectsIt)
{
    seedViews(1);
    handle({Initial {}});
    handle({CopyView {QStringLiteral("101")}});
    ASSERT_EQ(state().views.size(), 2u);
    const ViewEntity copy = state().views.front();
    // The copy is a view of its own with a new id. It goes to the top, takes the selection and
    // brings the text of its source, "text 1", into a local row with nothing left to send.
    EXPECT_NE(copy.id, QStringLiteral("101"));
    EXPECT_EQ(selectedId(), copy.id);
    EXPECT_EQ(localRow(copy.id)->doc, storedText(QStringLiteral("text 1")));
    EXPECT_EQ(localRow(copy.id)->syncRemote, 0);
}

// Deleting a view among three (ids 103, 102, 101 from the top).
struct DeleteCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    int viewCount;
    int selected; // index selected before, or -1
    int deleted;  // index deleted
    // The id that selectedId() must give once the delete has been handled.
    const char* selectedAfter;
};

class ViewDeleteTest : public ViewListBlocTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(ViewDeleteTest, deleteFollowsTheSelectionRulesAndRemovesTheLocalRow)
{
    const DeleteCase& c = GetParam();
    seedViews(c.viewCount);
    handle({Initial {}});
    if (c.selected >= 0)
        handle({UpdateView {state().views[c.selected], {{QStringLiteral("isSelected"), true}}}});
    // A copy, since the view's own entry in the list is gone after the delete and the checks still
    // need its id.
    const ViewEntity doomed = state().views[c.deleted];
    // Puts a row in the local database first, so that its absence afterwards shows that the delete
    // removed it.
    putRow({doomed.id, QStringLiteral("1"), QStringLiteral("{}"), doomed.name, 0});
    handle({DeleteView {doomed}});
    EXPECT_EQ(state().views.size(), std::size_t(c.viewCount - 1));
    EXPECT_FALSE(ids().contains(doomed.id));
    EXPECT_EQ(selectedId(), QString::fromLatin1(c.selectedAfter));
    EXPECT_EQ(localRow(doomed.id), std::nullopt);
    // The delete has to reach three places: the list, the local row and the back end.
    EXPECT_FALSE(WorkspaceRoutes::view(m_backend, toStd(doomed.id)).has_value());
}

// Three views stand as 103, 102, 101. Deleting the selected 103 moves the selection to 102, the
// new first; deleting the selected 101 moves it up to 102. Deleting 103 while 101 is selected
// leaves 101 selected, although its index drops from 2 to 1.
INSTANTIATE_TEST_SUITE_P(Cases, ViewDeleteTest,
                         ::testing::Values(DeleteCase {"selectedFirstSelectsTheNewFirst", 3, 0, 0, "102"},
                                           DeleteCase {"selectedLastSelectsTheOneBefore", 3, 2, 2, "102"},
                                           DeleteCase {"onlyViewLeavesAnEmptyList", 1, 0, 0, ""},
                                           DeleteCase {"unselectedKeepsTheSelection", 3, 2, 0, "101"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewListBlocTest, clearAfterPublishedRemovesWithoutRequestAndKeepsUnsentEdits)
{
    seedViews(3);
    handle({Initial {}});
    // 103 carries syncRemote 1, an edit not yet sent, and 102 carries 0. That flag alone decides
    // which row outlives the clear.
    putRow({QStringLiteral("103"), QStringLiteral("2"), QStringLiteral("{}"), QStringLiteral("typed"), 1});
    putRow({QStringLiteral("102"), QStringLiteral("1"), QStringLiteral("{}"), QStringLiteral("sent"), 0});
    // Counted after Initial, so a difference at the end could only come from the clear events.
    const std::size_t before = m_backend.requests().size();
    // Both events copy their view before either is handled. They therefore name 103 and 102, even
    // though removing 103 moves 102 to index 0.
    handle({ClearAfterPublished {state().views[0]}, ClearAfterPublished {state().views[1]}});
    EXPECT_EQ(m_backend.requests().size(), before);
    EXPECT_EQ(ids(), QStringList {QStringLiteral("101")});
    EXPECT_TRUE(localRow(QStringLiteral("103")).has_value());
    EXPECT_EQ(localRow(QStringLiteral("102")), std::nullopt);
}

TEST_F(ViewListBlocTest, aViewThatWentOutNowhereReturnsToItsPlaceAndAnOlderOneWaitsForItsPage)
{
    seedViews(25);
    handle({Initial {}});
    ASSERT_EQ(state().views.size(), std::size_t(ViewListBloc::kPageSize));
    // The page holds 125 down to 106, so index 15 is 110.
    handle({UpdateView {state().views[15], {{QStringLiteral("isSelected"), true}}}});
    const ViewEntity returning = state().views[15];
    ASSERT_EQ(returning.id, QStringLiteral("110"));
    handle({ClearAfterPublished {returning}});
    // Clearing the selected 110 hands the selection to the view above it, 111.
    ASSERT_EQ(selectedId(), QStringLiteral("111"));
    ASSERT_FALSE(ids().contains(QStringLiteral("110")));

    // The same view is returned twice in one go; the second return must find it in the list and
    // add nothing.
    handle({ReturnUnpublished {returning}, ReturnUnpublished {returning}});
    // With 125 at index 0, 111 stands at 14, so the three entries from there show 110 back between
    // its old neighbours.
    EXPECT_EQ(ids().mid(14, 3), (QStringList {QStringLiteral("111"), QStringLiteral("110"), QStringLiteral("109")}));
    EXPECT_EQ(ids().count(QStringLiteral("110")), 1) << "a second return adds nothing";
    EXPECT_EQ(selectedId(), QStringLiteral("111")) << "the selection stays where it was";

    // Older than every loaded view while more pages wait: its page brings it, once.
    ViewEntity older = returning;
    // 103 lies below 106, the last view loaded. If the list took it now, the next page would be
    // asked for before 103, and 105 and 104 would be missed.
    older.id = QStringLiteral("103");
    handle({ReturnUnpublished {older}});
    EXPECT_FALSE(ids().contains(QStringLiteral("103")));
    handle({LoadViews {}});
    EXPECT_EQ(ids().count(QStringLiteral("103")), 1);
    EXPECT_EQ(ids().last(), QStringLiteral("101"));
}

TEST_F(ViewListBlocTest, aPublishedViewStaysOutOfTheListAfterARestart)
{
    seedViews(3);
    handle({Initial {}});
    const ViewEntity published = state().views[1];
    // What the publish page does: the view leaves the list and the back end marks it published.
    handle({ClearAfterPublished {published}});
    // Clearing sends no request, so the test itself tells the back end that the view is published.
    ASSERT_TRUE(await(apiClient().post(QStringLiteral("/api/v1/update-workspace-view"),
                                       Json {{"view_id", toStd(published.id)}, {"status", "published"}}))
                    .ok());
    const QStringList before = ids();

    UserWorkspace workspace;
    workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
    // A second bloc on the same registry plays the restarted program. It needs its own spy,
    // because handle() listens to m_bloc only.
    ViewListBloc restarted(workspace, m_registry);
    QSignalSpy handled(&restarted, &ViewListBloc::eventHandled);
    restarted.add(Initial {});
    ASSERT_TRUE(spinUntil([&] { return handled.count() >= 1; }));
    QStringList after;
    for (const ViewEntity& view : restarted.state().views)
        after << view.id;
    EXPECT_EQ(after, before);
    EXPECT_FALSE(restarted.state().hasMore);
    restarted.close();
}

TEST_F(ViewListBlocTest, pagedViewsCarryTheDocumentTheEditorWouldOpen)
{
    // The page lists the views without their documents, as the back end sends them.
    seedView(QStringLiteral("101"), QStringLiteral("1"), QStringLiteral("only on the back end"));
    seedView(QStringLiteral("102"), QStringLiteral("1"), QStringLiteral("sent earlier"));
    seedView(QStringLiteral("103"), QStringLiteral("5"), QStringLiteral("newer on the back end"));
    putRow({QStringLiteral("102"), QStringLiteral("2"), documentText(QStringLiteral("typed here")), QStringLiteral("view 102"), 1});
    putRow({QStringLiteral("103"), QStringLiteral("4"), documentText(QStringLiteral("older here")), QStringLiteral("view 103"), 0});
    handle({Initial {}});
    ASSERT_EQ(ids(), (QStringList {QStringLiteral("103"), QStringLiteral("102"), QStringLiteral("101")}));
    const auto contentOf = [&](int at) { return state().views[std::size_t(at)].content.value_or(QString()); };
    EXPECT_TRUE(contentOf(0).contains(QStringLiteral("newer on the back end"))) << contentOf(0).toStdString();
    // The local document must come through exactly as the row holds it. The two from the back end
    // are only searched for their text.
    EXPECT_EQ(contentOf(1), documentText(QStringLiteral("typed here")));
    EXPECT_TRUE(contentOf(2).contains(QStringLiteral("only on the back end"))) << contentOf(2).toStdString();
}

TEST_F(ViewListBlocTest, updateSelectsRenamesAndTakesANewDocument)
{
    seedViews(2);
    handle({Initial {}});
    const ViewEntity second = state().views[1];
    // The value is false and the view is selected all the same: the presence of the key is what
    // counts.
    handle({UpdateView {second, {{QStringLiteral("isSelected"), false}}}});
    EXPECT_EQ(selectedId(), second.id);

    // A copy of the whole state, so that an empty set of changes can be shown to alter nothing at
    // all.
    const ViewsState unchanged = state();
    handle({UpdateView {second, {}}});
    EXPECT_EQ(state(), unchanged);

    handle({UpdateView {second, {{QStringLiteral("name"), QStringLiteral("改名")}}}});
    EXPECT_EQ(state().views[1].name, QStringLiteral("改名"));
    EXPECT_EQ(WorkspaceRoutes::view(m_backend, toStd(second.id))->at("name"), "改名");

    // A "document" change carries a whole row, from which the view in the list takes both its
    // version and its text.
    const DocumentEntity row {second.id, QStringLiteral("9"), documentText(QStringLiteral("new")), QStringLiteral("改名"), 1};
    handle({UpdateView {second, {{QStringLiteral("document"), row}}}});
    EXPECT_EQ(state().views[1].version, QStringLiteral("9"));
    EXPECT_EQ(state().views[1].content, row.doc);
}

TEST_F(ViewListBlocTest, refreshPushesLocalEditsFirstAndKeepsTheSelection)
{
    seedViews(1);
    handle({Initial {}});
    handle({UpdateView {state().views[0], {{QStringLiteral("isSelected"), true}}}});
    // The local row is ahead, version 5 and unsent, while the back end still has version 1. A
    // refresh that fetched before it pushed would show the old text.
    putRow({QStringLiteral("101"), QStringLiteral("5"), documentText(QStringLiteral("typed")), QStringLiteral("view 101"), 1});
    handle({RefreshView {state().views[0]}});
    const ViewEntity refreshed = state().views[0];
    EXPECT_EQ(refreshed.version, QStringLiteral("5"));
    EXPECT_EQ(refreshed.content, documentText(QStringLiteral("typed")));
    EXPECT_TRUE(refreshed.selected());
    // The flag going from 1 to 0 shows that the edit was sent and not merely displayed.
    EXPECT_EQ(localRow(QStringLiteral("101"))->syncRemote, 0);
}

TEST_F(ViewListBlocTest, titleCommitOnBlurRenamesAndBlankOrSameTextReverts)
{
    seedViews(1);
    handle({Initial {}});
    const ViewEntity view = state().views[0];
    putRow({view.id, QStringLiteral("3"), QStringLiteral("{}"), view.name, 1});
    ViewTitleCommitter title(view, m_bloc.get(), std::make_shared<DocumentService>(m_registry));
    QSignalSpy committed(&title, &ViewTitleCommitter::commitFinished);

    // focusLost returns the text the title field should now show. Spaces, an empty text and the
    // unchanged name all give back the old name and start no commit.
    EXPECT_EQ(title.focusLost(QStringLiteral("   ")), view.name);
    EXPECT_EQ(title.focusLost(QString()), view.name);
    EXPECT_EQ(title.focusLost(view.name), view.name);
    EXPECT_EQ(committed.count(), 0);

    QSignalSpy handled(m_bloc.get(), &ViewListBloc::eventHandled);
    EXPECT_EQ(title.focusLost(QStringLiteral("新标题")), QStringLiteral("新标题"));
    // A rename ends in two signals, the committer's and the bloc's. Waiting for both means the
    // checks below do not depend on which comes first.
    ASSERT_TRUE(spinUntil([&] { return committed.count() == 1 && handled.count() == 1; }));
    EXPECT_EQ(title.committedName(), QStringLiteral("新标题"));
    // Only the name in the row may change. Version, document and the unsent flag have to stay as
    // they were put.
    EXPECT_EQ(localRow(view.id), (DocumentEntity {view.id, QStringLiteral("3"), QStringLiteral("{}"), QStringLiteral("新标题"), 1}));
    EXPECT_EQ(state().views[0].name, QStringLiteral("新标题"));
    EXPECT_EQ(WorkspaceRoutes::view(m_backend, toStd(view.id))->at("name"), "新标题");
}

TEST_F(ViewListBlocTest, titleCommitThatAcceptsBlankRenamesToEmptyWhereTheRefusingOneRestores)
{
    seedViews(1);
    handle({Initial {}});
    const ViewEntity view = state().views[0];
    putRow({view.id, QStringLiteral("3"), QStringLiteral("{}"), view.name, 1});
    ViewTitleCommitter contentArea(view, m_bloc.get(), std::make_shared<DocumentService>(m_registry));
    // Differs from the first committer only in accepting a blank title; without that argument a
    // blank is refused.
    ViewTitleCommitter publishPage(view, m_bloc.get(), std::make_shared<DocumentService>(m_registry), nullptr,
                                   ViewTitleCommitter::BlankTitle::accepted);
    QSignalSpy committed(&publishPage, &ViewTitleCommitter::commitFinished);

    EXPECT_EQ(contentArea.focusLost(QString()), view.name);
    EXPECT_EQ(publishPage.focusLost(view.name), view.name);
    EXPECT_EQ(committed.count(), 0);

    QSignalSpy handled(m_bloc.get(), &ViewListBloc::eventHandled);
    EXPECT_EQ(publishPage.focusLost(QString()), QString());
    ASSERT_TRUE(spinUntil([&] { return committed.count() == 1 && handled.count() == 1; }));
    EXPECT_EQ(state().views[0].name, QString());
    EXPECT_EQ(localRow(view.id)->name, QString());
    EXPECT_EQ(WorkspaceRoutes::view(m_backend, toStd(view.id))->at("name"), "");
    // The committed name is now the empty one, so the same text counts as unchanged and the commit
    // count stays at 1.
    EXPECT_EQ(publishPage.focusLost(QString()), QString()) << "the same empty title again sends nothing";
    EXPECT_EQ(committed.count(), 1);
}

TEST(ViewsValueSemanticsTest, textFormsNameTheKinds)
{
    EXPECT_EQ(textForm(ViewsEvent(LoadViews {})), QStringLiteral("ViewsEvent.loadViews()"));
    EXPECT_EQ(textForm(ViewsEvent(CopyView {QStringLiteral("7")})), QStringLiteral("ViewsEvent.copyView(viewID: 7)"));
    EXPECT_EQ(textForm(ViewsState {}), QStringLiteral("ViewsState(views: [], hasMore: true)"));
    // Only the opening of these two forms is fixed here, so fields behind the id can change
    // without breaking the test.
    EXPECT_TRUE(textForm(ViewEntity {}).startsWith(QStringLiteral("ViewEntity(id: ")));
    EXPECT_TRUE(textForm(ViewMedia {}).startsWith(QStringLiteral("ViewMedia(id: ")));
}

} // namespace
} // namespace ltt::workspace::test
