// One AI writing run against the local back end: what it sends, how each stream block writes
// the node, how a failed request ends, stop, retry, and taking the result into the document.

#include "ai_run_fixture.h"

#include "core/app_config.h"
#include "core/network.h"
#include "core/user_bloc.h"
#include "editor/ai/ai_operations.h"
#include "editor/ai/ai_task_poller.h"
#include "editor/core/block_types.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>

#include <atomic>

namespace ltt::editor::ai {
namespace {

// Sent as the last chunk and without a blank line after it, so the reader has to take it when the
// stream ends. The 42 is what the tests expect in validGenerateChars.
const std::string kCallRecord =
    "CallRecord: " + AIWritingRoutes::taskRecord("t1", "succeeded", Json::array(), 42, 1.5).dump();

// Blocks that are not JSON events are taken as text. The blank line merely separates them and is
// not part of the result, so "Hello" and "world" give "Helloworld".
TEST_F(AIRunTest, theRequestCarriesTheSelectionAndPlainBlocksJoinWithoutSeparator)
{
    AIWritingRoutes::scriptNextAnswer(m_backend, {"Hello\n\n", "world\n\n"});
    const int undoDepth = m_state->undoDepth();
    runToEnd();
    const auto requests = m_backend.requests(AIWritingRoutes::kWorkflowPath);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].body, R"({"content":"","type":"contentPolish","selected_text":"abc","original_content":"abc"})");
    EXPECT_EQ(data().resultText, QStringLiteral("Helloworld"));
    EXPECT_FALSE(data().hasError);
    EXPECT_FALSE(data().isProcessing);
    // The streamed writes are no undo steps of their own.
    EXPECT_EQ(m_state->undoDepth(), undoDepth);
}

