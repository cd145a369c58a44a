/*
 * Drives the push of locally saved documents to the back end, then reads the requests the local
 * server recorded, the row's unsent mark and the log. A row with syncRemote 1 is posted, and its
 * mark drops to 0 once the server accepts that version; a refusal or an outage leaves it at 1 for
 * a later push. Pushes started through syncLocalDocumentsToServer share the process-wide
 * DocumentPush and run one after another, and ArticleSyncTask starts them on a timer. The last
 * test checks what installing the workspace registers.
 */
#include "backend_fixture.h"
#include "core/service_registry.h"
#include "workspace/article_sync_task.h"
#include "workspace/document_dao.h"
#include "workspace/document_push.h"
#include "workspace/workspace.h"

#include "core/startup_steps.h"

namespace ltt::workspace::test {
namespace {

const std::string kUpdatePath = "/api/v1/update-workspace-view";

class DocumentPushTest : public BackendTest {
protected:
    // Gives the server the view at version 1 first, so the push has something to update, then
    // stores a newer local row whose last field, 1, marks it unsent. Returns the row so a test can
    // compare the posted content with it.
    DocumentEntity unsentRow(const QString& id, const QString& version, const QString& marker)
    {
        seedView(id, QStringLiteral("1"));
        DocumentEntity row {id, version, documentText(marker), QStringLiteral("title ") + id, 1};
        putRow(row);
        return row;
    }
    // An ok status means the run got through its rows, not that the server took each one: a
    // refused row still gives ok, while an unreachable server does not.
    Status pushOnce() { return await(syncLocalDocumentsToServer(m_registry)); }
};

TEST_F(DocumentPushTest, postsExactlyTheFourFieldsAndMarksTheRowSentAfterSuccess)
{
    const DocumentEntity row = unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("typed"));
    ASSERT_TRUE(pushOnce().ok());
    const auto posts = requestsTo(kUpdatePath);
    ASSERT_EQ(posts.size(), 1u);
    // The document travels as a JSON string, not as a nested object, so dump() quotes and escapes
    // its text before it is spliced into the expected body.
    EXPECT_EQ(bodyOf(posts.front()),
              Json::parse(R"({"view_id":"42","version":"6","content":)" + Json(toStd(row.doc)).dump() + R"(,"name":"title 42"})"));
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 0);
    EXPECT_EQ(WorkspaceRoutes::view(m_backend, "42")->at("version"), "6");
    EXPECT_EQ(WorkspaceRoutes::view(m_backend, "42")->at("content"), toStd(row.doc));
}

// A push that fails outright (here: no database to push from) is an answer, and it lets the next
// push run instead of holding every later one waiting for its end.
TEST_F(DocumentPushTest, aPushThatFailsOutrightAnswersSoAndLetsTheNextOneRun)
{
    unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("typed"));
    // This pushOnce() takes no registry argument, so the failure below depends on none being
    // registered; one left behind by an earlier test would spoil the set-up.
    ASSERT_FALSE(ServiceRegistry::instance().isRegistered<UserDatabaseRegistry>());
    try {
        EXPECT_FALSE(await(DocumentPush::instance().pushOnce()).ok());
    } catch (const std::exception& error) {
        // Failure has to arrive as a status; an exception escaping the awaited task is reported as
        // a test failure of its own.
        ADD_FAILURE() << "the push raised: " << error.what();
    }
    EXPECT_FALSE(DocumentPush::instance().isRunning());
    ASSERT_TRUE(pushOnce().ok());
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 0);
}

TEST_F(DocumentPushTest, pushKeepsRowUnsentWhenServerRefusesAndTheNextPushSendsItAgain)
{
    unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("typed"));
    WorkspaceRoutes::setRefuseUpdates(m_backend, true);
    ASSERT_TRUE(pushOnce().ok());
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 1);
    EXPECT_TRUE(logContains(QStringLiteral("Document push refused for ID:42,Version:6")));

    WorkspaceRoutes::setRefuseUpdates(m_backend, false);
    ASSERT_TRUE(pushOnce().ok());
    // The count includes the refused request: one refused, one accepted.
    EXPECT_EQ(requestsTo(kUpdatePath).size(), 2u);
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 0);
}

