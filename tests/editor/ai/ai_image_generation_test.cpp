/*
 * Checks picture generation from its plain records up to a service that talks to a local back end.
 * The plain tests compare request bodies, presets, statuses and poll answers with fixed values.
 * The fixture tests set attributes on one node, run a service coroutine through finish, and read
 * the outcome from that node, the requests the back end recorded or the toasts. Routes and
 * scripted answers have to be in place before the start that uses them. Where a poll loop runs,
 * the test turns the event loop until the node has left its generating status.
 */
#include "ai_image_fixture.h"

#include "core/user_bloc.h"
#include "editor/ai/ai_image_poll_loop.h"
#include "support/file_open_gate.h"
#include "support/spin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include <gtest/gtest.h>

namespace ltt::editor::ai {
namespace {

// --- records ---------------------------------------------------------------------------------

TEST(AIImageRequestTest, aBareNodeAsksForStepfunAtSquare512WithoutSuperResolution)
{
    // The prompt keeps its outer blanks: the request is not the place where it is trimmed.
    const Json body = imageRequestFromNode(Json {{"prompt", " 一只猫 "}}).toJson();
    // Comparing the dumped text makes an extra or a missing key fail just as a wrong value does.
    EXPECT_EQ(body.dump(), Json({{"prompt", " 一只猫 "},
                                 {"image_generation_resolution", "square_512"},
                                 {"image_generation_engine", "ImageEngine.stepsCipher"},
                                 {"image_generation_use_sr", false}})
                               .dump());
}

TEST(AIImageRequestTest, thePresetIsLookedUpByIdAloneAndUnknownTextsFallBack)
{
    // The first row keeps volc_16_9 although its engine is stepfun, because the id is not checked
    // against the engine. The second shows that an unknown id falls back to square_512 even for
    // huoshan, whose own default is volc_1_1. The third shows that an unknown engine is sent as
    // the stepfun one while its resolution still counts.
    const struct {
        Json node;
        const char* resolution;
        const char* engine;
        bool superResolution;
    } rows[] = {
        {{{"engineType", "stepfun"}, {"resolution", "volc_16_9"}}, "volc_16_9", "ImageEngine.stepsCipher", false},
        {{{"engineType", "huoshan"}, {"resolution", "no_such"}, {"useSuperResolution", true}}, "square_512",
         "ImageEngine.volcEngine", true},
        {{{"engineType", "dalle"}, {"resolution", "volc_3_2"}}, "volc_3_2", "ImageEngine.stepsCipher", false},
    };
    for (const auto& row : rows) {
        const Json body = imageRequestFromNode(row.node).toJson();
        EXPECT_EQ(body["image_generation_resolution"], row.resolution) << row.node.dump();
        EXPECT_EQ(body["image_generation_engine"], row.engine) << row.node.dump();
        EXPECT_EQ(body["image_generation_use_sr"], row.superResolution) << row.node.dump();
    }
}

TEST(AIImagePresetsTest, eachEngineOffersItsPresetsInTableOrderWithItsRecommendedDefault)
{
    const std::vector<ImageSizePreset> stepfun = sizePresetsForEngine(AIImageEngineType::stepfun);
    const std::vector<ImageSizePreset> huoshan = sizePresetsForEngine(AIImageEngineType::huoshan);
    ASSERT_EQ(stepfun.size(), 6u);
    ASSERT_EQ(huoshan.size(), 7u);
    EXPECT_EQ(stepfun.front().id, "square_256");
    EXPECT_EQ(huoshan.back().id, "volc_9_16");
    // The default cannot be taken from the front of the list: stepfun starts with square_256 but
    // recommends square_512.
    EXPECT_EQ(defaultPresetForEngine(AIImageEngineType::stepfun).id, "square_512");
    EXPECT_EQ(defaultPresetForEngine(AIImageEngineType::huoshan).id, "volc_1_1");
    // The lookup needs no engine, and an unknown id gives an empty result instead of a default, so
    // a caller has to test it before use.
    EXPECT_EQ(presetById(QStringLiteral("wide_1280"))->label, "横版");
    EXPECT_FALSE(presetById(QStringLiteral("square_2048")));
}

TEST(AIImagePresetsTest, ratioLabelsReduceTheSizeAndReadTheThirdsAsThirds)
{
    // Most rows are plain reductions: 1280x800 divided by 160 is 8:5, and 512x288 divided by 32 is
    // 16:9. But 341 and 512 share no divisor, so reduction alone would print 341:512. 341 is 512
    // times two thirds, rounded, and has to read as 2:3.
    const struct {
        int width;
        int height;
        const char* label;
    } rows[] = {{341, 512, "2:3"}, {512, 341, "3:2"}, {512, 384, "4:3"}, {1280, 800, "8:5"}, {512, 288, "16:9"}, {512, 512, "1:1"}};
    for (const auto& row : rows) {
        ImageSizePreset preset;
        preset.width = row.width;
        preset.height = row.height;
        EXPECT_EQ(sizePresetRatioLabel(preset), row.label) << row.width << "x" << row.height;
    }
}

TEST(AIImageStatusTest, aStatusIsReadByItsNameAndAnythingElseIsIdle)
{
    EXPECT_EQ(parseAIImageStatus(Json("generating")), AIImageStatus::generating);
    EXPECT_EQ(parseAIImageStatus(Json("completed")), AIImageStatus::completed);
    // An unknown word, a null and a number are all read as idle without throwing, so a damaged
    // attribute cannot keep a document from opening its block.
    EXPECT_EQ(parseAIImageStatus(Json("done")), AIImageStatus::idle);
    EXPECT_EQ(parseAIImageStatus(Json()), AIImageStatus::idle);
    EXPECT_EQ(parseAIImageStatus(Json(3)), AIImageStatus::idle);
    // The text form carries the type's name in front, unlike the bare word the parser is given
    // above, so the two are not each other's inverse.
    EXPECT_EQ(aiImageStatusTextForm(AIImageStatus::error), "AIImageStatus.error");
    EXPECT_EQ(aiImageEngineTextForm(AIImageEngineType::huoshan), "AIImageEngineType.huoshan");
}

TEST(AIImagePollResultTest, theFirstDecidingEntryOfTheStatusListWins)
{
    // Both optional arguments become JSON null when left out, so the keys are present in each
    // entry and only their values vary.
    const auto entry = [](const char* status, Json url = nullptr, Json error = nullptr) {
        return Json {{"status", status}, {"image_url", std::move(url)}, {"error_msg", std::move(error)}};
    };
    // An undecided entry is passed over, so processing followed by success completes with the
    // address u. A failure standing before a success wins, because the order of the list decides.
    // A failure without a message leaves the error text empty here; the service fills in its own
    // wording later. An empty list or the unknown word queued counts as still generating.
    const struct {
        Json list;
        AIImageTaskResult expected;
    } rows[] = {
        {Json::array({entry("processing"), entry("success", "u")}), {AIImageStatus::completed, QStringLiteral("u"), {}, {}}},
        {Json::array({entry("failed", nullptr, "违规内容"), entry("success", "u")}),
         {AIImageStatus::error, {}, {}, QStringLiteral("违规内容")}},
        {Json::array({entry("failed")}), {AIImageStatus::error, {}, {}, {}}},
        {Json::array(), {AIImageStatus::generating, {}, {}, {}}},
        {Json::array({entry("queued")}), {AIImageStatus::generating, {}, {}, {}}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(pollResultFromData(Json {{"status_list", row.list}}), row.expected) << row.list.dump();
    // An absent list is an error, unlike an empty one, and so is a status that is not text.
    // Reading either as generating would hide a malformed answer.
    EXPECT_THROW((void)pollResultFromData(Json::object()), std::runtime_error);
    EXPECT_THROW((void)pollResultFromData(Json {{"status_list", Json::array({{{"status", 1}}})}}), std::runtime_error);
}

TEST(AIImageRecordTest, thePictureRecordReadsStrictlyAndWritesItsFifteenKeysBack)
{
    const Json wire {{"id", "7"},           {"user_id", "u"},        {"rag_creation_id", nullptr}, {"image_id", "i"},
                     {"prompt", "猫"},      {"status", "processing"}, {"task_id", nullptr},        {"image_url", nullptr},
                     {"error_message", nullptr}, {"width", 512},     {"height", 512},             {"retry_count", 0},
                     {"last_retry_time", nullptr}, {"created_at", "1"}, {"updated_at", "1"}};
    // The round trip has to write the null fields back as nulls; dropping them would change the
    // dump.
    EXPECT_EQ(QdwIMAiRagCreationImage::fromJson(wire).toJson().dump(), wire.dump());
    // Each round starts from a fresh copy of the full record, so exactly one key is missing at a
    // time and the failure names it.
    for (const char* key : {"id", "image_id", "prompt", "status"}) {
        Json broken = wire;
        broken.erase(key);
        EXPECT_THROW((void)QdwIMAiRagCreationImage::fromJson(broken), std::runtime_error) << key;
    }
    Json wrongKind = wire;
    // The text "512" is not converted to a number; a value of the wrong kind is refused.
    wrongKind["width"] = "512";
    EXPECT_THROW((void)QdwIMAiRagCreationImage::fromJson(wrongKind), std::runtime_error);
}

TEST(AIImageRegistryTest, theFirstServiceMadeServesEveryLaterBlock)
{
    AIImageServiceRegistry& registry = AIImageServiceRegistry::instance();
    // The registry is one instance for the whole process. It is reset here and again at the end,
    // so that neither an earlier test's service nor this one's is found by another test.
    registry.reset();
    const NodePtr first = Node::create(QStringLiteral("ai_image_generator"), Json {{"engineType", "stepfun"}});
    const NodePtr second = Node::create(QStringLiteral("ai_image_generator"), Json {{"engineType", "huoshan"}});
    const std::shared_ptr<AIImageService> made = registry.ensureImageService(*first);
    ASSERT_TRUE(made);
    // The second node names another engine and still gets the same service: the choice of engine
    // travels in each request, not in the service.
    EXPECT_EQ(registry.ensureImageService(*second), made);
    registry.releaseImageService(AIImageServiceRegistry::nodeIdText(first->id()));
    // Releasing a node does not drop the shared service; a lookup by that same node's id still
    // finds it.
    EXPECT_EQ(registry.lookupImageService(std::nullopt, AIImageServiceRegistry::nodeIdText(first->id())), made);
    // An engine type that is a number does not stop the lookup either.
    EXPECT_EQ(registry.serviceForNode(*Node::create(QStringLiteral("ai_image_generator"), Json {{"engineType", 3}})), made);
    registry.reset();
}

TEST(AIImageInsertAddressTest, aKeyGoesBelowTheStorageDomainAndAWebAddressStaysAsItIs)
{
    // A key and a domain are joined by exactly one slash, whether the domain ends with one or the
    // key begins with one. An address that already starts with https needs no domain, while a key
    // without a domain gives no address at all.
    const struct {
        const char* url;
        std::optional<QString> domain;
        std::optional<QString> expected;
    } rows[] = {
        {"ai/1.png", QStringLiteral("https://cdn.example.com/"), QStringLiteral("https://cdn.example.com/ai/1.png")},
        {"/ai/1.png", QStringLiteral("https://cdn.example.com"), QStringLiteral("https://cdn.example.com/ai/1.png")},
        {"https://img.example.org/p.png", std::nullopt, QStringLiteral("https://img.example.org/p.png")},
        {"ai/1.png", QStringLiteral(""), std::nullopt},
        {"ai/1.png", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(insertedImageAddress(QString::fromUtf8(row.url), row.domain), row.expected) << row.url;
}

// --- the service against the local back end ---------------------------------------------------

TEST_F(AIImageTest, aCreatedTaskPutsTheNodeGeneratingWithItsIdProgressAndTime)
{
    setAttributes(Json {{"prompt", "一只猫"}, {"engineType", "huoshan"}, {"resolution", "volc_4_3"}, {"useSuperResolution", true}});
    AIImageService service;
    // A fixed clock lets lastPollTime be compared exactly.
    service.setClock([] { return qint64(1'700'000'000'123); });
    finish(service.startImageGeneration(m_state.get(), m_node));

    EXPECT_EQ(text("status"), "generating");
    EXPECT_EQ(text("id"), "local-image-1");
    EXPECT_EQ(attribute("progress"), 0);
    EXPECT_EQ(attribute("lastPollTime"), 1'700'000'000'123LL);
    const auto sent = m_backend.requests(AIImageRoutes::kGeneratePath);
    // This has to stop the test on failure, since the next check reads the first element.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json().dump(), Json({{"prompt", "一只猫"},
                                           {"image_generation_resolution", "volc_4_3"},
                                           {"image_generation_engine", "ImageEngine.volcEngine"},
                                           {"image_generation_use_sr", true}})
                                         .dump());
}

// Walks through the ways a start can fail, in order, on one node. Each step replaces the route or
// the state that the step before it used, so their order matters.
TEST_F(AIImageTest, failedStartsEndInTheNodesErrorAndABlankPromptSendsNothing)
{
    AIImageService service;
    // A prompt made only of blanks and a line break counts as empty and is turned down before a
    // request is made.
    setAttributes(Json {{"prompt", "  \n "}});
    finish(service.startImageGeneration(m_state.get(), m_node));
    EXPECT_EQ(text("status"), "error");
    EXPECT_EQ(text("errorMessage"), "提示词不能为空");
    EXPECT_EQ(requestCount(AIImageRoutes::kGeneratePath), 0u);

    // A refusal by the back end is shown with the back end's own words and no prefix.
    m_backend.route("POST", AIImageRoutes::kGeneratePath,
                    [](const backend::Call&) { return backend::Reply::fail(1, "积分不足"); });
    // The node already says generating here, and the start still goes ahead: the stored status
    // alone does not block a new task.
    setAttributes(Json {{"prompt", "猫"}, {"status", "generating"}});
    finish(service.startImageGeneration(m_state.get(), m_node));
    EXPECT_EQ(text("errorMessage"), "积分不足");

    // This reply succeeds but lacks image_id, prompt and status, which the strict record reader
    // requires. The failure therefore comes from reading the answer and carries the request
    // prefix.
    m_backend.route("POST", AIImageRoutes::kGeneratePath,
                    [](const backend::Call&) { return backend::Reply::ok(Json {{"id", "no image id"}}); });
    finish(service.startImageGeneration(m_state.get(), m_node));
    EXPECT_TRUE(text("errorMessage").startsWith(QStringLiteral("服务请求失败: "))) << text("errorMessage").toStdString();

    // Without a stored user the start fails with a different prefix. Only the prefix is compared,
    // as the text after it depends on the cause.
    ASSERT_TRUE(clearStoredUser().ok());
    finish(service.startImageGeneration(m_state.get(), m_node));
    EXPECT_TRUE(text("errorMessage").startsWith(QStringLiteral("处理请求失败: "))) << text("errorMessage").toStdString();
    // A poll that cannot be made does not throw to its caller; it returns a result with the error
    // status and a general message.
    const AIImageTaskResult polled = test::awaitTask(service.pollImageGenerationTask(QStringLiteral("local-image-1")));
    EXPECT_EQ(polled.status, AIImageStatus::error);
    EXPECT_EQ(polled.errorMessage, QStringLiteral("查询任务失败"));
}

TEST_F(AIImageTest, thePollLoopFollowsTheTaskToItsPictureAndRefreshesThePoints)
{
    // The first answer decides nothing, so the loop has to come back for the second. That one
    // holds processing before success, which also shows that the loop reads past an undecided
    // entry. At least two polls are therefore expected below.
    AIImageRoutes::scriptNextTask(m_backend, {statusList(Json::array({{{"status", "processing"}}})),
                                              statusList(Json::array({{{"status", "processing"}},
                                                                      {{"status", "success"}, {"image_url", "u"}}}))});
    setAttributes(Json {{"prompt", "猫"}});
    auto service = std::make_shared<AIImageService>();
    // The loop's callback refers to this counter, so it is declared before the loop and outlives
    // it.
    int refreshes = 0;
    AIImagePollLoop loop(m_state.get(), m_node, service, [&] {
        ++refreshes;
        return true;
    });
    loop.setInterval(20);
    // The loop begins while the node has no task yet; it has to notice by itself that the start
    // below turned the node to generating.
    loop.begin();
    finish(service->startImageGeneration(m_state.get(), m_node));
    ASSERT_TRUE(test::spinUntil([&] { return text("status") == u"completed"; }));
    EXPECT_EQ(text("resultImageUrl"), "u");
    EXPECT_GE(requestCount(AIImageRoutes::kPollPath), 2u);
    // The refresh and the end of polling are waited for separately, since seeing the completed
    // status does not prove that they have already happened.
    EXPECT_TRUE(test::spinUntil([&] { return refreshes >= 1 && !loop.isPolling(); }));
}

TEST_F(AIImageTest, aCompletedPictureRefreshesTheBalanceOnTheBackEnd)
{
    setAttributes(Json {{"prompt", "猫"}});
    auto service = std::make_shared<AIImageService>();
    // The callback posts a refresh to this object, so the check covers the real balance request
    // and not just that a callback was called.
    UserBloc points;
    AIImagePollLoop loop(m_state.get(), m_node, service, [&] {
        points.add(UserEvent::refresh());
        return true;
    });
    loop.setInterval(20);
    loop.begin();
    // Dropping what was recorded so far means that a balance request found below can only have
    // come after this point.
    m_backend.clearRequests();
    finish(service->startImageGeneration(m_state.get(), m_node));
    ASSERT_TRUE(test::spinUntil([&] { return text("status") == u"completed"; }));
    EXPECT_EQ(text("resultImageUrl").toStdString(), AIImageRoutes::pictureKey(backend::LocalBackend::kDemoUserId, "local-image-1"));
    EXPECT_TRUE(test::spinUntil([&] { return !m_backend.requests(UserBloc::kPowerPath).empty(); }));
    // The request reaching the back end comes before its answer reaches the state, hence a second
    // wait for the value itself.
    EXPECT_TRUE(test::spinUntil([&] { return points.state().powerValue() == 999.0; })) << points.state().powerValue();
}

TEST_F(AIImageTest, aFailedPictureOrAFailingPollEndsInTheInputCardsError)
{
    // The second row shows the service's own text in place of a null message. In the third the
    // status is a number, so reading the answer throws, and the node gets the general query
    // failure instead of staying in generating.
    const struct {
        Json answer;
        const char* message;
    } rows[] = {
        {statusList(Json::array({{{"status", "failed"}, {"error_msg", "内容违规"}}})), "内容违规"},
        {statusList(Json::array({{{"status", "failed"}, {"error_msg", nullptr}}})), "任务执行出错"},
        {statusList(Json::array({{{"status", 5}}})), "查询任务失败"},
    };
    auto service = std::make_shared<AIImageService>();
    for (const auto& row : rows) {
        AIImageRoutes::scriptNextTask(m_backend, {row.answer});
        // The rows share one node, so the error left by the row before is put back to idle.
        setAttributes(Json {{"prompt", "猫"}, {"status", "idle"}});
        finish(service->startImageGeneration(m_state.get(), m_node));
        // A single poll is applied directly, without a loop, so each row depends on exactly one
        // answer.
        finish(service->applyImagePollResult(m_state.get(), m_node));
        EXPECT_EQ(text("status"), "error") << row.message;
        EXPECT_EQ(text("errorMessage"), row.message);
    }
}

TEST_F(AIImageTest, eachAnswerOfThePollEndsThePictureAsItSaysAndNoAnswerPollsForEver)
{
    using backend::Reply;
    struct Case {
        const char* name;
        Reply reply;
        const char* status;
        QString shown; // the picture's address, or the error the input card shows
        // How many polls the case has to take: one when the answer decides, the full bound when it
        // never does.
        std::size_t polls;
    };
    const QString timedOut = QString::fromUtf8(kImageTimedOutText);
    // The first three cases decide at once, and a success without a picture is an error because
    // there is nothing to show. The other six, from a refusal to malformed JSON, are taken as
    // passing trouble: the loop asks again until its bound of three and then reports a timeout,
    // not the text of the last answer.
    const std::vector<Case> cases {
        {"success", Reply::ok(statusList(Json::array({{{"status", "success"}, {"image_url", "u"}}}))), "completed",
         QStringLiteral("u"), 1},
        {"success without a picture", Reply::ok(statusList(Json::array({{{"status", "success"}, {"image_url", nullptr}}}))),
         "error", QString::fromUtf8(kMissingPictureText), 1},
        {"a failed picture", Reply::ok(statusList(Json::array({{{"status", "failed"}, {"error_msg", "内容违规"}}}))), "error",
         QStringLiteral("内容违规"), 1},
        {"a refusal with a message", Reply::fail(1, "任务不存在"), "error", timedOut, 3},
        {"a refusal without one", Reply::text(200, R"({"code":1})", "application/json"), "error", timedOut, 3},
        {"an expired login", Reply::unauthorized(), "error", timedOut, 3},
        {"a 5xx with an empty body", Reply::text(502, ""), "error", timedOut, 3},
        {"malformed JSON", Reply::text(200, R"({"code":0,"data":)", "application/json"), "error", timedOut, 3},
        {"still processing", Reply::ok(statusList(Json::array({{{"status", "processing"}}}))), "error", timedOut, 3},
    };
    auto service = std::make_shared<AIImageService>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is copied into the handler, which gives the same answer to every poll of this
        // case.
        m_backend.route("POST", AIImageRoutes::kPollPath, [reply = c.reply](const backend::Call&) { return reply; });
        setAttributes(Json {{"prompt", "猫"}, {"status", "idle"}});
        // The loop lives for one case only, so its poll count and timer cannot carry over into the
        // next.
        AIImagePollLoop loop(m_state.get(), m_node, service, [] { return true; });
        loop.setInterval(20);
        // Without a bound the undecided cases would go on polling and the wait below would fail.
        loop.setMaxPolls(3);
        loop.begin();
        // Clearing the record here makes the counts below belong to this case alone.
        m_backend.clearRequests();
        finish(service->startImageGeneration(m_state.get(), m_node));
        const QString taskId = text("id");
        ASSERT_FALSE(taskId.isEmpty());
        // Waiting for the loop to stop as well as for the status matters, because the polls are
        // counted next and none may still be due.
        ASSERT_TRUE(test::spinUntil([&] { return text("status") != u"generating" && !loop.isPolling(); }));
        EXPECT_EQ(text("status"), c.status);
        // The status is wrapped in a std::string so that the characters are compared and not two
        // pointers.
        EXPECT_EQ(text(c.status == std::string("completed") ? "resultImageUrl" : "errorMessage"), c.shown);
        // The last poll sent may reach the back end after the bound was found.
        EXPECT_TRUE(test::spinUntil([&] { return requestCount(AIImageRoutes::kPollPath) >= c.polls; }));
        const auto polls = m_backend.requests(AIImageRoutes::kPollPath);
        // The wait above accepts more polls than expected; this exact comparison is what catches
        // one too many.
        EXPECT_EQ(polls.size(), c.polls);
        for (const auto& poll : polls)
            EXPECT_EQ(poll.json(), (backend::Json {{"id", taskId.toStdString()}}));
        // Polling again, even after failures, must not create a second task.
        EXPECT_EQ(requestCount(AIImageRoutes::kGeneratePath), 1u);
    }
}

TEST_F(AIImageTest, aSecondStartWhileTheTaskIsBeingCreatedSendsNothing)
{
    // The handler's release condition reads this flag while the test sets it, so it is atomic.
    std::atomic<bool> release = false;
    m_backend.route("POST", AIImageRoutes::kGeneratePath, [&release](const backend::Call&) {
        backend::Reply reply = backend::Reply::ok(Json {{"id", "held-task"}, {"image_id", "i"}, {"prompt", "猫"}, {"status", "pending"}});
        // The body is handed over as a chunk that is held back until the flag is set, which leaves
        // the task's creation pending for as long as the test needs.
        reply.chunks = {reply.body};
        reply.releaseWhen = [&release] { return release.load(); };
        return reply;
    });
    setAttributes(Json {{"prompt", "猫"}});
    AIImageService service;
    // The task is kept and not awaited; the wait below only makes sure its request has reached the
    // back end.
    QCoro::Task<> first = service.startImageGeneration(m_state.get(), m_node);
    ASSERT_TRUE(test::spinUntil([&] { return requestCount(AIImageRoutes::kGeneratePath) == 1; }));
    EXPECT_TRUE(service.isCreatingTask(m_node));
    // This second start has to end by itself while the first is still held. If it sent a request,
    // the count at the end would be two.
    finish(service.startImageGeneration(m_state.get(), m_node));
    // The answer has to be let go before the first start is awaited, or that wait could not end.
    release = true;
    finish(std::move(first));
    EXPECT_FALSE(service.isCreatingTask(m_node));
    EXPECT_EQ(text("id"), "held-task");
    EXPECT_EQ(requestCount(AIImageRoutes::kGeneratePath), 1u);
}

TEST_F(AIImageTest, aRefusedPollOrAnEmptyListKeepsTheTaskRunning)
{
    auto service = std::make_shared<AIImageService>();
    // An empty list says nothing about the task, so one poll must leave the node generating.
    AIImageRoutes::scriptNextTask(m_backend, {statusList(Json::array())});
    setAttributes(Json {{"prompt", "猫"}});
    finish(service->startImageGeneration(m_state.get(), m_node));
    finish(service->applyImagePollResult(m_state.get(), m_node));
    EXPECT_EQ(text("status"), "generating");
    // The id is swapped for one the back end does not know, which makes the next poll a refusal. A
    // single refusal does not end the task; giving up belongs to the loop and its bound.
    setAttributes(Json {{"id", "unknown-task"}});
    finish(service->applyImagePollResult(m_state.get(), m_node));
    EXPECT_EQ(text("status"), "generating");
}

TEST_F(AIImageTest, aPollThatOvertookAnotherLeavesTheDecidedPictureAlone)
{
    auto service = std::make_shared<AIImageService>();
    AIImageRoutes::scriptNextTask(m_backend, {statusList(Json::array({{{"status", "failed"}, {"error_msg", "超时"}}}))});
    setAttributes(Json {{"prompt", "猫"}});
    finish(service->startImageGeneration(m_state.get(), m_node));
    // The poll is started but not awaited, so the completed attributes written next get in before
    // its failed answer is applied. When that answer arrives the node is no longer generating, and
    // it has to be dropped instead of overwriting the picture.
    QCoro::Task<> late = service->applyImagePollResult(m_state.get(), m_node);
    setAttributes(completedImageAttributes(QStringLiteral("u")));
    finish(std::move(late));
    EXPECT_EQ(text("status"), "completed");
    EXPECT_EQ(text("resultImageUrl"), "u");
}

TEST_F(AIImageTest, insertReplacesTheBlockByAnImageBelowTheStorageDomainInOneUndoStep)
{
    setAttributes(Json {{"prompt", "猫"}, {"status", "completed"}, {"resultImageUrl", "ai-images/1.png"}});
    AIImageService service;
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("insert"), m_window.get()));
    // The count stays at two because the image takes the block's place and the paragraph after it
    // is left alone.
    ASSERT_EQ(m_state->document().root().childCount(), 2);
    const Node* image = m_state->document().nodeAtPath(Path {0});
    EXPECT_EQ(image->type(), "image");
    // The image node carries the address and nothing else from the generator, neither prompt nor
    // status.
    EXPECT_EQ(image->attributes().dump(), Json({{"url", "https://cdn.example.com/ai-images/1.png"}}).dump());
    EXPECT_FALSE(m_state->document().nodeById(m_node));
    // One undo has to bring the generator back and take the image away. If the removal and the
    // insertion were separate steps, the document would stop halfway.
    ASSERT_TRUE(m_state->undo().isApplied());
    EXPECT_EQ(m_state->document().nodeAtPath(Path {0})->type(), "ai_image_generator");
    EXPECT_EQ(m_state->document().nodeAtPath(Path {1})->plainText(), "abc");
}

