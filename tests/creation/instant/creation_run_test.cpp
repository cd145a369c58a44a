/*
 * Runs whole creations against the local back end and checks how each one ends. A test first
 * scripts or routes the answer of the creation stream, then either awaits the whole run through
 * run(), or starts submitCreation in a detached coroutine so that it can act while the stream is
 * still open. After embed() the page also reports through callbacks, which are tallied in Outcome;
 * otherwise the checks read the page's data, its toasts and the agent's history. Tests that need
 * an opened record to reach the page subscribe it to the agent themselves, since the fixture does
 * not.
 */
#include "instant_creation_fixture.h"

#include "creation/instant/creation_actions.h"

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

// Counts callbacks instead of flagging them, so a run that reported twice, or both ways, would
// fail a test. An unset urls means the success callback came without an address list, which is not
// the same as an empty list.
struct Outcome {
    int successes = 0;
    int errors = 0;
    Json result;
    std::optional<QStringList> urls;
    QString errorText;
};

class CreationRunTest : public InstantCreationTest {
protected:
    // The callbacks write to the member, so a test can assign a fresh Outcome between runs without
    // the page holding on to the old one.
    void embed()
    {
        page->setEmbedded({[this](const Json& result, const std::optional<QStringList>& urls) {
                               ++outcome.successes;
                               outcome.result = result;
                               outcome.urls = urls;
                           },
                           [this](const QString& text) {
                               ++outcome.errors;
                               outcome.errorText = text;
                           }});
    }

    // The marker inside output_text names picture p1, and the generation_images entry with the
    // same image_id tells its state. The status matters only when pictures is true, and image_url
    // is null for any status but "success".
    static std::string creationBlock(const std::string& id, bool pictures, const std::string& status)
    {
        Json creation = {{"id", id}, {"original_theme", "t"}, {"output_text", "甲[type:image,id:p1,prompt:猫]乙"},
                         {"enable_image_generation", pictures}};
        if (pictures)
            creation["generation_images"] = Json::array({{{"id", "g1"}, {"image_id", "p1"}, {"prompt", "猫"},
                                                          {"status", status}, {"image_url", status == "success" ? Json("a/p1.png") : Json()}}});
        return "RagCreation: " + creation.dump();
    }

    // Serves the detail of the creations the stream announced, as the back end keeps them.
    void keepCreation(const std::string& id, bool pictures, const std::string& status)
    {
        // Cuts the prefix off the same block the stream sends, so the stored record and the
        // announced one agree field for field. Call it before the run, which may ask for the
        // detail as soon as the record arrives.
        Json creation = Json::parse(creationBlock(id, pictures, status).substr(std::string("RagCreation: ").size()));
        CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, creation);
    }

    Outcome outcome;
};