// Each case looks at how the reader treats what arrives: an error line, data it cannot use, a
// record without its end, and a connection that breaks.
TEST_F(AIRunTest, eachKindOfStreamEndsTheRunAsItSays)
{
    struct Case {
        const char* name;
        std::vector<std::string> chunks;
        bool dropped;
        bool hasError;
        QString errorMessage; // a prefix
        QString resultText;
        qint64 validChars;
    };
    // An "Err:" block ends the run with its trimmed text as the message: "a" stays and the "b"
    // after it is not added. Data that is no known event is skipped without an error. A call
    // record cut after 30 characters counts for nothing, so validGenerateChars stays 0 and the
    // dropped connection is the error.
    const std::vector<Case> cases {
        {"server error", {"a\n\n", "Err:  quota \n\n", "b\n\n"}, false, true, QStringLiteral("quota"), QStringLiteral("a"), 0},
        {"undecodable data", {"data: [1]\n\n", "data: {\"event\":\"ping\"}\n\n", "x\n\n"}, false, false, {}, QStringLiteral("x"), 0},
        {"call record without a blank line", {startedEvent("t1"), chunkEvent("写"), chunkEvent("好"), kCallRecord}, false,
         false, {}, QStringLiteral("写好"), 42},
        {"cut off before the call record ends", {chunkEvent("写"), kCallRecord.substr(0, 30)}, true, true,
         QStringLiteral("处理请求失败: "), QStringLiteral("写"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left on the block; a stale isCompleted would satisfy the
        // wait in runToEnd and a stale count could pass for a new one.
        setAttributes(Json {{"isCompleted", false}, {"hasError", false}, {"resultText", ""}, {"validGenerateChars", 0}});
        backend::Reply reply = backend::Reply::stream(c.chunks, 5);
        reply.dropAfterChunks = c.dropped;
        // The handler captures the reply by value, since it is called later and not from this
        // scope.
        m_backend.route("POST", AIWritingRoutes::kWorkflowPath, [reply](const backend::Call&) { return reply; });
        runToEnd();
        EXPECT_EQ(data().hasError, c.hasError);
        if (c.hasError) {
            const QString message = data().errorMessage.value_or(QString());
            EXPECT_TRUE(message.startsWith(c.errorMessage)) << message.toStdString();
        }
        EXPECT_EQ(data().resultText, c.resultText);
        EXPECT_EQ(data().validGenerateChars, c.validChars);
        EXPECT_FALSE(data().isProcessing);
        EXPECT_TRUE(data().isCompleted);
    }
}

// A service goes with the registry on a relaunch: its runs must end with it instead of streaming
// on into nothing until the back end is done.
TEST_F(AIRunTest, aServiceThatGoesMidRunEndsItsStream)
{
    // Shared with the back end's thread, which may ask it once more after this test has returned.
    auto released = std::make_shared<std::atomic<bool>>(false);
    backend::Reply reply = backend::Reply::stream({startedEvent("t1"), chunkEvent("写"), chunkEvent("好")}, 5);
    // Holds the stream after the started event and the first text chunk, so the run is certainly
    // in progress when the service goes.
    reply.holdAt = 2;
    reply.releaseWhen = [released] { return released->load(); };
    m_backend.route("POST", AIWritingRoutes::kWorkflowPath, [reply](const backend::Call&) { return reply; });
    // Counts the replies still running under the application's shared network manager, which
    // outlives the service and so can show a request left behind.
    const auto running = [] {
        int n = 0;
        for (const QNetworkReply* r : networkManager().findChildren<QNetworkReply*>())
            n += r->isRunning() ? 1 : 0;
        return n;
    };
    // Held by a shared_ptr of its own instead of the fixture's m_service, so the test can destroy
    // it in the middle of the run.
    auto service = std::make_shared<AIService>();
    QCoro::Task<> run = service->runAIOperation(m_state.get(), m_node);
    ASSERT_TRUE(test::spinUntil([&] { return data().resultText == QStringLiteral("写"); }));
    // Makes sure there is a request to end; otherwise the count of 0 below would prove nothing.
    ASSERT_EQ(running(), 1);
    service.reset();
    // Well below the back end's own bound on the hold, after which the stream would end anyway.
    EXPECT_TRUE(test::spinUntil([&] { return running() == 0; }, 3000));
    *released = true;
    EXPECT_EQ(data().resultText, QStringLiteral("写")) << "nothing reached the block afterwards";
}

// Covers the whole answer rather than single blocks: refusals sent as JSON, HTTP errors, broken
// JSON, an early end, and a run the back end itself reports as failed. Text received before a
// failure stays on the block.
TEST_F(AIRunTest, eachAnswerOfTheBackEndEndsTheRunAsItSays)
{
    using backend::Reply;
    struct Case {
        const char* name;
        Reply reply;
        bool hasError;
        QString errorMessage;
        QString resultText;
    };
    // The last chunk stops inside an event and the connection is then dropped, so the run has "写"
    // but no proper end.
    Reply cutOff = Reply::stream({startedEvent("t1"), chunkEvent("写"), "data: {\"event\":\"text_ch"}, 5);
    cutOff.dropAfterChunks = true;
    // A refusal's msg is put behind the fixed prefix, and without a msg the prefix stands alone. A
    // workflow that finishes as failed shows its own error instead, trimmed and without the
    // prefix, or a general text when that error is empty.
    const std::vector<Case> cases {
        {"success", Reply::stream({startedEvent("t1"), chunkEvent("写好"), finishedEvent("succeeded", ""), kCallRecord}),
         false, {}, QStringLiteral("写好")},
        {"a refusal with a message", Reply::stream({R"({"code":1,"msg":"积分不足","data":null})"}), true,
         QStringLiteral("处理请求失败: 积分不足"), {}},
        {"a refusal without one", Reply::stream({R"({"code":1})"}), true, QStringLiteral("处理请求失败"), {}},
        {"an expired login", Reply::unauthorized(), true,
         QStringLiteral("处理请求失败: ") + QString::fromLatin1(backend::LocalBackend::kUnauthorizedBody), {}},
        {"a 5xx with an empty body", Reply::text(503, ""), true, QStringLiteral("处理请求失败: Failed to load data"), {}},
        {"malformed JSON in a block", Reply::stream({"data: {\"event\":\n\n", chunkEvent("续")}), false, {},
         QStringLiteral("续")},
        {"a stream that ends early", cutOff, true, QStringLiteral("处理请求失败: "), QStringLiteral("写")},
        {"a run that finished failed", Reply::stream({chunkEvent("写"), finishedEvent("failed", " 模型超时 "), kCallRecord}),
         true, QStringLiteral("模型超时"), QStringLiteral("写")},
        {"a failed run without its error", Reply::stream({finishedEvent("failed", "")}), true, QStringLiteral("生成失败"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // errorMessage is set to null as well, because the cases without an error compare it with
        // an empty string.
        setAttributes(Json {{"isCompleted", false}, {"hasError", false}, {"errorMessage", nullptr}, {"resultText", ""}});
        // Lets the count below be exactly one per case, which also shows that a failed run is not
        // sent a second time.
        m_backend.clearRequests();
        m_backend.route("POST", AIWritingRoutes::kWorkflowPath, [reply = c.reply](const backend::Call&) { return reply; });
        runToEnd();
        const auto sent = m_backend.requests(AIWritingRoutes::kWorkflowPath);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].json()["type"], "contentPolish");
        EXPECT_EQ(sent[0].json()["selected_text"], "abc");
        EXPECT_EQ(data().hasError, c.hasError);
        const QString message = data().errorMessage.value_or(QString());
        // An expected message ending in a space is a prefix: what follows comes from the network
        // layer and is not fixed here. The others must match in full.
        if (c.errorMessage.endsWith(u' '))
            EXPECT_TRUE(message.startsWith(c.errorMessage)) << message.toStdString();
        else
            EXPECT_EQ(message, c.errorMessage);
        EXPECT_EQ(data().resultText, c.resultText);
        EXPECT_FALSE(data().isProcessing);
        EXPECT_TRUE(data().isCompleted);
    }
}

// Goes through three failures on the same block: a server error, an expired token and no user at
// all. The HTML body of the 500 must not reach the message.
TEST_F(AIRunTest, aRefusedRequestFailsTheRunWithTheStreamsError)
{
    m_backend.route("POST", AIWritingRoutes::kWorkflowPath, [](const backend::Call&) {
        return backend::Reply::text(500, "<html>oops</html>");
    });
    runToEnd();
    EXPECT_TRUE(data().hasError);
    EXPECT_EQ(data().errorMessage, QStringLiteral("处理请求失败: Failed to load data"));

    // Expired login: the body text, and the expired-login reaction.
    setAttributes(Json {{"isCompleted", false}, {"hasError", false}});
    // The stored user gets a token the back end does not accept. The route for 500 is still in
    // place, so the 401 body in the message shows that the login is checked before the route
    // answers.
    auto profile = UserProfile::fromJson(m_backend.userProfile(backend::LocalBackend::kDemoUserId));
    profile->token = QStringLiteral("expired");
    ASSERT_TRUE(storeUser(*profile).ok());
    runToEnd();
    EXPECT_EQ(data().errorMessage,
              QStringLiteral("处理请求失败: ") + QString::fromLatin1(backend::LocalBackend::kUnauthorizedBody));

    setAttributes(Json {{"isCompleted", false}, {"hasError", false}});
    // Comes last because it removes the stored user the earlier steps depend on.
    ASSERT_TRUE(clearStoredUser().ok());
    runToEnd();
    EXPECT_EQ(data().errorMessage, QStringLiteral("处理请求失败: no signed-in user"));
}

TEST_F(AIRunTest, aRefusedConnectionFailsTheRunWithTheTransportError)
{
    // Listening and closing again yields a local port on which nothing accepts connections.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    AppConfig::instance().loadText(QStringLiteral("BASE_URL=") + address);

    // The wording of a refused connection depends on Qt and the platform, so it is fetched with a
    // request of the same kind rather than written down here.
    StreamHandle probe = TokenApiClient(demoToken()).postStream(QStringLiteral("/x"), Json::object(), {});
    const StreamStatus expected = test::awaitTask(probe.finished());
    // With an empty message the comparison at the end would check no more than the prefix.
    ASSERT_FALSE(expected.error.message.isEmpty());
    runToEnd();
    EXPECT_TRUE(data().hasError);
    EXPECT_EQ(data().errorMessage, QStringLiteral("处理请求失败: ") + expected.error.message);
}

// Without an operationType the request still needs a type, and the scenario supplies it: writeFree
// for an empty document, customEdit for the other two.
TEST_F(AIRunTest, aNodeWithoutOperationSendsTheRequestTypeOfItsScenario)
{
    struct Case {
        const char* scenario;
        const char* type;
    };
    for (const Case& c : {Case {"emptyDocument", "writeFree"}, Case {"selectedText", "customEdit"},
                          Case {"documentWithoutSelection", "customEdit"}}) {
        // The null takes away the contentPolish that openDocument has set, which would otherwise
        // decide the type.
        setAttributes(Json {{"operationType", nullptr}, {"nodeScenario", c.scenario}, {"isCompleted", false}});
        AIWritingRoutes::scriptNextAnswer(m_backend, {"x\n\n"});
        m_backend.clearRequests();
        runToEnd();
        const auto requests = m_backend.requests(AIWritingRoutes::kWorkflowPath);
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].json()["type"], c.type) << c.scenario;
    }
}