TEST_F(AIImageTest, withoutAStorageDomainTheBlockStaysAndTheUserIsWarned)
{
    setUserConfigs(demoConfigs(""));
    setAttributes(Json {{"status", "completed"}, {"resultImageUrl", "ai-images/1.png"}});
    AIImageService service;
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("insert"), m_window.get()));
    // The block has to survive a failed insertion, since it is what holds the generated picture's
    // key.
    EXPECT_TRUE(m_state->document().nodeById(m_node));
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_TRUE(toasts().front().startsWith(QStringLiteral("插入图片失败："))) << toasts().front().toStdString();
}

TEST_F(AIImageTest, actionsOnAnUnfinishedPictureOnlyWarn)
{
    AIImageService service;
    // An address alone is not enough: while the status is generating, the picture does not count
    // as finished.
    setAttributes(Json {{"status", "generating"}, {"resultImageUrl", "u"}});
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("insert"), m_window.get()));
    setAttributes(Json {{"status", "completed"}, {"resultImageUrl", ""}});
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("download"), m_window.get()));
    // The list holds the newest toast first, so the warning of the download stands before that of
    // the insertion.
    EXPECT_EQ(toasts(), (QStringList {QStringLiteral("找不到生成的图片"), QStringLiteral("图片尚未生成完成或生成出错")}));
    EXPECT_TRUE(m_state->document().nodeById(m_node));
}

