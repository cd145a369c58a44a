/*
 * Checks the side column of a creation page and the actions offered there, from pure rules to full
 * round trips. The first tests call the rule and text functions directly with hand-made records.
 * The others open a stored creation through the agent, whose states are passed on to the page, run
 * an action to its end and compare the request sent, the page's record, the agent's copy and the
 * toasts. Results that reach the page or the agent after the action has returned are awaited by
 * spinning the event loop.
 */
#include "creation/instant/creation_actions.h"
#include "creation/instant/creation_side_column.h"
#include "core/user_bloc.h"
#include "instant_creation_fixture.h"
#include "local-backend/creation_action_routes.h"
#include "local-backend/media_routes.h"

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

using backend::CreationActionRoutes;
using ltt::test::spinUntil;
using E = SideColumnEntry;

// Turns a task without a result into one that yields true, the form handed to awaitTask. The task
// is taken by value so that the coroutine frame owns it across the suspension.
QCoro::Task<bool> completion(QCoro::Task<> task)
{
    co_await task;
    co_return true;
}
// Returns once the action has run to its end, so callers can check its direct effects on the next
// line. Effects that arrive through a further request still need spinUntil.
void awaitAction(QCoro::Task<>&& task)
{
    ltt::test::awaitTask(completion(std::move(task)));
}

// A score of -1 stands for not measured, as does a null one. The counts are set to 0 explicitly
// because the column rules turn on them: 0 offers the action, 1 shows its panel.
QdwIMAiRagCreation record(const QString& mode, std::optional<qint64> aiScore = -1)
{
    QdwIMAiRagCreation creation;
    creation.id = QStringLiteral("1001");
    creation.creationMode = mode;
    creation.aiScore = aiScore;
    creation.chartsCreateCount = 0;
    creation.scoreChartsCreateCount = 0;
    creation.pixabaySearchCount = 0;
    creation.pixabaySearchVideoCount = 0;
    return creation;
}

// The expected entries are compared as a vector, so their order in the column is checked as well
// as their presence.
struct SideColumnRow {
    const char* name;
    std::function<void(InstantCreationPageData&)> setUp;
    bool embedded;
    std::vector<SideColumnEntry> expected;
};

TEST(SideColumnRules, entriesFollowTheRecordTheRunAndTheEmbedding)
{
    // The record is captured by copy, so each row keeps its own one until the loop below runs its
    // setUp.
    auto finished = [](QdwIMAiRagCreation creation) {
        return [creation](InstantCreationPageData& d) {
            d.openCreation = creation;
            d.isFinished = true;
        };
    };
    QdwIMAiRagCreation chartsMade = record(QStringLiteral("normal"));
    // Only the count is raised and no chart is put on the page: the count alone must swap the
    // createCharts item for the charts panel.
    chartsMade.chartsCreateCount = 1;
    QdwIMAiRagCreation searched = record(QStringLiteral("pro"));
    searched.pixabaySearchCount = 1;
    // A count above 0 replaces an offer with its panel in the same place, as searchPictures gives
    // way to pixabayPictures. Likewise a score of 73 puts aiScore where -1 and null leave
    // gptZeroDetection. The running rows have no record at all, so there the column can follow
    // only the run flags.
    const std::vector<SideColumnRow> rows = {
        {"a normal record shows no picture panels", finished(record(QStringLiteral("normal"))), false,
         {E::createCharts, E::createScoreCharts, E::gptZeroDetection}},
        {"a pro record shows the web pictures even empty", finished(record(QStringLiteral("pro"))), false,
         {E::webPictures, E::searchPictures, E::searchVideos, E::createCharts, E::createScoreCharts, E::gptZeroDetection}},
        {"a null score is not measured", finished(record(QStringLiteral("normal"), std::nullopt)), false,
         {E::createCharts, E::createScoreCharts, E::gptZeroDetection}},
        {"a measured score shows without an action", finished(record(QStringLiteral("normal"), 73)), false,
         {E::createCharts, E::createScoreCharts, E::aiScore}},
        {"charts made once without charts keep their panel and drop the item", finished(chartsMade), false,
         {E::charts, E::createScoreCharts, E::gptZeroDetection}},
        {"a Pixabay search that found nothing keeps its panel", finished(searched), false,
         {E::webPictures, E::pixabayPictures, E::searchVideos, E::createCharts, E::createScoreCharts, E::gptZeroDetection}},
        {"a running pro creation shows the pro column at once", [](InstantCreationPageData& d) { d.isProRunning = true; }, false,
         {E::webPictures}},
        {"a running normal creation shows nothing", [](InstantCreationPageData& d) { d.isCreating = true; }, false, {}},
        {"an embedded page shows nothing", finished(record(QStringLiteral("pro"))), true, {}},
    };
    for (const SideColumnRow& row : rows) {
        // Fresh data for each row, otherwise the record or flags of the row before would leak into
        // the next one.
        InstantCreationPageData data;
        row.setUp(data);
        EXPECT_EQ(sideColumnEntries(data, row.embedded), row.expected) << row.name;
    }
}