// While the details element is open the model is still reasoning, and a stop shows a toast and
// sends nothing. Once the text contains the closing tag, the same call sends the task id.
TEST_F(AIRunTest, stopWaitsForTheReasoningToCloseAndThenAsksTheBackEnd)
{
    const QString open = QStringLiteral("<details><summary>Thinking...</summary>plan");
    setAttributes(Json {{"taskId", "t9"}, {"isProcessing", true}, {"resultText", toStd(open)}});
    finish(m_service.stopAIGeneration(m_state.get(), m_node, m_window.get()));
    EXPECT_EQ(toasts(), QStringList {QStringLiteral("请等待AI推理完成后再停止")});
    EXPECT_TRUE(m_backend.requests(AIWritingRoutes::kStopPath).empty());

    // taskId keeps its value "t9" from the first step, and that is the id the stop request must
    // carry.
    setAttributes(Json {{"resultText", toStd(open + QStringLiteral("</details>answer"))}});
    finish(m_service.stopAIGeneration(m_state.get(), m_node, m_window.get()));
    const auto stops = m_backend.requests(AIWritingRoutes::kStopPath);
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0].json(), (backend::Json {{"task_id", "t9"}}));
}

// A retry has to clear the old task id and text before the new stream delivers its own id.
// Otherwise a view opened in between would poll the old task and write its text into the block.
TEST_F(AIRunTest, aRetryForgetsTheOldTaskSoNoViewPollsItsOldText)
{
    AIWritingRoutes::scriptNextAnswer(m_backend, {startedEvent("old"), chunkEvent("old text")});
    runToEnd();
    ASSERT_EQ(data().taskId, QStringLiteral("old"));
    // Gives the old task a record a poll could really fetch, so a poll by mistake would bring "old
    // text" back.
    AIWritingRoutes::putTaskRecord(
        m_backend, "old",
        AIWritingRoutes::taskRecord("old", "succeeded", Json::array({{{"event", "text_chunk"}, {"data", {{"text", "old text"}}}}})));

    AIWritingRoutes::scriptNextAnswer(m_backend, {startedEvent("new"), chunkEvent("new text")}, 30);
    // The checks that follow run before the event loop turns again, so the attributes must have
    // been reset by the time this call returns.
    QCoro::Task<> retry = m_service.retryAIRun(m_state.get(), m_node);
    // As a running view made now would see it.
    EXPECT_TRUE(data().isProcessing);
    EXPECT_FALSE(data().taskId);
    EXPECT_TRUE(data().resultText.isEmpty());
    AIAssistantPoller poller;
    poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
    // Polling needs a task id; with none on the block it does not start.
    EXPECT_FALSE(poller.isPolling());

    ASSERT_TRUE(test::spinUntil([&] { return retry.isReady() && data().isCompleted; }));
    EXPECT_EQ(data().resultText, QStringLiteral("new text"));
    EXPECT_EQ(data().taskId, QStringLiteral("new"));
    // No task record was requested during the whole retry, so the new text came from the stream.
    EXPECT_TRUE(m_backend.requests(AIWritingRoutes::kTaskRecordPath).empty());
}

