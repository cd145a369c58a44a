/*
 * Drives the whole instant-creation page against the local back end and checks what the user would
 * see, together with the requests sent. Detection tests list the answers, click the side column's
 * entry, complete the navigation and wait for the card or for the spinner to go. Run tests call
 * the recorded submit and feed the page a stream, sometimes held at a chosen piece so that the
 * order of events is certain. Nearly everything arrives through the event loop, so the tests wait
 * for a condition before they check the rest.
 */
#include "creation/instant/creation_actions.h"
#include "creation/instant/ui/creation_action_button.h"
#include "creation/instant/ui/creation_topic_header.h"
#include "creation/instant/ui/media_result_panels.h"
#include "instant_creation_page_fixture.h"
#include "kit/buttons.h"
#include "local-backend/creation_action_routes.h"
#include "support/tool_tip.h"

#include <QMenu>
#include <QPointer>

#include <atomic>
#include <memory>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

using backend::CreationActionRoutes;
using ltt::test::spinUntil;

class InstantCreationPageTest : public InstantCreationPageFixture {
protected:
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }
    QString actionLabel(SideColumnEntry entry) const
    {
        // An entry that is missing, or is not an action button, gives an empty label. The waits
        // below use that as "not there yet".
        auto* item = qobject_cast<CreationActionButton*>(page->sideWidget(entry));
        return item ? item->options().label : QString();
    }
    // Opens the detection of the open creation and completes the page's navigation.
    AIDetectionView* detect()
    {
        // Null means that the entry is missing or that no view became visible, so callers assert
        // on the result before using it. The navigation is completed after the view shows, and the
        // script and the reads follow from that.
        auto* item = page->sideWidget(SideColumnEntry::gptZeroDetection);
        if (!item)
            return nullptr;
        click(item);
        AIDetectionView* view = nullptr;
        if (!spinUntil([&] { return (view = detectionView()) != nullptr; }))
            return nullptr;
        browser->completeNavigation();
        return view;
    }
    void awaitQuote(ReferenceImage picture)
    {
        // The state and the picture are parameters, not captures: a coroutine copies its
        // parameters into its own frame, while captures stay in the lambda object.
        auto quoted = [](InstantCreationPageState* state, ReferenceImage image) -> QCoro::Task<bool> {
            co_await addCreationAttachment(state, std::move(image));
            co_return true;
        };
        auto task = quoted(page->state(), std::move(picture));
        ltt::test::awaitTask(std::move(task));
    }
    std::size_t scoresSent() const { return m_backend.requests(CreationActionRoutes::kAIScorePath).size(); }
};

TEST_F(InstantCreationPageTest, aResultOnTheThirdReadShowsTheScoreStoresItOnceAndTheSideColumnFollows)
{
    storeCreation("normal");
    makePage();
    open();
    // Reads one and two find no result, the third finds the score, and the polling must stop
    // there: exactly three reads.
    answers = {"null", "null", R"({"success":true,"score":73})"};
    AIDetectionView* view = detect();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return view->score().has_value(); }));
    EXPECT_EQ(view->scoreText(), QStringLiteral("AI 生成概率: 73%"));
    EXPECT_TRUE(view->scoreCard()->isVisible());
    EXPECT_FALSE(view->isLoading());
    EXPECT_EQ(reads, 3);
    ASSERT_TRUE(spinUntil([&] { return !actionLabel(SideColumnEntry::aiScore).isEmpty(); }));
    EXPECT_EQ(actionLabel(SideColumnEntry::aiScore), QStringLiteral("AI 可能性 73%"));
    const auto sent = m_backend.requests(CreationActionRoutes::kAIScorePath);
    ASSERT_EQ(sent.size(), 1u);
    // The score travels as a string, "73", although the page's result holds the number 73.
    EXPECT_EQ(Json::parse(sent[0].body), (Json {{"id", "1001"}, {"score", "73"}}));
    // The script went in once, with the text as escaped paragraphs.
    ASSERT_FALSE(browser->scripts.isEmpty());
    EXPECT_TRUE(browser->scripts.front().contains(QStringLiteral("<p>夜跑正在成为年轻人的新社交方式。</p><p>结伴同行更安全。</p>")));
    EXPECT_EQ(browser->operations.filter(QStringLiteral("reload")).size(), 1);
}