TEST(SideColumnRules, theScoreColourTakesTheLighterShadeInADarkTheme)
{
    struct Row {
        qint64 score;
        const char* light;
        const char* dark;
    };
    // The pairs 50/49 and 20/19 sit on both sides of a band's lower edge, so a comparison that is
    // off by one shows up here. 90 and 73 only prove that they lie in different bands.
    for (const Row& row : {Row {90, "#ff8f00", "#ffa000"}, Row {73, "#ffa000", "#ffb300"}, Row {50, "#ffc107", "#ffca28"},
                           Row {49, "#4caf50", "#66bb6a"}, Row {20, "#388e3c", "#43a047"}, Row {19, "#2e7d32", "#388e3c"}}) {
        EXPECT_EQ(aiScoreColour(row.score, false).name(), QLatin1String(row.light)) << row.score;
        EXPECT_EQ(aiScoreColour(row.score, true).name(), QLatin1String(row.dark)) << row.score;
    }
}

// The chunks are joined before they are cut into paragraphs. The first two read 甲, a blank line,
// 乙, a line of spaces and 丙 once joined; the piece made of spaces yields nothing, so three
// paragraphs remain.
TEST(DetectionText, everyParagraphIsEscapedAndBlankOnesAreDropped)
{
    const auto chunk = [](const char* text) { return editor::ai::TextChunkEvent {QStringLiteral("text_chunk"), {}, {}, QString::fromUtf8(text)}; };
    EXPECT_EQ(detectionText({chunk("甲\n"), chunk("\n乙\n\n   \n\n丙")}), QStringLiteral("<p>甲</p><p>乙</p><p>丙</p>"));
    // Markup inside the text has to come out as visible characters, because the result is later
    // assigned to innerHTML, where a raw tag would become an element.
    EXPECT_EQ(detectionText({chunk("<img src=x onerror=\"alert(1)\">&</p>")}),
              QStringLiteral("<p>&lt;img src=x onerror=&quot;alert(1)&quot;&gt;&amp;&lt;/p&gt;</p>"));
    // The input holds double quotes and a literal backslash followed by n. Inside the script's
    // double-quoted string each quote gains a backslash and the backslash is doubled, while the
    // single quote stays as it is.
    const QString html = QStringLiteral("<p>他说：\"好\"\\n'</p>");
    EXPECT_TRUE(detectionScript(html).contains(QStringLiteral("editor.innerHTML = \"<p>他说：\\\"好\\\"\\\\n'</p>\";")));
}

// Adds to the common fixture the link from agent to page, a user bloc for the points and a spy on
// success toasts. Most tests start with openStored, which returns only when the page shows the
// finished record.
class CreationActionsTest : public InstantCreationTest {
protected:
    void SetUp() override
    {
        InstantCreationTest::SetUp();
        // Carries each agent state to the page. openStored relies on this link, as it opens the
        // creation on the agent and then waits for the page.
        agent->subscribe(page.get(), [this](const AIAgentState& state) { onAgentStateChanged(*page, state); });
        page->setUserBloc(&points);
        successes = std::make_unique<QSignalSpy>(page.get(), &InstantCreationPageState::successToast);
    }