TEST_F(DocumentPushTest, aRefusalIsLoggedAndReportedOncePerRowAndVersion)
{
    unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("typed"));
    WorkspaceRoutes::setRefuseUpdates(m_backend, true);
    QSignalSpy refused(&DocumentPush::instance(), &DocumentPush::pushRefused);
    // The row is retried at each push, so three pushes make three requests, but the same id and
    // version is reported to the user and the log a single time.
    for (int push = 0; push < 3; ++push)
        ASSERT_TRUE(pushOnce().ok());
    EXPECT_EQ(requestsTo(kUpdatePath).size(), 3u);
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 1);
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.front().at(0).toString(), QStringLiteral("title 42"));
    EXPECT_FALSE(refused.front().at(1).toString().isEmpty());
    EXPECT_EQ(logLines().filter(QStringLiteral("Document push refused for ID:42,Version:6")).size(), 1);

    // A new version of the row is a new refusal.
    putRow({QStringLiteral("42"), QStringLiteral("7"), documentText(QStringLiteral("again")), QStringLiteral("title 42"), 1});
    ASSERT_TRUE(pushOnce().ok());
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(logLines().filter(QStringLiteral("Document push refused for ID:42,Version:7")).size(), 1);
}

TEST_F(DocumentPushTest, anOutageIsLoggedOnceNotAtEveryPush)
{
    unsentRow(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("t"));
    m_backend.stop();
    // Each push must still answer with a failure; it is just the log line that is not repeated.
    for (int push = 0; push < 3; ++push)
        EXPECT_FALSE(pushOnce().ok());
    EXPECT_EQ(logLines().filter(QStringLiteral("Document push stopped")).size(), 1);
}

TEST_F(DocumentPushTest, saveDuringAnInFlightPushStaysUnsentAndIsSentNext)
{
    unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("first"));
    WorkspaceRoutes::setUpdateDelayMs(m_backend, 400);
    auto running = syncLocalDocumentsToServer(m_registry);
    // Requests are recorded on arrival, before the delayed answer, so from here version 6 is on
    // its way and its row not yet marked sent.
    ASSERT_TRUE(spinUntil([&] { return int(requestsTo(kUpdatePath).size()) == 1; }));
    auto saved = await(dao().saveWithNextVersion(QStringLiteral("42"), QStringLiteral("title 42"),
                                                 documentText(QStringLiteral("second")), QStringLiteral("6")));
    ASSERT_TRUE(saved.ok());
    ASSERT_TRUE(await(std::move(running)).ok());
    // The save turned version 6 into 7 while 6 was in flight. The late success for 6 must not
    // clear the mark of 7, or the second text would never be sent; comparing the whole row also
    // catches an overwritten text or version.
    EXPECT_EQ(localRow(QStringLiteral("42")), saved.value());

    WorkspaceRoutes::setUpdateDelayMs(m_backend, 0);
    ASSERT_TRUE(pushOnce().ok());
    EXPECT_EQ(bodyOf(requestsTo(kUpdatePath).back())["version"], "7");
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 0);
    EXPECT_EQ(WorkspaceRoutes::view(m_backend, "42")->at("content"), toStd(documentText(QStringLiteral("second"))));
}

TEST_F(DocumentPushTest, everyUnsentRowIsSentInOneRunAndSentRowsAreLeftAlone)
{
    for (const char* id : {"1", "2", "3"})
        unsentRow(QString::fromLatin1(id), QStringLiteral("2"), QStringLiteral("t"));
    seedView(QStringLiteral("4"), QStringLiteral("1"));
    // Mark 0 means already sent, so this row must add no request to the three above.
    putRow({QStringLiteral("4"), QStringLiteral("1"), QStringLiteral("{}"), QStringLiteral("sent"), 0});
    ASSERT_TRUE(pushOnce().ok());
    EXPECT_EQ(requestsTo(kUpdatePath).size(), 3u);
    EXPECT_TRUE(await(dao().selectDirtyDocuments()).value().empty());
    ASSERT_TRUE(pushOnce().ok());
    // Still three in total: the second run found nothing unsent.
    EXPECT_EQ(requestsTo(kUpdatePath).size(), 3u);
}

TEST_F(DocumentPushTest, unreachableBackEndFailsThePushAndKeepsEveryRow)
{
    unsentRow(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("t"));
    unsentRow(QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("t"));
    m_backend.stop();
    EXPECT_FALSE(pushOnce().ok());
    EXPECT_EQ(await(dao().selectDirtyDocuments()).value().size(), 2u);
}

TEST_F(DocumentPushTest, withoutUserThePushFailsToOpenTheDatabase)
{
    // A registry made without a user cannot open a database, so the push ends before any row is
    // read, and the opening error is passed on unchanged.
    auto result = await(syncLocalDocumentsToServer(makeRegistry(std::nullopt)));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().message, QStringLiteral("Not Allowed to Access Database Without User"));
}