TEST_F(AIImageTest, downloadCopiesTheCachedPictureOnceAndACancelledPickerDoesNothing)
{
    const std::string key = "ai-images/7.png";
    ASSERT_TRUE(m_storage.putObject(key, AIImageRoutes::demoPicture(8, 8)));
    setAttributes(Json {{"status", "completed"}, {"resultImageUrl", key}});
    QTemporaryDir folder;
    AIImageService service;
    QString chosen;
    // The picker reads the variable by reference, so the same service sees a cancelled choice
    // first and a real folder after the assignment below.
    service.setFolderPicker([&] { return chosen; });

    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("download"), m_window.get()));
    // A cancelled picker is the user's own choice and brings up neither a warning nor a success.
    EXPECT_TRUE(toasts().isEmpty());

    chosen = folder.path();
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("download"), m_window.get()));
    // The file takes the last part of the key as its name: ai-images/7.png is saved as 7.png.
    QFile saved(folder.filePath(QStringLiteral("7.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), AIImageRoutes::demoPicture(8, 8));
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("download"), m_window.get()));
    // The second download finds the file and leaves it as it is. Its notice comes first because
    // the newest toast leads the list.
    EXPECT_EQ(toasts(), (QStringList {QStringLiteral("文件已存在，跳过下载"), QStringLiteral("下载成功")}));
}