TEST_F(CreationRunTest, anEmbeddedRunReportsItsTextWithThePicturesItWaitedFor)
{
    embed();
    scriptBlocks({chunkBlock("甲乙"), callRecordBlock(), creationBlock("1001", true, "processing")});
    keepCreation("1001", true, "processing");
    // The handler's call operator is const, so the counter sits behind a shared pointer, where it
    // can still be raised from one poll to the next.
    m_backend.route("POST", kCheckImageStatusPath, [n = std::make_shared<int>(0)](const Call&) {
        // Polls one and two answer "processing" and the third answers "success", so the run cannot
        // finish on fewer than three requests.
        const bool done = ++*n > 2;
        Json entry = {{"image_id", "p1"}, {"status", done ? "success" : "processing"}};
        if (done)
            entry["image_url"] = "a/p1.png";
        return Reply::ok(Json {{"status_list", Json::array({entry})}});
    });
    run(QStringLiteral("t"));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.errors, 0);
    // The marker between 甲 and 乙 became a blank line and a Markdown picture whose address is the
    // fixture's storage domain plus "a/p1.png". The address list checked next keeps the bare path
    // without the domain.
    EXPECT_EQ(outcome.result.dump(), R"({"status":"success","content":"甲\n\n![](https://cdn.test/a/p1.png)乙"})");
    EXPECT_EQ(outcome.urls, QStringList {QStringLiteral("a/p1.png")});
    // A tick does not wait for the previous answer, so a slow answer can have one more poll
    // follow it before the run sees the picture ready.
    EXPECT_GE(requestsOf(kCheckImageStatusPath).size(), 3u);
}

TEST_F(CreationRunTest, anEmbeddedRunWithoutPendingPicturesReportsNoAddressList)
{
    embed();
    // The picture is already "success" in the announced record, so there is nothing to wait for:
    // no status request goes out, and the list stays unset although the text does contain the
    // picture.
    scriptBlocks({chunkBlock("甲乙"), callRecordBlock(), creationBlock("1002", true, "success")});
    keepCreation("1002", true, "success");
    run(QStringLiteral("t"));
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_FALSE(outcome.urls);
    EXPECT_EQ(outcome.result["content"], "甲\n\n![](https://cdn.test/a/p1.png)乙");
    EXPECT_TRUE(requestsOf(kCheckImageStatusPath).empty());
}

TEST_F(CreationRunTest, everyFailingEmbeddedRunEndsInOneErrorCallbackWithItsCause)
{
    // arrange runs after embed() and just before the run, so a row can script the stream, replace
    // its route or change the stored user.
    struct Row {
        const char* name;
        std::function<void()> arrange;
        QString expected;
    };
    // Only "Err:" is cut from an error block, so the space after the colon stays in the expected
    // text. The other failures of the run carry the prefix 处理请求失败, except the missing user, which
    // has a message of its own.
    const std::vector<Row> rows = {
        {"an error block beside a call record",
         [this] { scriptBlocks({chunkBlock("x"), "Err: 积分不足", callRecordBlock()}); },
         QString::fromUtf8(" 积分不足")},
        {"no call record", [this] { scriptBlocks({chunkBlock("x")}); },
         QString::fromUtf8("处理请求失败: 未收到创作记录")},
        {"no known message", [this] { scriptBlocks({"hello"}); },
         QString::fromUtf8("处理请求失败: 未收到有效的创作数据")},
        {"an unreadable block", [this] { scriptBlocks({"data: {", callRecordBlock()}); },
         QString::fromUtf8("处理请求失败: the workflow event is not JSON")},
        {"a refused stream",
         [this] {
             // The loop does not take this handler off again. The last row does not mind, because
             // it expects the missing-user message and not the one of a refused stream.
             m_backend.route("POST", kCreationStreamPath, [](const Call&) { return Reply::text(500, "boom"); });
         },
         QString::fromUtf8("处理请求失败: Failed to load data")},
        {"no stored user", [] { ASSERT_TRUE(clearStoredUser().ok()); },
         QString::fromUtf8("获取用户Token失败，请重新登录")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One page serves all the rows, so the counts must start from zero for "exactly one error"
        // to hold for each row.
        outcome = {};
        embed();
        row.arrange();
        run(QStringLiteral("t"));
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.errorText, row.expected);
        // The page shows the failure (an "Err:" block shows its own text).
        EXPECT_EQ(page->data().errorText, row.expected);
        page->clearCreationError();
        // Undoes the row that clears the stored user, so that a row placed after it would start
        // signed in.
        signInDemoUser();
    }
}

TEST_F(CreationRunTest, aRefusedStreamOnTheRoutePageShowsTheErrorViewWithItsToast)
{
    m_backend.route("POST", kCreationStreamPath, [](const Call&) { return Reply::text(500, "boom"); });
    run(QStringLiteral("t"));
    EXPECT_EQ(page->data().errorText, QString::fromUtf8("处理请求失败: Failed to load data"));
    // The page stays in its creating state, so the error takes the place of the running view and
    // does not send the user back to the start.
    EXPECT_TRUE(page->data().isCreating);
    ASSERT_EQ(toasts->count(), 1);
    EXPECT_EQ(toasts->at(0).at(0).toString(), page->data().errorText);
}

TEST_F(CreationRunTest, destroyingThePageEndsItsRunWithoutACallback)
{
    embed();
    // The stream stays open: its blocks come slowly.
    CreationRoutes::scriptNextAnswer(m_backend, {chunkBlock("x") + "\n\n", callRecordBlock() + "\n\n"}, 1000);
    bool ended = false;
    // The lambda captures nothing on purpose: the closure dies at the end of this statement while
    // the coroutine goes on, so captures would dangle. Parameters live in the coroutine's frame,
    // but the flag is a reference and has to outlive the run.
    [](InstantCreationPageState* p, bool& flag) -> QCoro::Task<> {
        co_await submitCreation(p, QStringLiteral("t"));
        flag = true;
    }(page.get(), ended);
    // The first chunk proves that the run is reading the stream, so the page is destroyed in
    // mid-run and not before the request went out.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !page->data().textChunks.empty(); }));
    page.reset();
    // The awaiting coroutine must still come back after its page is gone; a run left suspended
    // would fail here and not at the callback count.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ended; }));
    EXPECT_EQ(outcome.successes + outcome.errors, 0);
}

TEST_F(CreationRunTest, aRunWhoseViewWasReplacedLeavesThePageAloneAndOnlyFillsTheHistory)
{
    // The second piece brings an error, a chunk and the record together, all of them after the
    // view has changed hands. The first two must be dropped, while the record must still reach the
    // history.
    CreationRoutes::scriptNextAnswer(m_backend,
                                     {chunkBlock("旧") + "\n\n", "Err: 旧错误\n\n" + chunkBlock("旧二") + "\n\n" + creationBlock("1003", false, "") + "\n\n"},
                                     300);
    bool ended = false;
    CreationRequest pro;
    pro.creationMode = QStringLiteral("pro");
    [](InstantCreationPageState* p, CreationRequest r, bool& flag) -> QCoro::Task<> {
        co_await submitCreation(p, QStringLiteral("旧话题"), std::move(r));
        flag = true;
    }(page.get(), pro, ended);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !page->data().textChunks.empty(); }));
    EXPECT_TRUE(page->data().isProRunning);

    // Another creation opened from the history takes the view.
    page->clearCreationError();
    page->resetCreationView(QString::fromUtf8("另一个"));
    // The new view is marked as pro by hand, so an old run that cleared the flag on ending would
    // be caught by the check below.
    page->update([](InstantCreationPageData& d) { d.isProRunning = true; });
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ended; }));

    const InstantCreationPageData& d = page->data();
    EXPECT_EQ(d.topic, QString::fromUtf8("另一个"));
    EXPECT_TRUE(d.textChunks.empty());
    EXPECT_TRUE(d.errorText.isEmpty());
    EXPECT_TRUE(d.isProRunning);
    EXPECT_EQ(toasts->count(), 0);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !agent->state().ragCreations.empty(); }));
    EXPECT_EQ(agent->state().ragCreations.front().id, QStringLiteral("1003"));
    // Proving that no request is sent needs some time to pass. The short wait gives a wrongly
    // opened record the chance to ask for its detail.
    ltt::test::spinFor(50);
    EXPECT_TRUE(requestsOf(AIAgentBloc::kDetailPath).empty());
}