    // A stored creation open in the history holder and on the page.
    void openStored(const std::string& mode = "normal")
    {
        const std::string text = "第一段\n\n第二段";
        // The answer is stored as a list of events, here a single text chunk whose text has two
        // paragraphs. It goes into raw_response as a string of JSON, hence the dump, and not as a
        // nested array.
        const Json events = Json::array({{{"event", "text_chunk"}, {"task_id", "t"}, {"data", {{"text", text}}}}});
        // The block starts with a label that is not JSON, so exactly its length is cut off before
        // parsing.
        Json callRecord = Json::parse(callRecordBlock().substr(std::string("CallRecord: ").size()));
        callRecord["raw_response"] = events.dump();
        const Json creation = {{"id", "1001"}, {"creation_mode", mode}, {"original_theme", "城市夜跑"}, {"ai_score", -1},
                               {"charts_create_count", 0}, {"score_charts_create_count", 0}, {"pixabay_search_count", 0},
                               {"pixabay_search_video_count", 0}, {"call_record", callRecord}, {"attachments", Json::array()}};
        CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, creation);
        agent->add(ai_agent_event::OpenRagCreation {QStringLiteral("1001")});
        // Both conditions are needed: actions act on the open record, and the side column of an
        // idle page would lack the entries of a finished one.
        ASSERT_TRUE(spinUntil([this] { return page->data().isFinished && page->data().openCreation; }));
    }
    // Takes the counter as a pointer to member, so one helper serves them all. A missing counter
    // reads as 0, and a creation must be open on the page, as the optional is dereferenced
    // unchecked.
    qint64 count(std::optional<qint64> QdwIMAiRagCreation::*field) const { return ((*page->data().openCreation).*field).value_or(0); }
    // Lists all toasts since the spy was set up, oldest first, so a test with two failures sees
    // both texts.
    QStringList errorToasts() const
    {
        QStringList texts;
        for (const QList<QVariant>& toast : *toasts)
            texts << toast.at(0).toString();
        return texts;
    }
    std::size_t powerReads() const { return requestsOf(UserBloc::kPowerPath).size(); }

    UserBloc points;
    std::unique_ptr<QSignalSpy> successes;
};

TEST_F(CreationActionsTest, eachActionSendsItsBody)
{
    openStored("pro");
    struct Row {
        // Holds a call and not a task: a QCoro task starts running when it is created, so building
        // the table with tasks would send all requests at once.
        std::function<QCoro::Task<>()> run;
        const char* path;
        Json body;
    };
    // Each path occurs once in the table, which lets the loop expect exactly one request per row.
    // In the attachment bodies the creation goes under rag_creation_id; when deleting, id is the
    // attachment's own.
    const std::vector<Row> rows = {
        {[this] { return createCharts(page.get()); }, kCreateChartsPath, {{"id", "1001"}}},
        {[this] { return createScoreCharts(page.get()); }, kCreateScoreChartsPath, {{"id", "1001"}}},
        {[this] { return searchPixabayImages(page.get()); }, kPixabayImagesPath, {{"id", "1001"}}},
        {[this] { return searchPixabayVideos(page.get()); }, kPixabayVideosPath, {{"id", "1001"}}},
        {[this] { return addCreationAttachment(page.get(), {QStringLiteral("http://x.test/a.png"), QStringLiteral("http://x.test")}); },
         kAddAttachmentPath, {{"rag_creation_id", "1001"}, {"resource_type", "image"}, {"resource_url", "http://x.test/a.png"}}},
        {[this] { return deleteCreationAttachment(page.get(), {QStringLiteral("501"), {}, {}, QStringLiteral("image"), {}, {}}); },
         kDeleteAttachmentPath, {{"rag_creation_id", "1001"}, {"id", "501"}}},
    };
    for (const Row& row : rows) {
        awaitAction(row.run());
        const auto sent = requestsOf(row.path);
        ASSERT_EQ(sent.size(), 1u) << row.path;
        EXPECT_EQ(Json::parse(sent[0].body), row.body) << row.path;
    }
}