TEST_F(DocumentPushTest, directPushWaitsForTheRunningOneSoRequestsNeverOvertake)
{
    unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("first"));
    WorkspaceRoutes::setUpdateDelayMs(m_backend, 300);
    auto timerPush = syncLocalDocumentsToServer(m_registry);
    ASSERT_TRUE(spinUntil([&] { return int(requestsTo(kUpdatePath).size()) == 1; }));
    ASSERT_TRUE(await(dao().saveWithNextVersion(QStringLiteral("42"), QStringLiteral("title 42"),
                                                documentText(QStringLiteral("second")), QStringLiteral("6"))).ok());
    // Started while the request for version 6 is still unanswered. Sending 7 at once could let the
    // older content reach the server last.
    auto directPush = syncLocalDocumentsToServer(m_registry);
    // Awaiting the later push first shows that it finishes without anyone having awaited the
    // earlier one.
    ASSERT_TRUE(await(std::move(directPush)).ok());
    ASSERT_TRUE(await(std::move(timerPush)).ok());
    const auto posts = requestsTo(kUpdatePath);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(bodyOf(posts[0])["version"], "6");
    EXPECT_EQ(bodyOf(posts[1])["version"], "7");
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 0);
}

class ArticleSyncTaskTest : public DocumentPushTest {};

TEST_F(ArticleSyncTaskTest, ticksPushSkipWhileBusyAndStopAfterDispose)
{
    unsentRow(QStringLiteral("42"), QStringLiteral("6"), QStringLiteral("typed"));
    WorkspaceRoutes::setUpdateDelayMs(m_backend, 400);
    ArticleSyncTask task(m_registry, 50);
    auto ticks = std::make_shared<int>(0);
    task.setTickObserver([ticks] { ++*ticks; });
    StartupContext context {ServiceRegistry::instance()};
    await(task.run(context));
    // A second run of an active task must not lead to a second request.
    await(task.run(context));
    EXPECT_TRUE(task.isActive());
    // The observer is told of a tick after its push has ended, which is why the row can be
    // expected to read 0 right after this wait.
    ASSERT_TRUE(spinUntil([&] { return *ticks >= 1; }));
    // Ticks during the 400 ms request were skipped: one request, not eight.
    EXPECT_EQ(int(requestsTo(kUpdatePath).size()), 1);
    EXPECT_EQ(localRow(QStringLiteral("42"))->syncRemote, 0);

    await(task.dispose());
    EXPECT_FALSE(task.isActive());
    WorkspaceRoutes::setUpdateDelayMs(m_backend, 0);
    // Without a fresh unsent row, an unchanged request count would prove nothing, as a surviving
    // tick would have nothing to send.
    putRow({QStringLiteral("42"), QStringLiteral("7"), QStringLiteral("{}"), QStringLiteral("t"), 1});
    const int before = *ticks;
    // The condition never holds, so this just keeps the event loop turning for 300 ms, room for
    // six ticks at 50 ms.
    spinUntil([] { return false; }, 300);
    EXPECT_EQ(*ticks, before);
    EXPECT_EQ(int(requestsTo(kUpdatePath).size()), 1);
}

TEST_F(ArticleSyncTaskTest, failingTicksLogErrorDuringSyncOnceWhileTheFailureLasts)
{
    ArticleSyncTask task(makeRegistry(std::nullopt), 30);
    auto ticks = std::make_shared<int>(0);
    task.setTickObserver([ticks] { ++*ticks; });
    StartupContext context {ServiceRegistry::instance()};
    await(task.run(context));
    // Three ticks fail with the same error, yet one log line is expected.
    ASSERT_TRUE(spinUntil([&] { return *ticks >= 3; }));
    EXPECT_EQ(logLines().filter(QStringLiteral("Error during sync: Not Allowed to Access Database Without User")).size(), 1);
}

} // namespace
} // namespace ltt::workspace::test

namespace ltt::workspace::test {
namespace {

TEST(WorkspaceInstallTest, registersTheDatabaseRegistryAndThePushStepInItsSlot)
{
    installWorkspace();
    ServiceRegistry registry;
    registry.runRegistrations();
    EXPECT_TRUE(registry.isRegistered<UserDatabaseRegistry>());
    // Two lookups must give the same object, since separate registries would not share their
    // state.
    EXPECT_EQ(registry.get<UserDatabaseRegistry>().get(), registry.get<UserDatabaseRegistry>().get());

    StartupContext context {registry};
    const auto steps = StartupSteps::make(StartupSlot::documentPush, context);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps.front()->name(), QStringLiteral("ArticleSyncTask"));
    // The step factories outlive this test's registry, so they are removed here to keep them from
    // later tests.
    StartupSteps::clearFactories();
}

} // namespace
} // namespace ltt::workspace::test