// Two attachments share one service, so its notice of a finished run reaches both, and each has to
// tell by node id whether it is meant.
TEST_F(AIRunTest, aCompletedRunRefreshesThePointsOfItsOwnBlockOnly)
{
    UserBloc points;
    AIServiceAttachment own(m_node, [] { return true; }, &points);
    // An id different from that of the block that runs, which makes this attachment the bystander.
    AIServiceAttachment other(m_node + 1000, [] { return true; }, &points);
    own.attachAIService(block());
    const NodePtr otherNode = Node::create(blocks::kAiAssistant);
    other.attachAIService(*otherNode);
    // The first service registered serves every later block.
    EXPECT_EQ(own.service(), other.service());
    int ownRebuilds = 0;
    int otherRebuilds = 0;
    QObject::connect(&own, &AIServiceAttachment::rebuildRequested, [&] { ++ownRebuilds; });
    QObject::connect(&other, &AIServiceAttachment::rebuildRequested, [&] { ++otherRebuilds; });

    AIWritingRoutes::scriptNextAnswer(m_backend, {"x\n\n", kCallRecord});
    QCoro::Task<> run = own.service()->runAIOperation(m_state.get(), m_node);
    ASSERT_TRUE(test::spinUntil([&] { return run.isReady() && data().isCompleted && !own.service()->hasLiveSubscription(m_node); }));
    // The request for the points goes out after the run is complete, so it needs a wait of its
    // own.
    ASSERT_TRUE(test::spinUntil([&] { return !m_backend.requests(UserBloc::kPowerPath).empty(); }));
    EXPECT_GT(ownRebuilds, 0);
    // Checked after the points request has arrived, so the notice of completion has already gone
    // round.
    EXPECT_EQ(otherRebuilds, 0);
}