TEST_F(InstantCreationPageTest, withoutAResultItReadsExactlyTenTimesThenDropsTheSpinner)
{
    storeCreation("normal");
    makePage();
    open();
    AIDetectionView* view = detect();
    ASSERT_NE(view, nullptr);
    // The list of answers is empty, so every read gives "null" and the spinner can go only when
    // the attempts are used up.
    ASSERT_TRUE(spinUntil([&] { return !view->isLoading(); }));
    EXPECT_EQ(reads, 10);
    EXPECT_FALSE(view->scoreCard()->isVisible());
    EXPECT_EQ(scoresSent(), 0u);

    // The page navigating by itself later runs nothing again.
    const int scripts = browser->scripts.size();
    browser->completeNavigation();
    // With 5 ms between attempts, 30 ms is time for several reads or a second script, had the
    // navigation set them off.
    ltt::test::spinFor(30);
    EXPECT_EQ(browser->scripts.size(), scripts);
}

TEST_F(InstantCreationPageTest, aResultWithoutAWholeScoreOrAFailureShowsNoCard)
{
    storeCreation("normal");
    makePage();
    open();
    // A null score, a reported failure and text that is no JSON at all. Each is something other
    // than "null", so each ends the polling at the first read, without a card and without a
    // request.
    for (const char* result : {R"({"success":true,"score":null})", R"({"success":false,"error":"Editor not found"})", "not json"}) {
        answers = {result};
        // The count runs on across detections, so it starts again for each result.
        reads = 0;
        AIDetectionView* view = detect();
        ASSERT_NE(view, nullptr) << result;
        ASSERT_TRUE(spinUntil([&] { return !view->isLoading(); })) << result;
        EXPECT_EQ(reads, 1) << result;
        EXPECT_FALSE(view->score().has_value()) << result;
        EXPECT_FALSE(view->scoreCard()->isVisible()) << result;
        click(view->backButton());
        // The old view must be out of sight before the next round, or detect() would find it and
        // return it in place of the new one.
        ASSERT_TRUE(spinUntil([&] { return detectionView() == nullptr; }));
    }
    EXPECT_EQ(scoresSent(), 0u);
    // The entry is still offered, so the detection can be run again after a failure.
    EXPECT_NE(page->sideWidget(SideColumnEntry::gptZeroDetection), nullptr);
}

TEST_F(InstantCreationPageTest, aRefusedScoreChangesNothingOnScreen)
{
    // The refusal comes from the back end after the card is up. Both the card and the side column
    // keep 73, and the single request shows that the score was really sent.
    m_backend.route("POST", CreationActionRoutes::kAIScorePath, [](const backend::Call&) { return backend::Reply::fail(1, "拒绝"); });
    storeCreation("normal");
    makePage();
    open();
    answers = {R"({"success":true,"score":73})"};
    AIDetectionView* view = detect();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(spinUntil([&] { return !actionLabel(SideColumnEntry::aiScore).isEmpty(); }));
    EXPECT_EQ(view->scoreText(), QStringLiteral("AI 生成概率: 73%"));
    EXPECT_TRUE(view->scoreCard()->isVisible());
    EXPECT_EQ(actionLabel(SideColumnEntry::aiScore), QStringLiteral("AI 可能性 73%"));
    EXPECT_EQ(scoresSent(), 1u);
}

TEST_F(InstantCreationPageTest, createAgainFillsThePanelAndCtrlKReturnsToItKeepingTheHistory)
{
    storeCreation("normal");
    makePage();
    // The history is loaded before anything is opened, so the count of one at the end shows that
    // going back did not drop the entry.
    ASSERT_TRUE(spinUntil([&] { return page->agent()->state().ragCreations.size() == 1; }));
    open();
    auto* header = page->outputColumn()->findChild<CreationTopicHeader*>();
    ASSERT_NE(header, nullptr);
    click(header->menuButton());
    ASSERT_TRUE(spinUntil([&] { return header->menu() != nullptr; }));
    // The first entry of the topic's menu is the one that creates again: it leads to the panel
    // with the old topic filled in.
    header->menu()->actions().front()->trigger();
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::panel && page->panel(); }));
    EXPECT_EQ(panelTopic, QStringLiteral("城市夜跑"));
    // The history lets it go as well, so that choosing it there opens it again.
    EXPECT_FALSE(page->agent()->state().openRagCreation);

    open();
    // The key press goes to the page itself, so the page takes the focus first.
    page->setFocus();
    QTest::keyClick(page.get(), Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::panel; }));
    EXPECT_FALSE(page->agent()->state().openRagCreation);
    EXPECT_EQ(page->agent()->state().ragCreations.size(), 1u);
    EXPECT_EQ(page->sideColumn(), nullptr);
}