TEST_F(AIImageTest, theDownloadNameTakesNoSeparatorOrControlCharacterFromTheKey)
{
    // A backslash counts as a separator as well as a slash, so only up.png is left of the first
    // key. The second holds U+202E, which reverses the displayed order of the characters after it;
    // it is removed and the rest of the name stays.
    const struct {
        const char* key;
        const char* saved;
    } rows[] = {
        {"ai-images/..\\..\\up.png", "up.png"},
        {"ai-images/evil\u202Egnp.png", "evilgnp.png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.saved);
        ASSERT_TRUE(m_storage.putObject(row.key, AIImageRoutes::demoPicture(8, 8)));
        setAttributes(Json {{"status", "completed"}, {"resultImageUrl", row.key}});
        QTemporaryDir folder;
        AIImageService service;
        service.setFolderPicker([&] { return folder.path(); });
        finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("download"), m_window.get()));
        // Hidden files are listed too, and the whole list is compared, so a stray extra file in
        // the folder would fail the row.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList {QString::fromUtf8(row.saved)});
    }
}

TEST_F(AIImageTest, aDownloadIsWrittenWhileTheWindowAnswers)
{
    const std::string key = "ai-images/8.png";
    ASSERT_TRUE(m_storage.putObject(key, AIImageRoutes::demoPicture(8, 8)));
    setAttributes(Json {{"status", "completed"}, {"resultImageUrl", key}});
    QTemporaryDir folder;
    AIImageService service;
    service.setFolderPicker([&] { return folder.path(); });
    // The gate holds back file opens in the target folder, which freezes the copy at a known
    // point.
    ltt::test::FileOpenGate gate(folder.path());
    if (!gate.isActive())
        GTEST_SKIP() << "fanotify's permission events are not available to this process";

    auto downloading = service.applyImageAction(m_state.get(), m_node, QStringLiteral("download"), m_window.get());
    // The spin needs the UI thread. If the copy ran on that thread, it would be stuck in the held
    // open and the condition could not be seen here in time.
    const bool turnedWhileHeld = test::spinUntil([&] { return gate.isHolding(); });
    // The gate is released before anything is checked, so the copy can finish whatever the
    // outcome.
    gate.release();
    EXPECT_TRUE(turnedWhileHeld) << "the picture was copied on the UI thread";
    EXPECT_FALSE(gate.heldPastBound());
    finish(std::move(downloading));
    QFile saved(folder.filePath(QStringLiteral("8.png")));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll().toStdString(), AIImageRoutes::demoPicture(8, 8));
    EXPECT_EQ(toasts(), (QStringList {QStringLiteral("下载成功")}));
}

TEST_F(AIImageTest, regenerateKeepsTheChoicesAndStartsANewTask)
{
    setAttributes(Json {{"prompt", "猫"}, {"engineType", "huoshan"}, {"resolution", "volc_2_3"}, {"useSuperResolution", true},
                        {"status", "completed"}, {"resultImageUrl", "old"}, {"id", "old-task"}});
    AIImageService service;
    // No window is passed, as regenerating needs neither a picker nor a toast here.
    finish(service.applyImageAction(m_state.get(), m_node, QStringLiteral("regenerate")));
    EXPECT_EQ(text("status"), "generating");
    EXPECT_EQ(text("id"), "local-image-1");
    // The old address has to go with the old task, or the node would offer the earlier picture
    // while the new one is being made.
    EXPECT_TRUE(attribute("resultImageUrl").is_null());
    const auto sent = m_backend.requests(AIImageRoutes::kGeneratePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json()["image_generation_resolution"], "volc_2_3");
    EXPECT_EQ(sent[0].json()["image_generation_use_sr"], true);
}

} // namespace
} // namespace ltt::editor::ai