// The run's own record opening on the page used to take the view from the run: an "Err:" or an
// unreadable block after it was dropped without a word.
TEST_F(CreationRunTest, aFailureAfterTheRunsOwnRecordOpenedStillReachesThePage)
{
    // Passes the agent's state on to the page, so that the record the run announces really opens
    // there before the late block comes.
    agent->subscribe(page.get(), [this](const AIAgentState& state) { onAgentStateChanged(*page, state); });
    struct Row {
        const char* name;
        std::string late;
        QString shown;
    };
    const std::vector<Row> rows = {
        {"an error block", "Err: 额度用尽", QString::fromUtf8(" 额度用尽")},
        {"an unreadable block", "data: {", QString::fromUtf8("处理请求失败: the workflow event is not JSON")},
    };
    // The rows use ids 1011 and 1012. With a shared id, the wait for the opened record could be
    // met by the creation of the row before.
    int id = 1010;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string creationId = std::to_string(++id);
        Json kept = Json::parse(creationBlock(creationId, false, "").substr(std::string("RagCreation: ").size()));
        // The stored detail carries the same call record as the stream, taken from its block
        // without the prefix.
        kept["call_record"] = Json::parse(callRecordBlock().substr(std::string("CallRecord: ").size()));
        CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, kept);
        auto release = std::make_shared<std::atomic<bool>>(false);
        // Copies the id, the row and the release pointer into the handler, so it does not depend
        // on locals of this loop pass.
        m_backend.route("POST", kCreationStreamPath, [=](const Call&) {
            Reply reply = Reply::stream({chunkBlock("正文") + "\n\n", callRecordBlock() + "\n\n",
                                         creationBlock(creationId, false, "") + "\n\n", row.late + "\n\n"});
            // The first three blocks go out at once and the fourth, the row's failure, is held
            // back until the flag is set. That fixes the order the test is about: record opened
            // first, failure second.
            reply.holdAt = 3;
            reply.releaseWhen = [release] { return release->load(); };
            return reply;
        });
        // The spy lives as long as the fixture, so toasts of an earlier row would spoil the count
        // of one.
        toasts->clear();
        bool ended = false;
        [](InstantCreationPageState* p, bool& flag) -> QCoro::Task<> {
            co_await submitCreation(p, QStringLiteral("t"));
            flag = true;
        }(page.get(), ended);
        const bool opened = ltt::test::spinUntil([&] {
            // Waits for this row's own id and for the finished state, so the failure is let
            // through only after the view has settled on the opened record.
            return page->data().openCreation && page->data().openCreation->id == QString::fromStdString(creationId) && page->data().isFinished;
        });
        ASSERT_TRUE(opened);
        *release = true;
        ASSERT_TRUE(ltt::test::spinUntil([&] { return ended; }));
        EXPECT_EQ(page->data().errorText, row.shown);
        EXPECT_TRUE(page->data().isCreating);
        ASSERT_EQ(toasts->count(), 1);
        EXPECT_EQ(toasts->at(0).at(0).toString(), row.shown);
        // What "返回创作" does.
        page->clearCreationError();
        // The agent still has this row's creation open; closing it lets the next row begin without
        // one.
        agent->add(ai_agent_event::ClearOpenRagCreation {});
    }
}