// "再次创作" during a run used to leave the run in charge of the page: what it streamed next
// went onto the page behind the input panel, its record replaced the panel and the topic being
// typed, and a late "Err:" left an error that the next submit opened on.
TEST_F(InstantCreationPageTest, createAgainDuringARunHandsThePageBackAndTheRunOnlyFillsTheHistory)
{
    const auto block = [](const std::string& text) {
        return "data: " + Json {{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", text}}}}.dump() + "\n\n";
    };
    // The route keeps a copy of this pointer and stays in the back end after the test body has
    // ended, so the flag is shared instead of being a local captured by reference.
    auto release = std::make_shared<std::atomic<bool>>(false);
    const Json record = {{"id", "1030"}, {"original_theme", "城市夜跑"}};
    m_backend.route("POST", kCreationStreamPath, [=](const backend::Call&) {
        // Four pieces: one text, then a late text, an error and the record. The hold at 1 lets the
        // first text through and keeps the other three until the flag is set, by which time the
        // page is back at the panel.
        backend::Reply reply = backend::Reply::stream({block("正文"), block("迟到的文字"), "Err: 额度用尽\n\n", "RagCreation: " + record.dump() + "\n\n"});
        reply.holdAt = 1;
        reply.releaseWhen = [release] { return release->load(); };
        return reply;
    });
    makePage();
    ASSERT_TRUE(submit);
    submit(QStringLiteral("城市夜跑"), {});
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::output && !page->state()->data().textChunks.empty(); }));

    page->createAgain();
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::panel && page->panel(); }));
    EXPECT_EQ(panelTopic, QStringLiteral("城市夜跑"));
    QPointer<QWidget> typing = page->panel();
    *release = true;
    // The record is the last piece of the stream. Once it is in the history, the late text and the
    // error have already come through, so the checks below cannot pass merely by being early.
    ASSERT_TRUE(spinUntil([&] {
        const auto& history = page->agent()->state().ragCreations;
        return !history.empty() && history.front().id == QStringLiteral("1030");
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->bodyShows(), InstantCreationPage::BodyShows::panel);
    // The same widget must still be there: a rebuilt panel would have lost the topic being typed.
    EXPECT_EQ(page->panel(), typing.data());
    EXPECT_TRUE(page->state()->data().textChunks.empty());
    EXPECT_TRUE(page->state()->data().errorText.isEmpty());

    // Puts the usual routes back, since the held reply above would otherwise answer the next run
    // as well.
    backend::CreationRoutes::install(m_backend);
    backend::CreationRoutes::scriptNextAnswer(m_backend, {block("新的")});
    submit(QStringLiteral("城市骑行"), {});
    ASSERT_TRUE(spinUntil([&] { return !page->state()->data().textChunks.empty(); }));
    EXPECT_EQ(page->bodyShows(), InstantCreationPage::BodyShows::output);
    EXPECT_TRUE(page->state()->data().errorText.isEmpty());
}

TEST_F(InstantCreationPageTest, theSideColumnsItemsRunTheirActionsAndQuotedPicturesShowAboveTheText)
{
    storeCreation("pro");
    makePage();
    open();
    // The list is compared in order. The creation was stored with -1, so there is no score entry
    // and the detection is offered instead.
    EXPECT_EQ(page->sideEntries(),
              (std::vector<SideColumnEntry> {SideColumnEntry::webPictures, SideColumnEntry::searchPictures, SideColumnEntry::searchVideos,
                                             SideColumnEntry::createCharts, SideColumnEntry::createScoreCharts,
                                             SideColumnEntry::gptZeroDetection}));
    click(page->sideWidget(SideColumnEntry::createCharts));
    // The finished charts take the place of the button that asked for them, so the button has to
    // be gone as well.
    ASSERT_TRUE(spinUntil([&] { return page->sideWidget(SideColumnEntry::charts) != nullptr; }));
    EXPECT_EQ(page->sideWidget(SideColumnEntry::createCharts), nullptr);
    click(page->sideWidget(SideColumnEntry::searchPictures));
    ASSERT_TRUE(spinUntil([&] { return page->sideWidget(SideColumnEntry::pixabayPictures) != nullptr; }));
    // The cast is unchecked and rests on this entry being an image panel. The wait above has made
    // sure that the widget exists.
    auto* pixabay = static_cast<ImageResultPanel*>(page->sideWidget(SideColumnEntry::pixabayPictures));
    EXPECT_EQ(pixabay->images().size(), 6u);

    EXPECT_TRUE(page->attachmentTiles().empty());
    awaitQuote(pixabay->images().front());
    ASSERT_TRUE(spinUntil([&] { return page->attachmentTiles().size() == 1; }));
    EXPECT_EQ(ltt::test::toolTipAsRead(page->attachmentsHelp()), InstantCreationPage::kAttachmentsHelp);
    auto* remove = page->attachmentTiles().front()->findChild<AppIconButton*>(QStringLiteral("attachmentRemove"));
    ASSERT_NE(remove, nullptr);
    click(remove);
    ASSERT_TRUE(spinUntil([&] { return page->attachmentTiles().empty(); }));
}

TEST_F(InstantCreationPageTest, anErrorOfTheRunShowsTheErrorViewWhoseButtonGoesBackToThePanel)
{
    // The answer is an error and nothing else, so the page gets to the error view without any text
    // or record.
    backend::CreationRoutes::scriptNextAnswer(m_backend, {"Err: 积分不足\n\n"});
    makePage();
    ASSERT_TRUE(submit);
    submit(QStringLiteral("城市夜跑"), {});
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::error && page->errorView(); }));
    auto* back = page->errorView()->findChild<QWidget*>(QStringLiteral("creationErrorBack"));
    ASSERT_NE(back, nullptr);
    click(back);
    EXPECT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::panel; }));
}

