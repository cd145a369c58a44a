/*
 * Drives the cubit that holds one task's artifacts against the local backend and reads its state
 * after each fetch. A load names the task and a refresh repeats the fetch for it, so refresh
 * depends on an earlier load. The tests fix what each outcome leaves in the state: the artifacts,
 * the error message, the loading flag and the time of the last success.
 */
#include "studio/knowledge/task_knowledge_cubit.h"

#include "local-backend/global_task_routes.h"
#include "studio/global_task_fixture.h"

#include <QSignalSpy>

namespace ltt::studio {
namespace {

using backend::GlobalTaskRoutes;

Json artifactAt(const std::string& id, const std::string& createdAt)
{
    return Json {{"id", id}, {"type", "article_draft"}, {"name", "稿件 " + id}, {"data", {{"draft", id}}},
                 {"created_at", createdAt}};
}

class TaskKnowledgeCubitTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kDraftTaskId = "1"; // never run: no knowledge core
    static constexpr const char* kDoneTaskId = "6";

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
    }

    // Runs the fetch to its end, so a test can read the settled state on the next line.
    void load(const char* taskId) { test::finish(m_cubit.load(QString::fromLatin1(taskId))); }
    void refresh() { test::finish(m_cubit.refresh()); }

    QStringList ids() const
    {
        QStringList out;
        for (const auto& a : m_cubit.state().artifacts)
            out << a.id;
        return out;
    }

    // Constructed with the fixture, hence before SetUp signs the user in; requests start only with
    // load.
    TaskKnowledgeCubit m_cubit;
};

TEST_F(TaskKnowledgeCubitTest, holdsArtifactsNewestFirstWhateverTheAnswerOrder)
{
    // The answer is neither ascending nor descending, so passing it through or merely reversing it
    // would not give 12, 11, 10.
    GlobalTaskRoutes::setArtifacts(m_backend, kDoneTaskId,
                                   Json::array({artifactAt("10", "2024-03-05T10:00:00Z"),
                                                artifactAt("12", "2024-03-05T12:00:00Z"),
                                                artifactAt("11", "2024-03-05T11:00:00Z")}));
    load(kDoneTaskId);
    EXPECT_EQ(ids(), (QStringList {"12", "11", "10"}));
    EXPECT_FALSE(m_cubit.state().isLoading);
    EXPECT_TRUE(m_cubit.state().loadedAt.isValid());
    const auto requests = m_backend.requests("/api/v1/ai/knowledge/tasks/6/artifacts");
    ASSERT_EQ(requests.size(), 1u);
}

TEST_F(TaskKnowledgeCubitTest, nullDataIsAnEmptySuccessfulList)
{
    load(kDraftTaskId);
    const auto& s = m_cubit.state();
    EXPECT_TRUE(s.artifacts.empty());
    EXPECT_FALSE(s.errorMessage);
    // A valid time is what tells an empty success from a failed first fetch, which leaves the list
    // empty too.
    EXPECT_TRUE(s.loadedAt.isValid());
    EXPECT_EQ(s.taskId, QStringLiteral("1"));
}

TEST_F(TaskKnowledgeCubitTest, failedFirstFetchEndsNotLoadingWithTheErrorAndNothing)
{
    GlobalTaskRoutes::refuse(m_backend, "artifacts", "知识库不可用");
    load(kDoneTaskId);
    const auto& s = m_cubit.state();
    EXPECT_FALSE(s.isLoading);
    EXPECT_EQ(s.errorMessage, QStringLiteral("Exception: 知识库不可用"));
    EXPECT_TRUE(s.artifacts.empty());
    EXPECT_FALSE(s.loadedAt.isValid());
}

TEST_F(TaskKnowledgeCubitTest, failedLaterFetchKeepsTheArtifactsAndTheErrorUntilTheNextRefresh)
{
    load(kDoneTaskId);
    const auto before = m_cubit.state().artifacts;
    // Guards the comparison below, which two empty lists would also satisfy.
    ASSERT_FALSE(before.empty());
    GlobalTaskRoutes::refuse(m_backend, "artifacts", "忙");
    refresh();
    EXPECT_EQ(m_cubit.state().artifacts, before);
    EXPECT_EQ(m_cubit.state().errorMessage, QStringLiteral("Exception: 忙"));
    // An empty message lifts the refusal, so this refresh succeeds and clears the error.
    GlobalTaskRoutes::refuse(m_backend, "artifacts", "");
    refresh();
    EXPECT_FALSE(m_cubit.state().errorMessage);
}

TEST_F(TaskKnowledgeCubitTest, refusalWithoutMessageReadsAsFetchFailed)
{
    // The route is replaced because refuse() with an empty message would let the request through
    // instead of failing it without a text.
    m_backend.route("GET", "/api/v1/ai/knowledge/tasks/:taskId/artifacts",
                    [](const backend::Call&) { return backend::Reply::fail(1, ""); });
    load(kDoneTaskId);
    EXPECT_EQ(m_cubit.state().errorMessage, QStringLiteral("Exception: 获取内容失败"));
}

TEST_F(TaskKnowledgeCubitTest, dataThatIsNoListOfObjectsFails)
{
    // The reply itself reports success; the load fails because the list elements are numbers, not
    // objects.
    m_backend.route("GET", "/api/v1/ai/knowledge/tasks/:taskId/artifacts",
                    [](const backend::Call&) { return backend::Reply::ok(Json::array({1, 2})); });
    load(kDoneTaskId);
    EXPECT_TRUE(m_cubit.state().errorMessage);
    EXPECT_TRUE(m_cubit.state().artifacts.empty());
}

TEST_F(TaskKnowledgeCubitTest, refreshBeforeLoadEmitsNothing)
{
    // With no task id known, refresh neither changes the state nor sends a request.
    QSignalSpy spy(&m_cubit, &StateHolderBase::stateChanged);
    refresh();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(m_backend.requests().empty());
}

TEST_F(TaskKnowledgeCubitTest, closedHolderIgnoresALateAnswer)
{
    // The cubit's own load is called here, since the fixture's helper would finish the run before
    // close() could come in between. The answer then reaches a closed holder and must not be
    // stored.
    auto run = m_cubit.load(QString::fromLatin1(kDoneTaskId));
    m_cubit.close();
    test::finish(std::move(run));
    EXPECT_TRUE(m_cubit.state().artifacts.empty());
}

} // namespace
} // namespace ltt::studio