// An empty answer has no message of its own and shows the general 创建失败, whereas a refusal shows
// the text the server sent. Neither may raise the count, or the column would show a charts panel
// in place of the offer to try again.
TEST_F(CreationActionsTest, aChartRefusalOrEmptyAnswerShowsItsMessageAndChangesNoCount)
{
    openStored();
    m_backend.route("POST", kCreateChartsPath, [](const Call&) { return Reply::ok(std::string(), ""); });
    awaitAction(createCharts(page.get()));
    m_backend.route("POST", kCreateChartsPath, [](const Call&) { return Reply::fail(1, "积分不足"); });
    awaitAction(createCharts(page.get()));
    EXPECT_EQ(errorToasts(), (QStringList {QStringLiteral("创建失败"), QStringLiteral("积分不足")}));
    EXPECT_EQ(count(&QdwIMAiRagCreation::chartsCreateCount), 0);
    EXPECT_EQ(sideColumnEntries(page->data(), false).front(), E::createCharts);
}

TEST_F(CreationActionsTest, madeChartsReplaceTheItemAndReloadThePoints)
{
    openStored();
    // Taken after the creation is open, so that reads made before the action do not count as the
    // reload.
    const std::size_t readsBefore = powerReads();
    awaitAction(createCharts(page.get()));
    EXPECT_EQ(page->data().charts.size(), 5u);
    EXPECT_EQ(count(&QdwIMAiRagCreation::chartsCreateCount), 1);
    EXPECT_EQ(sideColumnEntries(page->data(), false),
              (std::vector<SideColumnEntry> {E::charts, E::createScoreCharts, E::gptZeroDetection}));
    // The reload is not part of the awaited action's result, so its request is waited for
    // separately.
    EXPECT_TRUE(spinUntil([&] { return powerReads() > readsBefore; }));
    EXPECT_TRUE(toasts->isEmpty());
}

