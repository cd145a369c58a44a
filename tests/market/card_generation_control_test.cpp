// A card panel's generations against the local back end: the request, the points check, the
// end of a stream however it ends, stop, a panel that goes away, and the scrolling.

#include "core/user_bloc.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "local-backend/ai_writing_routes.h"
#include "market/card_generation_control.h"
#include "market_fixture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>

namespace ltt::market {
namespace {

using namespace ai_market_event;
using test::dataBlock;

// Tests build a control with controlFor(), run it through submit() or hold the coroutine
// themselves when they must act in the middle of a run, and then compare the bloc's state with
// what the back end recorded.
class GenerationControlTest : public test::MarketTest {
protected:
    void SetUp() override
    {
        // The base class comes first: the window that becomes the panel's parent is read right
        // after it.
        test::MarketTest::SetUp();
        makeBloc();
        m_panel = new QWidget(m_window.get());
        m_panel->show();
        m_userBloc = std::make_unique<UserBloc>();
    }
    void TearDown() override
    {
        // The control was given plain pointers to both blocs, so it goes before the user bloc and
        // before the base class tears down the rest.
        m_control.reset();
        m_userBloc.reset();
        test::MarketTest::TearDown();
    }

    AICard demoCard(const char* id) const
    {
        for (const AICategory& category : state().originCategories)
            for (const AICard& card : category.aiCards)
                if (card.id == QLatin1String(id))
                    return card;
        // ADD_FAILURE marks the test as failed but doesn't leave it, so an empty card is returned
        // and the test runs on with it.
        ADD_FAILURE() << "no demo card " << id;
        return {};
    }

    // Replaces the control of an earlier call, so a reference returned before is dead afterwards.
    // The new control is built before the old one is destroyed, and for that moment both exist on
    // the same bloc.
    CardGenerationControl& controlFor(const char* cardId, QScrollBar* scrollBar = nullptr)
    {
        m_control = std::make_unique<CardGenerationControl>(demoCard(cardId), m_bloc.get(), m_panel, scrollBar,
                                                            m_userBloc.get());
        return *m_control;
    }

    // Submits and waits until the submit has ended.
    void submit(const Json& inputs)
    {
        QCoro::Task<> run = m_control->submitCardForm(inputs);
        // A failed ASSERT returns from this helper alone; the calling test continues with its next
        // line.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return run.isReady(); }));
    }

    std::vector<backend::RecordedRequest> generations() const
    {
        return m_backend.requests(MarketRoutes::kGenerationPath);
    }
    bool running(const char* cardId) const { return entryOf(state().isConversationLoading, QString::fromLatin1(cardId)); }