// "返回创作" left the history holding the failed run's record open: its next state brought the
// record back over the panel and took the view from the next run.
TEST_F(InstantCreationPageTest, backFromTheErrorOfARunWhoseRecordOpenedLeavesTheNextRunItsView)
{
    // The stream below names the record by its id alone, so the full creation has to be in the
    // back end beforehand.
    storeCreation("normal", "1040");
    const auto block = [](const std::string& text) {
        return "data: " + Json {{"event", "text_chunk"}, {"task_id", "t1"}, {"data", {{"text", text}}}}.dump() + "\n\n";
    };
    auto release = std::make_shared<std::atomic<bool>>(false);
    m_backend.route("POST", kCreationStreamPath, [=](const backend::Call&) {
        // The hold at 2 lets the text and the record through and keeps the error back, so that the
        // error meets a page whose record is already open.
        backend::Reply reply = backend::Reply::stream({block("正文"), "RagCreation: {\"id\": \"1040\"}\n\n", "Err: 额度用尽\n\n"});
        reply.holdAt = 2;
        reply.releaseWhen = [release] { return release->load(); };
        return reply;
    });
    makePage();
    submit(QStringLiteral("城市夜跑"), {});
    // Releasing the error earlier could let it arrive before the record is open, and the case
    // would not be tested.
    ASSERT_TRUE(spinUntil([&] { return page->state()->data().openCreation && page->state()->data().isFinished; }));
    *release = true;
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::error && page->errorView(); }));
    click(page->errorView()->findChild<QWidget*>(QStringLiteral("creationErrorBack")));
    // Both halves matter: the panel is showing, and the history has let go of the record. With the
    // record still open there, it could come back over the next run.
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::panel && !page->agent()->state().openRagCreation; }));

    backend::CreationRoutes::install(m_backend);
    backend::CreationRoutes::scriptNextAnswer(m_backend, {block("新的"), block("更多")});
    submit(QStringLiteral("城市骑行"), {});
    // Waits for the second piece, so the new run has kept its view beyond its first text before
    // the topic and the open creation are checked.
    ASSERT_TRUE(spinUntil([&] { return page->state()->data().textChunks.size() == 2; }));
    EXPECT_EQ(page->state()->data().topic, QStringLiteral("城市骑行"));
    EXPECT_FALSE(page->state()->data().openCreation);
    EXPECT_EQ(page->bodyShows(), InstantCreationPage::BodyShows::output);
}