// Only the page's copy of the record used to take an action's result: the next state of the
// history holder (a page of the list, another row deleted) brought the old copy back, the paid
// results vanished and "AI 图表" was offered again.
TEST_F(CreationActionsTest, paidResultsOutliveTheNextHistoryEventAndJoinTheHistory)
{
    openStored("pro");
    // A second, older row gives the history something to delete later while 1001 stays open and
    // first in the list.
    Json other = {{"id", "900"}, {"creation_mode", "normal"}, {"original_theme", "旧的"}};
    CreationRoutes::putCreation(m_backend, backend::LocalBackend::kDemoUserId, other);
    agent->add(ai_agent_event::LoadRagCreations {});
    ASSERT_TRUE(spinUntil([&] { return agent->state().ragCreations.size() == 2; }));

    awaitAction(createCharts(page.get()));
    awaitAction(searchPixabayImages(page.get()));
    ASSERT_EQ(page->data().charts.size(), 5u);
    ASSERT_FALSE(page->data().pixabayImages.empty());

    // Deleting the other row makes the agent emit a state that still carries its own copy of 1001.
    // If the action results had gone only to the page, this state would overwrite them.
    agent->add(ai_agent_event::DeleteRagCreation {QStringLiteral("900")});
    ASSERT_TRUE(spinUntil([&] { return agent->state().ragCreations.size() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->data().charts.size(), 5u);
    EXPECT_FALSE(page->data().pixabayImages.empty());
    EXPECT_EQ(count(&QdwIMAiRagCreation::chartsCreateCount), 1);
    EXPECT_EQ(count(&QdwIMAiRagCreation::pixabaySearchCount), 1);
    const std::vector<SideColumnEntry> entries = sideColumnEntries(page->data(), false);
    EXPECT_EQ(std::find(entries.begin(), entries.end(), E::createCharts), entries.end()) << "AI 图表 offered again";
    ASSERT_TRUE(agent->state().openRagCreation);
    // Compares the whole records, so a field updated on one side only fails here even when the
    // counts agree.
    EXPECT_EQ(agent->state().openRagCreation, page->data().openCreation);
    EXPECT_EQ(agent->state().ragCreations.front().chartsCreateCount, 1);
    EXPECT_TRUE(agent->state().ragCreations.front().charts.has_value());
}

TEST_F(CreationActionsTest, undecodableChartsRaiseTheCountAndSayTheyCannotBeDrawn)
{
    openStored();
    // The array is never closed, so it cannot be parsed. Unlike an empty answer, this one still
    // counts as made: the count goes to 1, no chart is kept and a toast tells the user.
    m_backend.route("POST", kCreateScoreChartsPath, [](const Call&) { return Reply::ok(std::string("[{\"title\":1}"), ""); });
    awaitAction(createScoreCharts(page.get()));
    EXPECT_EQ(count(&QdwIMAiRagCreation::scoreChartsCreateCount), 1);
    EXPECT_TRUE(page->data().scoreCharts.empty());
    EXPECT_EQ(errorToasts(), QStringList {QStringLiteral("图表渲染失败")});
}

// An empty list is a valid result, not a failure. With the count at 1 the pictures panel takes the
// place of the search item, even though it has nothing to show.
TEST_F(CreationActionsTest, anEmptyPixabayListRaisesTheCountWithoutAToast)
{
    openStored("pro");
    m_backend.route("POST", kPixabayImagesPath, [](const Call&) { return Reply::ok(std::string("[]")); });
    awaitAction(searchPixabayImages(page.get()));
    EXPECT_EQ(count(&QdwIMAiRagCreation::pixabaySearchCount), 1);
    EXPECT_TRUE(toasts->isEmpty());
    const std::vector<SideColumnEntry> entries = sideColumnEntries(page->data(), false);
    EXPECT_NE(std::find(entries.begin(), entries.end(), E::pixabayPictures), entries.end());
    EXPECT_EQ(std::find(entries.begin(), entries.end(), E::searchPictures), entries.end());

    awaitAction(searchPixabayVideos(page.get()));
    EXPECT_EQ(page->data().pixabayVideos.size(), 3u);
    EXPECT_EQ(count(&QdwIMAiRagCreation::pixabaySearchVideoCount), 1);
}

TEST_F(CreationActionsTest, quotingAPictureAttachesItAndTheRecordComesBackWithIt)
{
    openStored("pro");
    // A picture without an address is dropped before any request is made.
    awaitAction(addCreationAttachment(page.get(), {QString(), QStringLiteral("http://x.test")}));
    EXPECT_TRUE(requestsOf(kAddAttachmentPath).empty());

    const QString url = QString::fromStdString(backend::MediaRoutes::address(m_backend.baseUrl(), "picture.png"));
    awaitAction(addCreationAttachment(page.get(), {url, baseUrl()}));
    ASSERT_EQ(successes->size(), 1);
    EXPECT_EQ(successes->at(0).at(0).toString(), QStringLiteral("添加成功"));
    // The success toast comes first and the record with the new attachment later. The optional is
    // tested before its list, as the record may not carry one yet.
    ASSERT_TRUE(spinUntil([this] { return page->data().openCreation->attachments && !page->data().openCreation->attachments->empty(); }));
    // Copied, not referenced: the page's record is replaced when the attachment is deleted below.
    const QdwIMAiRagCreationAttachment attached = page->data().openCreation->attachments->front();
    EXPECT_EQ(attached.resourceURL, url);

    awaitAction(deleteCreationAttachment(page.get(), attached));
    EXPECT_TRUE(spinUntil([this] { return page->data().openCreation->attachments->empty(); }));
}

// openStored is left out on purpose. Each action must stop at the missing record with one toast
// and send nothing.
TEST_F(CreationActionsTest, withoutAnOpenCreationNothingIsAsked)
{
    awaitAction(createCharts(page.get()));
    awaitAction(searchPixabayImages(page.get()));
    EXPECT_EQ(errorToasts(), (QStringList {kNoOpenCreationText, kNoOpenCreationText}));
    EXPECT_TRUE(requestsOf(kCreateChartsPath).empty());
    EXPECT_TRUE(requestsOf(kPixabayImagesPath).empty());
}

// The fields of the record are decoded independently, so broken charts leave the chart list empty
// without a toast and without holding back the text, sources or pictures. Only an unreadable text
// is reported.
TEST_F(CreationActionsTest, aSavedCreationShowsWhatCanBeReadAndSaysWhenItsTextCannot)
{
    QdwIMAiRagCreation creation = record(QStringLiteral("pro"));
    creation.originalTheme = QStringLiteral("城市夜跑");
    // One source with one image feeds two lists: it gives one search context and one reference
    // image.
    creation.optimizeContexts = QStringLiteral(R"([{"name":"来源","url":"http://a.test/1","snippet":"s","index":1,"images":["http://a.test/p.png"]}])");
    creation.pixabayImages = QStringLiteral(R"([{"largeImageURL":"http://a.test/l.png","pageURL":"http://a.test/p"}])");
    creation.charts = QStringLiteral("not json");
    QdwIMAiCardCallRecord call;
    call.id = QStringLiteral("call-1");
    // Three events are stored but only two are text chunks; workflow_started must not add an empty
    // chunk.
    call.rawResponse = QStringLiteral(R"([{"event":"workflow_started"},{"event":"text_chunk","task_id":"t","data":{"text":"甲"}},)"
                                      R"({"event":"text_chunk","task_id":"t","data":{"text":"乙"}}])");
    creation.callRecord = call;
    showSavedCreation(*page, creation);
    const InstantCreationPageData& d = page->data();
    EXPECT_TRUE(d.isCreating);
    EXPECT_TRUE(d.isFinished);
    EXPECT_EQ(d.topic, QStringLiteral("城市夜跑"));
    EXPECT_EQ(d.searchContexts.size(), 1u);
    EXPECT_EQ(d.referenceImages.size(), 1u);
    EXPECT_EQ(d.pixabayImages.size(), 1u);
    EXPECT_TRUE(d.charts.empty());
    ASSERT_EQ(d.textChunks.size(), 2u);
    EXPECT_EQ(d.textChunks[0].text + d.textChunks[1].text, QStringLiteral("甲乙"));
    EXPECT_TRUE(toasts->isEmpty());

    // Valid JSON, but an object where a list of events is expected. The chunks of the first call
    // must be gone too, so showing a creation replaces the old text even when the new one cannot
    // be read.
    creation.callRecord->rawResponse = QStringLiteral("{}");
    showSavedCreation(*page, creation);
    EXPECT_EQ(errorToasts(), QStringList {kUnreadableCreationText});
    EXPECT_TRUE(page->data().isFinished);
    EXPECT_TRUE(page->data().textChunks.empty());
}

// Sending and applying are separate steps: postAIScore knows only the id and changes nothing
// checked here, and applyDetectedScore then sets the page at once and the agent's copy a little
// later. The number 73 travels as the string "73".
TEST_F(CreationActionsTest, aStoredScoreIsSentAsTextAndStored)
{
    openStored();
    awaitAction(postAIScore(QStringLiteral("1001"), 73));
    const auto sent = requestsOf(kCreateAIScorePath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Json::parse(sent[0].body), (Json {{"id", "1001"}, {"score", "73"}}));
    applyDetectedScore(*page, 73);
    EXPECT_EQ(page->data().openCreation->aiScore, 73);
    EXPECT_TRUE(spinUntil([this] { return agent->state().openRagCreation && agent->state().openRagCreation->aiScore == 73; }));
}

} // namespace
} // namespace ltt::creation::test