    // The window owns the panel as its Qt parent, yet one test deletes it early and another points
    // this at a local window. The QPointer becomes null in both cases instead of dangling.
    QPointer<QWidget> m_panel;
    std::unique_ptr<UserBloc> m_userBloc;
    std::unique_ptr<CardGenerationControl> m_control;
};

TEST(RequestText, nonEmptyValuesAreJoinedInOrder)
{
    // Empty values leave no separator behind, and the number 3 reads like the string "3". Spaces
    // are treated differently by count: a lone " x " keeps them, while " x" and "y " joined lose
    // the outer ones and give "x，y".
    const std::vector<std::pair<Json, QString>> cases {
        {Json {{"a", "x"}, {"b", ""}, {"c", "3"}}, QStringLiteral("x，3")},
        {Json {{"a", "x"}, {"b", ""}, {"c", 3}}, QStringLiteral("x，3")},
        {Json {{"a", " x "}, {"b", ""}}, QStringLiteral(" x ")},
        {Json {{"a", " x"}, {"b", "y "}}, QStringLiteral("x，y")},
        {Json {{"a", ""}}, QString()},
        {Json::object(), QString()},
    };
    for (const auto& [inputs, text] : cases)
        EXPECT_EQ(CardGenerationControl::requestTextOf(inputs), text) << inputs.dump();
}

TEST_F(GenerationControlTest, theRequestCarriesTheInputsAndAFinalCallRecordWithoutBlankLineIsListed)
{
    const Json record = MarketRoutes::callRecord("77", MarketRoutes::kCompletionCardId, "x，3");
    // The call record is the last chunk and has no blank line after it, so the end of the stream
    // has to complete that block. Without this the record would be lost and the conversation would
    // stay empty.
    MarketRoutes::scriptNextAnswer(m_backend,
                                   {dataBlock({{"event", "message"}, {"task_id", "t1"}, {"answer", "写"}}),
                                    dataBlock({{"event", "message_end"}, {"task_id", "t1"}}), "CallRecord: " + record.dump()});
    CardGenerationControl& control = controlFor(MarketRoutes::kCompletionCardId);
    QSignalSpy handlers(&control, &CardGenerationControl::handlerChanged);
    // Kept for comparing addresses later, not for use: the submit puts another handler in its
    // place.
    GenerationStreamHandler* first = control.streamHandler();
    QString promptWhileRunning;
    // The pending text is empty again once the submit has ended, so it must be caught during the
    // run. The first non-empty text seen at a redraw is kept.
    QObject::connect(&control, &CardGenerationControl::redrawRequested, [&] {
        if (promptWhileRunning.isEmpty())
            promptWhileRunning = control.pendingRequestText();
    });
    submit(Json {{"a", "x"}, {"b", ""}, {"c", "3"}});

    ASSERT_EQ(generations().size(), 1u);
    // The body is compared as text, which also fixes the order of the keys. The empty b is still
    // sent among the inputs, though raw_text skips it.
    EXPECT_EQ(generations()[0].body,
              std::string(R"({"card_id":"market-card-completion","inputs":{"a":"x","b":"","c":"3"},)") +
                  R"("response_mode":"streaming","user":")" + backend::LocalBackend::kDemoUserId + R"(","raw_text":"x，3"})");
    EXPECT_EQ(promptWhileRunning, QStringLiteral("x，3"));
    EXPECT_TRUE(control.pendingRequestText().isEmpty());
    EXPECT_EQ(handlers.count(), 1);
    EXPECT_NE(control.streamHandler(), first);
    // Of the three blocks the message alone becomes an output event; the end marker and the call
    // record don't reach the list.
    ASSERT_EQ(control.streamHandler()->events().size(), 1u);
    ASSERT_TRUE(state().currentConversation.contains(QStringLiteral("market-card-completion")));
    EXPECT_EQ(state().currentConversation.at(QStringLiteral("market-card-completion"))[0].id, QStringLiteral("77"));
    EXPECT_FALSE(running(MarketRoutes::kCompletionCardId));
    // The finished generation had a task id: a pending task of the card ends with it.
    EXPECT_EQ(m_bloc->seenOf<RemovePendingTask>().size(), 1u);
}

TEST_F(GenerationControlTest, aUsedUpBalanceShowsTheDialogAndSendsNothingWhileAFailedCheckLetsItRun)
{
    m_backend.setPower(backend::LocalBackend::kDemoUserId, 0);
    controlFor(MarketRoutes::kCompletionCardId);
    // The submit ends while the dialog is still open; it doesn't wait for the user's answer.
    submit(Json {{"topic", "x"}});
    EXPECT_TRUE(generations().empty());
    ASSERT_EQ(ModalPanel::openPanels().size(), 1u);
    QStringList texts;
    for (const AppText* text : ModalPanel::openPanels()[0]->findChildren<AppText*>())
        texts << text->text();
    // The button's label is an AppText too, which is why it comes as the third text.
    EXPECT_EQ(texts, (QStringList {QStringLiteral("积分不足~"), QStringLiteral("抱歉~你需要补充积分了~"), QStringLiteral("确定")}));
    auto* ok = ModalPanel::openPanels()[0]->findChild<AppButton*>(QStringLiteral("noPointsOk"));
    ASSERT_NE(ok, nullptr);
    ok->click();
    ASSERT_TRUE(ltt::test::spinUntil([] { return ModalPanel::openPanels().empty(); }));

    // The balance request now fails instead of reporting zero. An unknown balance doesn't hold the
    // generation back.
    m_backend.route("GET", CardGenerationControl::kPowerPath, [](const backend::Call&) { return backend::Reply::fail(1, "busy"); });
    MarketRoutes::scriptNextAnswer(m_backend, {"Err: 稍后再试\n\n"});
    submit(Json {{"topic", "x"}});
    // Counts both submits of this test: the one with no points left adds nothing, so the single
    // request is the second's.
    EXPECT_EQ(generations().size(), 1u);
}

TEST_F(GenerationControlTest, aStreamThatFailsAtOnceStillEndsTheCardAndSaysSo)
{
    m_backend.route("POST", MarketRoutes::kGenerationPath, [](const backend::Call&) {
        return backend::Reply::text(500, "<html>oops</html>");
    });
    controlFor(MarketRoutes::kWorkflowCardId);
    // The failing answer never delivers a task id, so one is set beforehand. The end of the
    // generation then has a task whose pending entry it must remove.
    m_bloc->send(SetTaskId {QStringLiteral("market-card-workflow"), QStringLiteral("t0")});
    // Taken as a baseline because balance reads may have happened before; the two reads of this
    // submit are counted on top of it.
    const std::size_t balanceReads = m_backend.requests(CardGenerationControl::kPowerPath).size();
    submit(Json {{"done", "写代码"}});
    EXPECT_FALSE(running(MarketRoutes::kWorkflowCardId));
    EXPECT_EQ(m_bloc->seenOf<RemovePendingTask>().size(), 1u);
    // The HTML body of the error isn't shown to the user; a general text takes its place.
    EXPECT_EQ(toasts(), QStringList {QStringLiteral("处理请求失败: Failed to load data")});
    // The check before and the refresh after.
    ASSERT_TRUE(ltt::test::spinUntil(
        [&] { return m_backend.requests(CardGenerationControl::kPowerPath).size() == balanceReads + 2; }));

    // An "Err:" block already told the user; the end adds no second toast.
    m_backend.route("POST", MarketRoutes::kGenerationPath, [](const backend::Call&) {
        backend::Reply reply = backend::Reply::stream({"Err: 内容违规\n\n", "data: {\"event\":\"ping\"}\n\n"});
        // Breaks the connection after the chunks, so this run ends in an error as well as in an
        // "Err:" block.
        reply.dropAfterChunks = true;
        return reply;
    });
    submit(Json {{"done", "写代码"}});
    EXPECT_EQ(toasts().count(QStringLiteral("内容违规")), 1);
    // The one match is the toast of the first submit above; the broken second stream has added
    // none.
    EXPECT_EQ(toasts().filter(QStringLiteral("处理请求失败")).size(), 1);
}

TEST_F(GenerationControlTest, eachAnswerOfTheBackEndEndsTheGenerationAsItSays)
{
    using backend::Reply;
    struct Case {
        const char* name;
        Reply reply;
        QString toast; // the newest toast, or none
        bool listed;   // its call record joined the conversation
    };
    const Json record = MarketRoutes::callRecord("91", MarketRoutes::kWorkflowCardId, "写代码");
    const auto started = dataBlock({{"event", "workflow_started"}, {"task_id", "t1"}, {"data", {{"created_at", 1}}}});
    // Builds the closing block of a workflow. The error text matters for a failed status, where it
    // becomes the toast without any prefix.
    const auto finished = [](const std::string& status, const std::string& error) {
        return dataBlock({{"event", "workflow_finished"},
                          {"task_id", "t1"},
                          {"data", {{"status", status}, {"error", error}, {"created_at", 1}, {"finished_at", 1}}}});
    };
    // The second chunk stops in the middle of its JSON, and the connection breaks before the block
    // is complete.
    Reply cutOff = Reply::stream({started, "data: {\"event\":\"text_ch"}, 5);
    cutOff.dropAfterChunks = true;
    // A failed run still lists its call record, so the toast and the record are independent. A
    // refusal without a message gives the bare prefix with no colon. The expired login and the
    // malformed block end the generation without a toast of their own; the latter stream closes
    // normally, unlike the one cut off.
    const std::vector<Case> cases {
        {"success", Reply::stream({started, finished("succeeded", ""), "CallRecord: " + record.dump()}), {}, true},
        {"a refusal with a message", Reply::stream({R"({"code":1,"msg":"积分不足","data":null})"}),
         QStringLiteral("处理请求失败: 积分不足"), false},
        {"a refusal without one", Reply::stream({R"({"code":1})"}), QStringLiteral("处理请求失败"), false},
        {"an expired login", Reply::unauthorized(), {}, false},
        {"a 5xx with an empty body", Reply::text(503, ""), QStringLiteral("处理请求失败: Failed to load data"), false},
        {"malformed JSON in a block", Reply::stream({started, "data: {\"event\":\n\n"}), {}, false},
        {"a stream that ends early", cutOff, QStringLiteral("处理请求失败: "), false},
        {"a run that finished failed", Reply::stream({started, finished("failed", "模型繁忙"), "CallRecord: " + record.dump()}),
         QStringLiteral("模型繁忙"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bloc for each case: a conversation listed by an earlier case would otherwise still
        // be there when the last check looks for one.
        m_bloc->close();
        makeBloc();
        // A window of its own: it shows this case's toasts only.
        QWidget window;
        window.show();
        m_panel = &window;
        m_backend.clearRequests();
        // The reply is copied into the handler, because the route stays with the back end while
        // the case belongs to this test's local list.
        m_backend.route("POST", MarketRoutes::kGenerationPath, [reply = c.reply](const backend::Call&) { return reply; });
        controlFor(MarketRoutes::kWorkflowCardId);
        submit(Json {{"done", "写代码"}});
        ASSERT_EQ(generations().size(), 1u);
        EXPECT_EQ(generations()[0].json()["card_id"], MarketRoutes::kWorkflowCardId);
        EXPECT_EQ(generations()[0].json()["raw_text"], "写代码");
        EXPECT_FALSE(running(MarketRoutes::kWorkflowCardId));
        QStringList shown;
        for (const ShownToast& toast : shownToasts(&window))
            shown << toast.message;
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_FALSE(shown.isEmpty());
            // A trailing space in the expected toast marks it as a prefix. What follows it is the
            // text of the network error, which the table doesn't pin down.
            if (c.toast.endsWith(u' '))
                EXPECT_TRUE(shown.front().startsWith(c.toast)) << shown.front().toStdString();
            else
                EXPECT_EQ(shown.front(), c.toast);
        }
        EXPECT_EQ(state().currentConversation.contains(QStringLiteral("market-card-workflow")), c.listed);
        // The control must go before the window, its panel, is destroyed at the end of this round,
        // and before the next round replaces the bloc.
        m_control.reset();
    }
}

TEST_F(GenerationControlTest, aStopOrANewSubmitEndsThePollOfAGenerationLeftRunningEarlier)
{
    const QString card = QStringLiteral("market-card-workflow");
    // Puts the bloc in the state of a generation this control never started: loading, with a task
    // id and a pending task. Adding the pending task is what starts the poll timer, and the rest
    // of the test is meaningless without it, hence the check.
    const auto leftRunning = [&] {
        m_bloc->send(SetConversationLoading {card, true});
        m_bloc->send(SetTaskId {card, QStringLiteral("t-old")});
        m_bloc->send(AddPendingTask {card, QStringLiteral("t-old")});
        ASSERT_NE(m_bloc->pollTimer(card), nullptr);
    };
    leftRunning();
    m_backend.route("POST", MarketRoutes::kStopWorkflowPath, [](const backend::Call&) { return backend::Reply::ok(nullptr); });
    CardGenerationControl& control = controlFor(MarketRoutes::kWorkflowCardId);
    QCoro::Task<> stop = control.stopCardGeneration();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return stop.isReady(); }));
    // The id comes from the bloc's state, so a control can stop a run that it didn't submit
    // itself.
    EXPECT_EQ(m_backend.requests(MarketRoutes::kStopWorkflowPath).back().json()["task_id"], "t-old");
    EXPECT_EQ(m_bloc->pollTimer(card), nullptr);
    EXPECT_FALSE(state().pendingTasks.contains(card));
    EXPECT_FALSE(running(MarketRoutes::kWorkflowCardId));