TEST_F(InstantCreationPageTest, anEmbeddedRunBuiltAsTheRunnerBuildsItReportsOnceWithoutEitherColumn)
{
    int successes = 0;
    int errors = 0;
    Json result;
    InstantCreationPageArgs args;
    args.title = QStringLiteral("城市夜跑");
    args.isPlannedTask = true;
    args.isEmbedded = true;
    args.virtualHumanId = QStringLiteral("7");
    args.webSearchEnabled = true;
    args.templateId = QStringLiteral("t1");
    args.onSuccess = [&](const Json& r, const std::optional<QStringList>&) {
        ++successes;
        result = r;
    };
    // Successes and errors are counted apart, and the wait below ends on either, so a failing run
    // shows up as a wrong count instead of a timeout.
    args.onError = [&](const QString&) { ++errors; };
    makePage(std::move(args));
    EXPECT_EQ(panelTopic, QStringLiteral("城市夜跑"));
    EXPECT_TRUE(panelArgs.isPlannedTask);
    // The task is built from the page's arguments: the ids 7 and t1 must reach the panel
    // unchanged.
    ASSERT_NE(panelArgs.task, nullptr);
    EXPECT_EQ(panelArgs.task->virtualHumanId, QStringLiteral("7"));
    EXPECT_EQ(panelArgs.task->templateId, QStringLiteral("t1"));
    EXPECT_EQ(page->historyColumn(), nullptr);

    CreationRequest request;
    request.creationMode = QStringLiteral("pro");
    // The recorded panel does not start the planned task by itself, so the test submits in its
    // place.
    submit(QStringLiteral("城市夜跑"), request);
    ASSERT_TRUE(spinUntil([&] { return successes + errors > 0; }, 20'000));
    // Leaves time for a second report, which would turn the count of one into two.
    ltt::test::spinFor(50);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(result.value("status", std::string()), "success");
    EXPECT_NE(result.value("content", std::string()).find("城市夜跑"), std::string::npos);
    EXPECT_EQ(page->sideColumn(), nullptr);
    EXPECT_EQ(page->historyColumn(), nullptr);
}

TEST_F(InstantCreationPageTest, aRunningProCreationShowsItsColumnAtOnceANormalOneOnlyOnceOpened)
{
    makePage();
    EXPECT_NE(page->historyColumn(), nullptr);
    submit(QStringLiteral("城市夜跑"), CreationRequest {QStringLiteral("pro")});
    // The web pictures are awaited while the run is still going. The search for pictures is
    // awaited after it has finished.
    ASSERT_TRUE(spinUntil([&] { return page->state()->data().isProRunning && page->sideWidget(SideColumnEntry::webPictures); }));
    ASSERT_TRUE(spinUntil([&] { return page->state()->data().isFinished && page->sideWidget(SideColumnEntry::searchPictures); }, 20'000));

    // Lets go of the pro creation first, so its side column cannot be mistaken for one of the next
    // run.
    page->agent()->add(ai_agent_event::ClearOpenRagCreation {});
    ASSERT_TRUE(spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::panel; }));
    submit(QStringLiteral("城市骑行"), CreationRequest {});
    ASSERT_TRUE(spinUntil([&] { return !page->state()->data().textChunks.empty(); }));
    // Text is already arriving, yet a normal creation has no column. It comes below, when the
    // finished creation is opened.
    EXPECT_EQ(page->sideColumn(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return page->sideWidget(SideColumnEntry::gptZeroDetection) != nullptr; }, 20'000));
    EXPECT_EQ(page->sideWidget(SideColumnEntry::webPictures), nullptr);
}

TEST_F(InstantCreationPageTest, theDetectionScoresTheEscapedTextOnTheStandInPageInTheBrowser)
{
    // Takes the scripted browser out before the page is built, so the page makes the embedded one
    // and its scripts run in a real document.
    desktop::setEmbeddedBrowserFactory({});
    // A real page needs time to answer. Ten reads a second apart still fit into the 30 seconds
    // waited below.
    detectionTimings().attemptPauseMs = 1000;
    // Blank lines split this into four blocks. The third holds spaces alone and is dropped, which
    // leaves three paragraphs. The tag in the second is escaped, so it arrives as text and the
    // editor holds no b element.
    storeCreation("normal", "1001", -1, "第一段\n\n<b onclick=\"x()\">第二段</b>\n\n  \n\n第三段");
    makePage();
    // The blank page the browser starts on completes a navigation too, a turn of the event loop
    // before the detection page is asked for.
    ASSERT_TRUE(spinUntil([&] { return page->detectionWebView().isInitialized()
                                       && page->detectionWebView().controller()->loadingState()
                                              == desktop::BrowserLoadingState::navigationCompleted; },
                          30'000));
    open();
    click(page->sideWidget(SideColumnEntry::gptZeroDetection));
    AIDetectionView* view = nullptr;
    ASSERT_TRUE(spinUntil([&] { return (view = detectionView()) != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return !view->isLoading(); }, 30'000));
    EXPECT_EQ(view->scoreText(), QStringLiteral("AI 生成概率: 73%"));
    // The card shows before the score is stored.
    EXPECT_TRUE(spinUntil([&] { return scoresSent() == 1u; }));

    auto count = [&](const char* selector) {
        const QString script = QStringLiteral("document.querySelectorAll('%1').length").arg(QLatin1String(selector));
        const std::optional<Json> answer = ltt::test::awaitTask(page->detectionWebView().controller()->executeScript(script));
        // Gives -1 when there is no numeric answer, so a script that failed cannot pass for a
        // count of zero.
        return answer && answer->is_number() ? answer->get<int>() : -1;
    };
    EXPECT_EQ(count(".ql-editor p"), 3);
    EXPECT_EQ(count(".ql-editor b"), 0);
}

} // namespace
} // namespace ltt::creation::test