// A route page's run that ended without its record left the live view typing for ever.
TEST_F(CreationRunTest, aRoutePagesRunWithoutARecordEndsItsLiveViewAndSaysSo)
{
    scriptBlocks({chunkBlock("只有文字")});
    // The same lone chunk makes an embedded run fail through its error callback and fills
    // errorText. On a route page the cause appears only as a toast, and the text already received
    // stays readable.
    run(QStringLiteral("t"));
    EXPECT_TRUE(page->chunkFeed()->isClosed());
    EXPECT_EQ(page->data().textChunks.size(), 1u);
    EXPECT_TRUE(page->data().errorText.isEmpty()) << "the text stays on screen";
    ASSERT_EQ(toasts->count(), 1);
    EXPECT_EQ(toasts->at(0).at(0).toString(), QString::fromUtf8("处理请求失败: 未收到创作记录"));
}

// A creation opened from the history during a web-search run used to leave the pro flag set, so
// later normal creations showed the pro column.
TEST_F(CreationRunTest, aCreationOpenedDuringAProRunTakesTheProFlagWithTheView)
{
    agent->subscribe(page.get(), [this](const AIAgentState& state) { onAgentStateChanged(*page, state); });
    // 1020 is the creation opened from the history, so its detail must exist. 1021, the run's own
    // record, is not stored, because the run is expected not to open it.
    keepCreation("1020", false, "");
    auto release = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("POST", kCreationStreamPath, [release](const Call&) {
        Reply reply = Reply::stream({chunkBlock("搜索中") + "\n\n", creationBlock("1021", false, "") + "\n\n"});
        // Sends the chunk and holds the record back, which leaves the pro run unfinished while the
        // other creation is opened.
        reply.holdAt = 1;
        reply.releaseWhen = [release] { return release->load(); };
        return reply;
    });
    bool ended = false;
    CreationRequest pro;
    pro.creationMode = QStringLiteral("pro");
    [](InstantCreationPageState* p, CreationRequest r, bool& flag) -> QCoro::Task<> {
        co_await submitCreation(p, QStringLiteral("联网话题"), std::move(r));
        flag = true;
    }(page.get(), pro, ended);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !page->data().textChunks.empty(); }));
    ASSERT_TRUE(page->data().isProRunning);

    agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1020")});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return page->data().openCreation && page->data().openCreation->id == QStringLiteral("1020"); }));
    // Checked while the run is still held: the flag goes when the view changes, not when the run
    // ends.
    EXPECT_FALSE(page->data().isProRunning);
    *release = true;
    ASSERT_TRUE(ltt::test::spinUntil([&] { return ended; }));
    EXPECT_FALSE(page->data().isProRunning);
    EXPECT_EQ(page->data().openCreation->id, QStringLiteral("1020")) << "the run's record only joins the history";

    // A normal run afterwards shows that no trace of the pro run is left in the page.
    scriptBlocks({chunkBlock("普通"), creationBlock("1022", false, "")});
    keepCreation("1022", false, "");
    run(QStringLiteral("普通话题"));
    EXPECT_FALSE(page->data().isProRunning);
}