    // Left running again and not stopped: the new generation's own run, not the old poll, ends it.
    leftRunning();
    // With loading off, the submit has no running generation to stop first. The stop above already
    // removes the poll, so otherwise it would be unclear which of the two did it here.
    m_bloc->send(SetConversationLoading {card, false});
    MarketRoutes::scriptNextAnswer(m_backend, {dataBlock({{"event", "text_chunk"}, {"data", {{"text", "new"}}}})}, 50);
    QCoro::Task<> run = control.submitCardForm(Json {{"done", "二"}});
    // Waits for the request and not for the end, so the next checks see the new run in progress:
    // the old poll is gone while the card is loading again.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !generations().empty(); }));
    EXPECT_EQ(m_bloc->pollTimer(card), nullptr);
    EXPECT_FALSE(state().pendingTasks.contains(card));
    EXPECT_TRUE(running(MarketRoutes::kWorkflowCardId));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return run.isReady(); }));
}

TEST_F(GenerationControlTest, stoppingNeedsATaskIdAndTakesThePathOfTheRenderMode)
{
    CardGenerationControl& control = controlFor(MarketRoutes::kCompletionCardId);
    // The card is loading but has no task id yet. The stop then sends nothing it could name, tells
    // the user and leaves the card running.
    m_bloc->send(SetConversationLoading {QStringLiteral("market-card-completion"), true});
    QCoro::Task<> stop = control.stopCardGeneration();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return stop.isReady(); }));
    EXPECT_EQ(toasts(), QStringList {QStringLiteral("无法停止任务，未发现任务 ID")});
    EXPECT_TRUE(running(MarketRoutes::kCompletionCardId));

    // Completion cards have a stop path of their own; long text, workflow and custom cards share
    // the workflow's.
    const std::vector<std::pair<const char*, const char*>> cases {
        {MarketRoutes::kCompletionCardId, MarketRoutes::kStopCompletionPath},
        {MarketRoutes::kLongTextCardId, MarketRoutes::kStopWorkflowPath},
        {MarketRoutes::kWorkflowCardId, MarketRoutes::kStopWorkflowPath},
        {MarketRoutes::kCustomCardId, MarketRoutes::kStopWorkflowPath},
    };
    for (const auto& [cardId, path] : cases) {
        SCOPED_TRACE(cardId);
        // Clears the earlier rounds' requests: three of the four cards use the same path, and the
        // count below must be this round's.
        m_backend.clearRequests();
        m_backend.route("POST", path, [](const backend::Call&) { return backend::Reply::ok(nullptr); });
        CardGenerationControl& c = controlFor(cardId);
        m_bloc->send(SetConversationLoading {QString::fromLatin1(cardId), true});
        m_bloc->send(SetTaskId {QString::fromLatin1(cardId), QStringLiteral("t5")});
        QCoro::Task<> stopped = c.stopCardGeneration();
        ASSERT_TRUE(ltt::test::spinUntil([&] { return stopped.isReady(); }));
        ASSERT_EQ(m_backend.requests(path).size(), 1u);
        EXPECT_EQ(m_backend.requests(path)[0].body, std::string(R"({"card_id":")") + cardId + R"(","task_id":"t5"})");
        EXPECT_FALSE(running(cardId));
    }

    // The control is still the custom card's from the last round, and its task id is still set, so
    // the missing user is the one thing that stops the request. Unlike with a missing task id, the
    // card doesn't stay in the running state.
    ASSERT_TRUE(clearStoredUser().ok());
    m_bloc->send(SetConversationLoading {QStringLiteral("market-card-custom"), true});
    QCoro::Task<> lost = m_control->stopCardGeneration();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lost.isReady(); }));
    EXPECT_EQ(toasts().front(), QStringLiteral("无法停止任务，用户信息丢失"));
    EXPECT_FALSE(running(MarketRoutes::kCustomCardId));
}

