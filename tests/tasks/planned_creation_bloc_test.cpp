/*
 * Drives the store that loads, creates and updates planned tasks against a local back end, and
 * checks both the JSON bodies it builds and the order its requests go out in. Events enter through
 * add, which the tests use without an answer, or through request, whose Status can be awaited. A
 * test then spins until the store is settled or its answers have arrived, and only after that
 * reads the state or the recorded requests. Tasks seeded in the back end before an event are what
 * a month load later finds.
 */
#include "task_fixture.h"
#include "tasks/planned_creation_bloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace ltt::tasks::test {
namespace {

// Keys come out in the object's own iteration order. The order checks below rely on Json keeping
// keys as they were inserted, not sorted.
std::vector<std::string> keysOf(const Json& body)
{
    std::vector<std::string> keys;
    for (const auto& item : body.items())
        keys.push_back(item.key());
    return keys;
}

// The memory prompt is set so that a test can tell a body that leaves it out from one that carries
// it. The id keeps its default, so a test that updates a task has to set one.
PlannedTask draft(const QString& title, const QDateTime& when)
{
    PlannedTask task;
    task.title = title;
    task.scheduledTime = when;
    task.memoryPrompt = QStringLiteral("remember");
    return task;
}

class PlannedCreationBlocTest : public TaskTest {
protected:
    // A fatal assertion returns from this function alone: on a timeout the failure is recorded,
    // but the calling test goes on to its next line.
    void settle() { ASSERT_TRUE(spinUntil([&] { return m_store.isSettled(); })); }
    std::vector<std::string> requestOrder() const
    {
        std::vector<std::string> out;
        for (const auto& request : m_backend.requests()) {
            // rfind with position 0 can match only at the start, so this is a prefix test;
            // requests to other paths are dropped and the rest keep their recorded order.
            if (request.path.rfind("/api/v1/ai/tasks", 0) == 0)
                out.push_back(request.method + " " + request.path);
        }
        return out;
    }

    PlannedCreationBloc m_store;
};

TEST_F(PlannedCreationBlocTest, createAndUpdateBodiesCarryTheirKeysInOrder)
{
    const PlannedTask task = draft(QStringLiteral("plan"), at(10));
    const Json create = PlannedCreationBloc::createBody(task);
    EXPECT_EQ(keysOf(create), (std::vector<std::string> {"title", "scheduledTime", "virtualHumanId", "shouldPublish",
                                                         "targetPlatformIds", "targetAccountIds", "creationConfigs",
                                                         "creationCategories", "webSearchEnabled", "imageGenerationEnabled"}));
    EXPECT_EQ(create["scheduledTime"], "2024-05-01T10:00:00.000+08:00");
    // A create without a persona still sends the key, as null. An update leaves the key out
    // instead, as the next test shows.
    EXPECT_TRUE(create["virtualHumanId"].is_null());

    PlannedTask stored = task;
    stored.id = QStringLiteral("9");
    stored.trackId = QStringLiteral("t");
    const Json update = PlannedCreationBloc::updateBody(stored);
    const auto keys = keysOf(update);
    EXPECT_EQ(keys.front(), "id");
    EXPECT_EQ(keys.back(), "memoryPrompt");
    // The create body above has no trackId because the draft had none; the key appears once the
    // task carries a value.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "trackId"), keys.end());
}

TEST_F(PlannedCreationBlocTest, anUpdateWithoutAPersonaLeavesTheStoredOne)
{
    const Json added = addTask("kept", at(9));
    // Gives the stored record a persona directly in the back end, so the update has something it
    // could wrongly wipe.
    m_backend.withState([&](backend::Json& state) {
        for (auto& task : state["plannedTasks"][backend::LocalBackend::kDemoUserId])
            task["virtualHumanId"] = "vh-7";
    });
    PlannedTask changed = draft(QStringLiteral("renamed"), at(11));
    changed.id = toQString(added["id"].get<std::string>());
    // The body says nothing about the persona, where a null would be a value of its own; that is
    // why vh-7 is still there at the end.
    EXPECT_FALSE(PlannedCreationBloc::updateBody(changed).contains("virtualHumanId"));
    m_store.add(planned_creation_event::UpdateTask {changed});
    settle();
    EXPECT_FALSE(m_store.state().hasError);
    const auto stored = backend::TaskRoutes::task(m_backend, added["id"].get<std::string>());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("title", std::string()), "renamed");
    EXPECT_EQ(stored->value("virtualHumanId", Json()), "vh-7");
}

TEST_F(PlannedCreationBlocTest, aCreateSentWhileAMonthLoadsIsSentAfterItAndKept)
{
    addTask("existing", at(9));
    // The two events are added with no wait between them, so the create arrives while the load is
    // still pending. Were they to overlap, a month's reply fetched before the create could replace
    // the list and lose the new task.
    m_store.add(planned_creation_event::LoadTasksByMonth {QStringLiteral("2024-05"), true, std::nullopt});
    m_store.add(planned_creation_event::CreateTask {draft(QStringLiteral("new"), at(15))});
    settle();
    EXPECT_EQ(requestOrder(), (std::vector<std::string> {"GET /api/v1/ai/tasks", "POST /api/v1/ai/tasks/create"}));
    const auto& state = m_store.state();
    ASSERT_EQ(state.tasks.size(), 2u);
    EXPECT_EQ(state.tasks.back().title, QStringLiteral("new"));
    // A create has to reach both views: the current list and the month's own entry each hold the
    // 09:00 and the 15:00 task.
    EXPECT_EQ(state.tasksByMonth.at(QStringLiteral("2024-05")).size(), 2u);
    EXPECT_FALSE(state.hasError);
    EXPECT_FALSE(m_backend.requests("/api/v1/ai/tasks/create").front().json().contains("memoryPrompt"));
}