TEST_F(CreationRunTest, theDemoCreationOfTheLocalBackEndRunsToItsOpenedRecord)
{
    embed();
    // Points the page at the reader of the local back end in place of the fixture's TestReader. No
    // answer is scripted, so the back end plays its own demo creation.
    useReader(baseUrl() + QStringLiteral("/local/reader/"));
    CreationRequest request;
    request.creationMode = QStringLiteral("pro");
    request.enableImageGeneration = true;
    run(QString::fromUtf8("本地话题"), request);
    EXPECT_EQ(outcome.errors, 0) << outcome.errorText.toStdString();
    ASSERT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.urls, QStringList {QString::fromLatin1(CreationRoutes::kDemoPicturePath)});
    EXPECT_TRUE(QString::fromStdString(outcome.result["content"].get<std::string>())
                    .contains(QStringLiteral("![](https://cdn.test/") + QString::fromLatin1(CreationRoutes::kDemoPicturePath)));
    ASSERT_TRUE(page->data().openCreation);
    EXPECT_EQ(page->data().searchContexts.size(), 3u);
    // The crawled texts are posted apart from the run and can arrive after it has ended, hence the
    // wait. One request id is expected, with a text for each of the three search contexts.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return CreationRoutes::crawlResults(m_backend).size() == 1; }));
    EXPECT_EQ(CreationRoutes::crawlResults(m_backend).begin().value().size(), 3u);
    // Compares with the seed state, so the check holds whatever balance the demo user starts with:
    // the run must have cost exactly kCost, once.
    EXPECT_EQ(m_backend.withState([](Json& s) { return s["users"][backend::LocalBackend::kDemoUserId]["power"]; }),
              m_backend.seedState()["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>() - CreationRoutes::kCost);
}

} // namespace
} // namespace ltt::creation::test