TEST_F(GenerationControlTest, theDemoRunOfEachModeEndsWithItsRecordWhichThePollFindsOnlyThen)
{
    for (const char* cardId : {MarketRoutes::kCompletionCardId, MarketRoutes::kLongTextCardId, MarketRoutes::kWorkflowCardId}) {
        SCOPED_TRACE(cardId);
        const double before = m_backend.withState([](Json& s) { return s["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>(); });
        CardGenerationControl& control = controlFor(cardId);
        QCoro::Task<> run = control.submitCardForm(Json {{"topic", "春天"}});
        // The task id has to appear while the run is going on, since a stop depends on it.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return !entryOf(state().conversationTaskIds, QString::fromLatin1(cardId)).isEmpty(); }));
        // The demo run plays out in full here, so it gets a longer limit than the other waits.
        ASSERT_TRUE(ltt::test::spinUntil([&] { return run.isReady(); }, 30'000));
        const auto& records = state().currentConversation.at(QString::fromLatin1(cardId));
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].theme, QStringLiteral("春天"));
        EXPECT_EQ(records[0].status, QStringLiteral("succeeded"));
        EXPECT_FALSE(control.streamHandler()->events().empty());
        const double after = m_backend.withState([](Json& s) { return s["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>(); });
        // Checks that the run was charged at all; the exact amount is compared in the test of the
        // stopped run.
        EXPECT_LT(after, before);
        EXPECT_FALSE(running(cardId));
    }
}

TEST_F(GenerationControlTest, aStopEndsTheDemoRunWithAStoppedRecordAndTheTaskRecordAppearsAtTheEnd)
{
    CardGenerationControl& control = controlFor(MarketRoutes::kWorkflowCardId);
    QCoro::Task<> run = control.submitCardForm(Json {{"done", "开会"}});
    // Stopping before the task id is known would just give the toast about the missing id, so the
    // test waits for it.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !entryOf(state().conversationTaskIds, QStringLiteral("market-card-workflow")).isEmpty(); }));
    const QString taskId = entryOf(state().conversationTaskIds, QStringLiteral("market-card-workflow"));
    const Json body = Json {{"task_id", taskId.toStdString()}};
    // The same request is sent twice: during the run it fails, and after the end it returns the
    // record. A poll can therefore take a successful answer as the sign that the task is over.
    const Result<ApiResponse> early = ltt::test::awaitTask(TokenApiClient(demoToken()).post(QString::fromLatin1(AIMarketBloc::kTaskRecordPath), body));
    EXPECT_FALSE(early.ok());

    // Read after the run has started and before the stop. The difference matches the full
    // deduction, so nothing was charged at the start.
    const double before = m_backend.withState([](Json& s) { return s["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>(); });
    QCoro::Task<> stop = control.stopCardGeneration();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return run.isReady() && stop.isReady(); }, 30'000));
    const auto& records = state().currentConversation.at(QStringLiteral("market-card-workflow"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].status, QStringLiteral("stopped"));
    // The record counts what reached the user before the stop, and charges that.
    QString streamed;
    for (const MarketOutputEvent& event : control.streamHandler()->events())
        streamed += outputText(event);
    // QString::size() counts UTF-16 units, so the record's number has to be in the same unit to
    // match the text received.
    EXPECT_EQ(records[0].validGenerateChars, streamed.size());
    const double after = m_backend.withState([](Json& s) { return s["users"][backend::LocalBackend::kDemoUserId]["power"].get<double>(); });
    EXPECT_DOUBLE_EQ(before - after, records[0].finalDeductionPower);
    const Result<ApiResponse> late = ltt::test::awaitTask(TokenApiClient(demoToken()).post(QString::fromLatin1(AIMarketBloc::kTaskRecordPath), body));
    ASSERT_TRUE(late.ok());
    // The record fetched by task id must equal the one that came with the stream, so it makes no
    // difference to the conversation which way it arrives.
    EXPECT_EQ(editor::ai::cardCallRecordFromJson(late.value().data), records[0]);
}

TEST_F(GenerationControlTest, aPanelThatGoesAwayStopsTheReadingAndLeavesTheCardRunning)
{
    // The first block delivers the task id the test waits for. The last one would finish the card,
    // so its lack of effect shows that the reading really stopped.
    MarketRoutes::scriptNextAnswer(m_backend, {dataBlock({{"event", "workflow_started"}, {"task_id", "t1"}, {"data", {{"created_at", 1}}}}),
                                               dataBlock({{"event", "text_chunk"}, {"data", {{"text", "a"}}}}),
                                               dataBlock({{"event", "workflow_finished"}, {"data", {{"created_at", 1}, {"finished_at", 1}}}})},
                                   300);
    CardGenerationControl& control = controlFor(MarketRoutes::kWorkflowCardId);
    QCoro::Task<> run = control.submitCardForm(Json {{"done", "x"}});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !entryOf(state().conversationTaskIds, QStringLiteral("market-card-workflow")).isEmpty(); }));
    // The panel is deleted while the submit is suspended in the stream. The control itself lives
    // on in the fixture, and the coroutine must still come to its end.
    delete m_panel.data();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return run.isReady(); }));
    // The generation may still be going on in the back end, so the card stays loading and its
    // pending task is left in place instead of being reported as finished.
    EXPECT_TRUE(running(MarketRoutes::kWorkflowCardId));
    EXPECT_FALSE(entryOf(state().isConversationCompleted, QStringLiteral("market-card-workflow")));
    EXPECT_TRUE(m_bloc->seenOf<RemovePendingTask>().empty());
}

TEST_F(GenerationControlTest, aNewSubmitTakesThePanelOverAndTheOlderStreamFeedsNothingMore)
{
    // The two answers are used in the order they are scripted: the slow one for the first submit,
    // the other for the second.
    MarketRoutes::scriptNextAnswer(m_backend, {dataBlock({{"event", "workflow_started"}, {"task_id", "t1"}, {"data", {{"created_at", 1}}}}),
                                               dataBlock({{"event", "text_chunk"}, {"data", {{"text", "old"}}}})},
                                   400);
    MarketRoutes::scriptNextAnswer(m_backend, {dataBlock({{"event", "text_chunk"}, {"data", {{"text", "new"}}}})});
    CardGenerationControl& control = controlFor(MarketRoutes::kWorkflowCardId);
    QCoro::Task<> first = control.submitCardForm(Json {{"done", "一"}});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !entryOf(state().conversationTaskIds, QStringLiteral("market-card-workflow")).isEmpty(); }));
    // Submitted while the first coroutine is still reading. Both tasks are kept and awaited,
    // because the older one must also end after losing the panel.
    QCoro::Task<> second = control.submitCardForm(Json {{"done", "二"}});
    ASSERT_TRUE(ltt::test::spinUntil([&] { return first.isReady() && second.isReady(); }));
    // The running one was asked to stop first; the scripted run is unknown to the stop route.
    EXPECT_EQ(m_backend.requests(MarketRoutes::kStopWorkflowPath).size(), 1u);
    // The first answer's "old" never gets into the current handler, which holds the second
    // answer's text alone.
    ASSERT_EQ(control.streamHandler()->events().size(), 1u);
    EXPECT_EQ(outputText(control.streamHandler()->events()[0]), QStringLiteral("new"));
    EXPECT_FALSE(running(MarketRoutes::kWorkflowCardId));
    // Two submits, but one removal: the generation that was taken over doesn't report an end of
    // its own on top of the newer one's.
    EXPECT_EQ(m_bloc->seenOf<RemovePendingTask>().size(), 1u);
}

TEST_F(GenerationControlTest, theScheduledScrollReachesTheEndOfTheList)
{
    auto* area = new QScrollArea(m_panel);
    auto* content = new QWidget;
    // Far taller than the area's 200 pixels, so that there is a range to scroll through.
    content->setMinimumHeight(3000);
    area->setWidget(content);
    area->resize(300, 200);
    area->show();
    CardGenerationControl& control = controlFor(MarketRoutes::kWorkflowCardId, area->verticalScrollBar());
    QSignalSpy redraws(&control, &CardGenerationControl::redrawRequested);
    control.scheduleScrollToBottom();
    QScrollBar* bar = area->verticalScrollBar();
    // With a maximum of 0 the bar would already be at its end, and the wait below would pass
    // without any scrolling.
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->value() == bar->maximum(); }));
    EXPECT_EQ(redraws.count(), 1);
    // Back to the top, so that the second wait proves the direct call moves the bar as well.
    bar->setValue(0);
    control.scrollToBottom();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return bar->value() == bar->maximum(); }));
}

} // namespace
} // namespace ltt::market
