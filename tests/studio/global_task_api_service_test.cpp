/*
 * Checks the task service against the local back end, from the request it sends to the result or
 * error text it gives back. Most tests await one call, then look at the recorded requests, the
 * back end's own copy of a task, or the failure text. Failures are pinned as whole strings,
 * because the service puts the operation's text in front of the server's message and callers see
 * the result. Tests that need a particular answer replace the list route or have an operation
 * refused before they make the call.
 */
#include "studio/tasks/global_task_api_service.h"
#include "core/api_client.h"

#include "global_task_fixture.h"

namespace ltt::studio::test {
namespace {

using ltt::test::awaitTask;
using backend::Reply;

class GlobalTaskServiceTest : public GlobalTaskTest {
protected:
    GlobalTaskApiService service;
};

// A search that is set but empty is left out of the query, while a flag set to false is sent, so
// false and unset are different criteria. The page size of 7 does not reach the query either,
// which asks for 50.
TEST_F(GlobalTaskServiceTest, listQueryCarriesOnlyTheCriteriaThatAreSet)
{
    GlobalTaskFilter filter;
    filter.status = GlobalTaskStatus::inProgress;
    filter.search = QString();
    filter.isPrimaryModel = false;
    filter.pageSize = 7;
    const auto page = awaitTask(service.listTasks(filter));
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_EQ(listRequests().front().query, "page=0&page_size=50&status=in_progress&is_primary_model=false");
    for (const auto& task : page->tasks) {
        EXPECT_EQ(task.status, GlobalTaskStatus::inProgress);
        EXPECT_NE(task.isPrimaryModel, true);
    }
}

// The first reply succeeds without data, so its message becomes the error. The second has no
// message, so the operation's own text is used and appears twice. The third fails by its code and
// gives its message in the same form.
TEST_F(GlobalTaskServiceTest, aSuccessWithoutDataFailsWithTheMessageOrTheOperationsText)
{
    struct Case {
        std::string envelope;
        QString expected;
    };
    const std::vector<Case> cases = {
        {R"({"code": 0, "msg": "nothing here", "data": null})",
         "Exception: 获取全局任务列表失败: Exception: nothing here"},
        {R"({"code": 0, "data": null})", "Exception: 获取全局任务列表失败: Exception: 获取全局任务列表失败"},
        {R"({"code": 3, "msg": "busy"})", "Exception: 获取全局任务列表失败: Exception: busy"},
    };
    for (const Case& c : cases) {
        // The handler holds the case by reference, so the reply has to be awaited within the same
        // pass of the loop. Setting the route again replaces the previous case's answer.
        m_backend.route("GET", kPath, [&](const backend::Call&) { return Reply::text(200, c.envelope, "application/json"); });
        const auto page = awaitTask(service.listTasks({}));
        ASSERT_FALSE(page.ok()) << c.envelope;
        EXPECT_EQ(failureText(page.error()), c.expected) << c.envelope;
    }
}

TEST_F(GlobalTaskServiceTest, aPageWithAnUnreadableTaskFailsTheCall)
{
    // The title is a number where text is expected. One such task fails the whole page and is not
    // skipped, and just the start of the error is compared because the rest describes the parsing
    // failure.
    m_backend.route("GET", kPath, [](const backend::Call&) {
        return Reply::ok({{"tasks", {{{"id", 1}, {"title", 5}}}}});
    });
    const auto page = awaitTask(service.listTasks({}));
    ASSERT_FALSE(page.ok());
    EXPECT_TRUE(failureText(page.error()).startsWith("Exception: 获取全局任务列表失败: Exception: "));
}

TEST_F(GlobalTaskServiceTest, startSendsAnEmptyObjectAndARefusalNestsTheServersMessage)
{
    ASSERT_TRUE(awaitTask(service.startTask("1")).ok());
    const auto starts = m_backend.requests(std::string(kPath) + "/1/start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts.front().body, "{}");

    // Has the back end refuse status changes with the message M. The request is still recorded, so
    // its body can be checked after the refusal.
    refuse("status", "M");
    const Status refused = awaitTask(service.updateTaskStatus("2", GlobalTaskStatus::paused));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(failureText(refused.error()), "Exception: 更新全局任务状态失败: Exception: M");
    EXPECT_EQ(m_backend.requests(std::string(kPath) + "/2/status").front().json(), backend::Json({{"status", "paused"}}));
}

// The id is percent-encoded and the suffix is added as it stands. In the second path the slash
// becomes %2F, the question mark %3F and the equals sign %3D, so the id cannot add a segment or a
// query of its own.
TEST_F(GlobalTaskServiceTest, anIdCanOnlyNameOneSegment)
{
    EXPECT_EQ(GlobalTaskApiService::taskPath("42", "/start"), "/api/v1/ai/global-tasks/tasks/42/start");
    EXPECT_EQ(GlobalTaskApiService::taskPath("1/start?x=1"), "/api/v1/ai/global-tasks/tasks/1%2Fstart%3Fx%3D1");
}

TEST_F(GlobalTaskServiceTest, withoutAStoredUserTheCallsGoOutWithAnEmptyToken)
{
    // Uses a service made after the user was cleared. The call is not stopped on the client: one
    // request goes out with an empty Authorization value, and the call then fails.
    ASSERT_TRUE(clearStoredUser().ok());
    GlobalTaskApiService anonymous;
    const auto page = awaitTask(anonymous.listTasks({}));
    EXPECT_FALSE(page.ok());
    ASSERT_EQ(listRequests().size(), 1u);
    EXPECT_EQ(listRequests().front().header("Authorization"), "");
}

// Follows one task from creation through start to its results. Reading the task is what moves it
// on in this back end, so the number of getTask calls is part of the test.
TEST_F(GlobalTaskServiceTest, aStartedTaskCompletesWithArtifactsAfterFiveReads)
{
    CreateGlobalTaskRequest request;
    request.title = "写一篇春季新品文章";
    request.assignedStudioId = QString::fromLatin1(backend::GlobalTaskRoutes::kDemoStudioId);
    request.scheduledTime = QDateTime::currentDateTime();
    // Gives -1 when the studio cannot be read or has no count. Two failed reads do not pass the
    // later check, since -1 is not -1 plus 1.
    const auto completedOfStudio = [&] {
        const QString path = QStringLiteral("/api/v1/ai/studio-v2/studios/") + request.assignedStudioId;
        const Result<ApiResponse> studio = awaitTask(TokenApiClient(demoToken()).get(path));
        EXPECT_TRUE(studio.ok());
        return studio.ok() ? studio->data.value("completed_tasks_count", -1LL) : -1LL;
    };
    const long long completedBefore = completedOfStudio();
    const auto created = awaitTask(service.createTask(request));
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    EXPECT_EQ(created->status, GlobalTaskStatus::assigned);
    ASSERT_TRUE(awaitTask(service.startTask(created->id)).ok());

    std::vector<double> progress;
    GlobalTask task;
    // Each read adds 20 percent, so the fifth gives 100 and the completed status. Another getTask
    // before or inside this loop would shift the expected values.
    for (int read = 0; read < 5; ++read) {
        const auto polled = awaitTask(service.getTask(created->id));
        ASSERT_TRUE(polled.ok()) << polled.error().message.toStdString();
        task = *polled;
        progress.push_back(task.progressPercentage());
    }
    EXPECT_EQ(progress, (std::vector<double> {20, 40, 60, 80, 100}));
    EXPECT_EQ(task.status, GlobalTaskStatus::completed);
    EXPECT_TRUE(task.assignments.front().completedAt.isValid());
    // The studio's card counts the task it has finished.
    EXPECT_EQ(completedOfStudio(), completedBefore + 1);
    ASSERT_TRUE(task.hasResults());
    // Counts artifacts by type. Looking up a type that never came gives 0, so a missing kind fails
    // the comparison with its name in the output. Together the checks ask for seven kinds once and
    // two article drafts.
    std::map<KnowledgeArtifactType, int> kinds;
    for (const auto& artifact : task.knowledgeCore->artifacts)
        ++kinds[artifact.type];
    for (KnowledgeArtifactType typed :
         {KnowledgeArtifactType::requirementAnalysis, KnowledgeArtifactType::collaborationPlan,
          KnowledgeArtifactType::webSourceList, KnowledgeArtifactType::analysisReport,
          KnowledgeArtifactType::webPageContent, KnowledgeArtifactType::scratchpad,
          KnowledgeArtifactType::novelChapter})
        EXPECT_EQ(kinds[typed], 1) << toWire(typed).toStdString();
    EXPECT_EQ(kinds[KnowledgeArtifactType::articleDraft], 2);
}

// The seeded set is relied on elsewhere by its size and ids, so a change to it shows here first. A
// status absent from the counts makes at() throw, which also fails the test.
TEST_F(GlobalTaskServiceTest, theDemoUsersSeededTasksCoverEveryStatus)
{
    const auto page = awaitTask(service.listTasks({}));
    ASSERT_TRUE(page.ok()) << page.error().message.toStdString();
    EXPECT_EQ(page->totalCount, 8);
    EXPECT_FALSE(page->hasMore);
    for (GlobalTaskStatus status : enumValues<GlobalTaskStatus>())
        EXPECT_EQ(page->statusCounts.at(toWire(status)), 1) << toWire(status).toStdString();

    // Both criteria apply at once: the four tasks returned are those of the demo studio that also
    // carry the primary model flag.
    GlobalTaskFilter onStudio;
    onStudio.assignedStudioId = QString::fromLatin1(backend::GlobalTaskRoutes::kDemoStudioId);
    onStudio.isPrimaryModel = true;
    const auto primary = awaitTask(service.listTasks(onStudio));
    ASSERT_TRUE(primary.ok());
    for (const auto& task : primary->tasks)
        EXPECT_EQ(task.isPrimaryModel, true);
    EXPECT_EQ(primary->tasks.size(), 4u);
}

// Looks into the back end's own store after the first delete, so success is not taken from the
// reply alone. Deleting the same id again is an error and not a silent success.
TEST_F(GlobalTaskServiceTest, deleteRemovesTheTaskAndAnUnknownOneIsRefused)
{
    ASSERT_TRUE(awaitTask(service.deleteTask("3")).ok());
    EXPECT_TRUE(backend::GlobalTaskRoutes::task(m_backend, "3").is_null());
    const Status again = awaitTask(service.deleteTask("3"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(failureText(again.error()), "Exception: 删除全局任务失败: Exception: 任务不存在");
}

} // namespace
} // namespace ltt::studio::test