// The run holds on to the node's id and not its path. The block is moved before the event loop has
// delivered any text, so both chunks have to find it at its new place.
TEST_F(AIRunTest, aRunFeedsItsBlockWhereverTheBlockMoves)
{
    AIWritingRoutes::scriptNextAnswer(m_backend, {"a\n\n", "b\n\n"}, 30);
    QCoro::Task<> run = m_service.runAIOperation(m_state.get(), m_node);
    Transaction move = m_state->transaction();
    move.moveNode(block(), Path {0});
    ASSERT_TRUE(m_state->apply(std::move(move)).isApplied());
    ASSERT_TRUE(test::spinUntil([&] { return run.isReady() && data().isCompleted && !m_service.hasLiveSubscription(m_node); }));
    EXPECT_EQ(m_state->document().nodeAtPath(Path {0})->id(), m_node);
    EXPECT_EQ(data().resultText, QStringLiteral("ab"));
}

// Uses the back end's built-in answer instead of a scripted one and follows the task through its
// life: run, charge, rebuild from the record, stop.
TEST_F(AIRunTest, theLocalBackEndsDemoRunChargesThePointsAndKeepsItsTaskRecord)
{
    // The balance is read from the back end's own state, so the comparison does not depend on what
    // the client has cached.
    const double before = m_backend.withState([](backend::Json& state) {
        return state["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>();
    });
    runToEnd();
    EXPECT_FALSE(data().hasError);
    EXPECT_TRUE(data().resultText.contains(QStringLiteral("abc")));
    // The call record comes last, without a blank line after it.
    EXPECT_GT(data().validGenerateChars, 0);
    ASSERT_TRUE(data().taskId);
    const double after = m_backend.withState([](backend::Json& state) {
        return state["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>();
    });
    // The charge must equal the deduction shown on the block; the small tolerance allows for
    // floating-point subtraction.
    EXPECT_NEAR(before - after, data().finalDeductionPower, 1e-9);

    // Its record rebuilds the same text, and a stop marks it stopped.
    AIAssistantPoller poller;
    // Puts the block back into the state of an unfinished run while its taskId stays, which gives
    // the poller a task to ask about. As the text is emptied, finding "abc" again proves that it
    // came from the record.
    setAttributes(Json {{"isCompleted", false}, {"isProcessing", true}, {"resultText", ""}});
    poller.startAIAssistantPolling(m_state.get(), m_node, &m_service);
    ASSERT_TRUE(test::spinUntil([&] { return !poller.isPolling(); }));
    EXPECT_TRUE(data().resultText.contains(QStringLiteral("abc")));
    // A stop is accepted even for a task that has already finished, and its record then reads
    // "stopped".
    const Result<ApiResponse> stopped = test::awaitTask(
        TokenApiClient(demoToken()).post(QString::fromLatin1(AIWritingRoutes::kStopPath), taskIdBody(*data().taskId)));
    EXPECT_TRUE(stopped.ok());
    const Result<ApiResponse> record = test::awaitTask(
        TokenApiClient(demoToken()).post(QString::fromLatin1(AIWritingRoutes::kTaskRecordPath), taskIdBody(*data().taskId)));
    ASSERT_TRUE(record.ok());
    EXPECT_EQ(record.value().data["status"], "stopped");
    // A stop for an unknown task id is refused, so the success above means the task was found.
    EXPECT_FALSE(test::awaitTask(TokenApiClient(demoToken()).post(QString::fromLatin1(AIWritingRoutes::kStopPath),
                                                                  taskIdBody(QStringLiteral("nobody"))))
                     .ok());
}

// A lookup tries the node's id, then the operation type, then falls back to the first service
// registered. One service is therefore enough for all blocks unless another is registered
// explicitly.
TEST(AIServiceRegistryTest, lookupsFallBackToTheFirstServiceRegistered)
{
    AIServiceRegistry& registry = AIServiceRegistry::instance();
    registry.reset();
    const NodePtr first = Node::create(blocks::kAiAssistant, Json {{"operationType", "translate"}});
    const NodePtr second = Node::create(blocks::kAiAssistant, Json {{"operationType", "summarize"}});
    // An operationType that is a number must be treated as absent and must not make the lookup
    // fail.
    const NodePtr numbered = Node::create(blocks::kAiAssistant, Json {{"operationType", 3}});
    const auto service = registry.getOrCreateAIService(*first);
    EXPECT_EQ(registry.getOrCreateAIService(*second), service);
    EXPECT_EQ(registry.findNodeService(*numbered), service);
    const QString id = AIServiceRegistry::nodeIdText(first->id());
    // Releasing the entry under the node's id does not remove the fallback, so the same service is
    // still found without an operation type.
    registry.releaseAIService(id);
    EXPECT_EQ(registry.lookupAIService(id, std::nullopt), service);

    const auto own = std::make_shared<AIService>();
    // Id "8" was never registered, so its lookup finds this service through the type "explain".
    // Without a type it gets the first service and not the latest.
    registry.registerAIService(QStringLiteral("7"), QStringLiteral("explain"), own);
    EXPECT_EQ(registry.lookupAIService(QStringLiteral("8"), QStringLiteral("explain")), own);
    EXPECT_EQ(registry.lookupAIService(QStringLiteral("8"), std::nullopt), service);
    // Leaves no services behind in the process-wide registry for the tests that run later.
    registry.reset();
}

} // namespace
} // namespace ltt::editor::ai