TEST_F(PlannedCreationBlocTest, aSavedTaskReadsBackAtItsInstantOnAMachineOffUtcPlusEight)
{
    // The zone has to change before the next line, since a QDateTime built without a zone means
    // local time. Ten in Tokyo (UTC+9) is 01:00 UTC, which is 09:00 at +08:00 in the body sent.
    ScopedZone tokyo("Asia/Tokyo");
    const QDateTime tenInTokyo(QDate(2024, 5, 1), QTime(10, 0));
    m_store.add(planned_creation_event::CreateTask {draft(QStringLiteral("tokyo"), tenInTokyo)});
    settle();
    EXPECT_EQ(m_backend.requests("/api/v1/ai/tasks/create").front().json()["scheduledTime"], "2024-05-01T09:00:00.000+08:00");
    m_store.add(planned_creation_event::LoadTasksByMonth {QStringLiteral("2024-05"), true, std::nullopt});
    settle();
    ASSERT_EQ(m_store.state().tasks.size(), 1u);
    // Epoch milliseconds compare the instant itself, so the check does not depend on which wall
    // clock the time was written in.
    EXPECT_EQ(m_store.state().tasks.front().scheduledTime.toMSecsSinceEpoch(), tenInTokyo.toMSecsSinceEpoch());
}

TEST_F(PlannedCreationBlocTest, aRefusedUpdateLeavesTheListsAndNamesTheServersMessage)
{
    addTask("kept", at(9));
    m_store.add(planned_creation_event::LoadTasksByMonth {QStringLiteral("2024-05"), std::nullopt, std::nullopt});
    PlannedTask missing = draft(QStringLiteral("gone"), at(12));
    // No task with this id was seeded, so the back end refuses the update.
    missing.id = QStringLiteral("77");
    m_store.add(planned_creation_event::UpdateTask {missing});
    settle();
    const auto& state = m_store.state();
    EXPECT_TRUE(state.hasError);
    // The message is the store's own prefix followed by the server's text, and the next line looks
    // for that second part.
    EXPECT_TRUE(state.errorMessage->startsWith(QStringLiteral("更新任务失败: ")));
    EXPECT_TRUE(state.errorMessage->contains(QString::fromUtf8(backend::TaskRoutes::kNoSuchTask)));
    ASSERT_EQ(state.tasks.size(), 1u);
    EXPECT_EQ(state.tasks.front().title, QStringLiteral("kept"));
}

// Each request is answered once it has had its turn, in the queue's order, with the refusal's
// text; one still waiting when the store closes is answered a refusal instead of waiting for ever.
TEST_F(PlannedCreationBlocTest, queuedRequestsAreAnsweredInTurnAndAClosedStoreAnswersTheRestRefused)
{
    addTask("kept", at(9));
    m_store.add(planned_creation_event::LoadTasksByMonth {QStringLiteral("2024-05"), std::nullopt, std::nullopt});
    std::vector<std::string> answers;
    // The event and name are taken by value so that they live in the coroutine's frame across the
    // wait. The captures belong to the closure, so it and the answers list must outlive any call
    // still pending.
    const auto ask = [&](PlannedCreationEvent event, std::string name) -> QCoro::Task<> {
        QCoro::Task<Status> asked = m_store.request(std::move(event));
        const Status answer = co_await std::move(asked);
        answers.push_back(name + (answer.ok() ? ": ok" : ": " + answer.error().message.toStdString()));
    };
    PlannedTask missing = draft(QStringLiteral("gone"), at(12));
    missing.id = QStringLiteral("77");
    (void)ask(planned_creation_event::CreateTask {draft(QStringLiteral("new"), at(15))}, "create");
    (void)ask(planned_creation_event::UpdateTask {missing}, "update");
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 2; }));
    ASSERT_EQ(answers.front(), "create: ok");
    EXPECT_EQ(answers.back().rfind("update: 更新任务失败: ", 0), 0u) << answers.back();
    EXPECT_NE(answers.back().find(backend::TaskRoutes::kNoSuchTask), std::string::npos);

    // The handler keeps its own share of the flag, so the flag lives as long as the route may read
    // it; it is atomic because the handler can wait on one thread while the test sets it on
    // another.
    auto released = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("POST", "/api/v1/ai/tasks/create", [released](const backend::Call&) {
        // The time limit lets the handler return even if an assertion ends the test before the
        // flag is set.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!*released && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return backend::Reply::fail(1, "late");
    });
    (void)ask(planned_creation_event::CreateTask {draft(QStringLiteral("in flight"), at(16))}, "in flight");
    (void)ask(planned_creation_event::CreateTask {draft(QStringLiteral("waiting"), at(17))}, "waiting");
    // Two creates recorded means the earlier "new" one and "in flight"; "waiting" is still queued
    // behind it.
    ASSERT_TRUE(spinUntil([&] { return m_backend.requests("/api/v1/ai/tasks/create").size() == 2; }));
    // Closing comes before the release, so the in-flight request has no reply yet. In the other
    // order it could be answered with "late" instead of the closed store's refusal.
    m_store.close();
    *released = true;
    ASSERT_TRUE(spinUntil([&] { return answers.size() == 4; }));
    EXPECT_EQ(answers[2], "in flight: 任务存储已关闭");
    EXPECT_EQ(answers[3], "waiting: 任务存储已关闭");
}

} // namespace
} // namespace ltt::tasks::test
