/*
 * Drives the import of a generated text into a workspace article against the local back end and
 * checks what the run sends, reports and shows. Each fixture test first brings a task to the
 * creating phase, then opens the view on it, because the view is built from the controller's
 * current task. Assertions read three places: the requests the back end recorded, the view's own
 * state, and the view list the view shares with the user. Since the import runs asynchronously,
 * tests spin until an error, the publish step or the second report appears before they look at the
 * rest.
 */
#include "run_fixture.h"

#include "local-backend/workspace_routes.h"

#include "support/temp_data_dir.h"
#include "publish/page/publish_content_panel.h"
#include "publish/state/auto_publish.h"
#include "publish/state/publish_bloc.h"
#include "tasks/ui/hot_article_creation_view.h"
#include "workspace/user_database_registry.h"
#include "workspace/view_list_bloc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ltt::tasks::test {
namespace {

// Owns the view list and the view under test on top of the runner fixture. The list is shared with
// the view, so a test can act on it as the user while the run is using it.
class HotArticleTest : public RunViewsTest {
protected:
    void SetUp() override
    {
        RunViewsTest::SetUp();
        m_views = demoViewList(demoUserDatabases(m_dir.path()));
    }
    void TearDown() override
    {
        // The view goes first because it was built on the controller, which the base class's
        // TearDown destroys, and on the list that is closed next.
        m_article.reset();
        m_views->close();
        RunViewsTest::TearDown();
    }

    // A running task in the creating phase, as the execution view leaves it.
    void runUntilCreating(const QStringList& accounts = {})
    {
        // The scheduled time equals the fixture clock's starting time, so the task is already due
        // and startDueTask can start it without moving the clock. An empty account list still asks
        // for publishing, which is how a test makes the run stop after the import.
        backend::TaskRoutes::addTask(m_backend, backend::LocalBackend::kDemoUserId,
                                     {{"title", "夜跑"}, {"scheduledTime", toStd(taskWireTime(at(10)))}, {"status", "scheduled"},
                                      {"shouldPublish", true}, {"targetAccountIds", jsonStringArray(accounts)}});
        startDueTask();
        m_controller->updateProgress(TaskExecutionStep::executing, 20);
        m_controller->updateProgress(TaskExecutionStep::creating, 75);
    }
    HotArticleCreationView* open(std::optional<QString> content, std::optional<QStringList> images = {})
    {
        // Needs a current task, so runUntilCreating must come before. Assigning here builds the
        // new view before the old one is destroyed; tests that open a second view therefore reset
        // m_article themselves first. The returned pointer is valid only until that reset.
        m_article = std::make_unique<HotArticleCreationView>(
            *m_controller, *m_controller->state().currentTask,
            HotArticleCreationInputs {std::move(content), QStringLiteral("夜跑"), std::move(images), m_views});
        return m_article.get();
    }
    // Gives one parsed body for each recorded request to the path, so the size of the result also
    // tells how often it was called.
    std::vector<backend::Json> bodiesTo(const std::string& path) const
    {
        std::vector<backend::Json> out;
        for (const auto& request : m_backend.requests(path))
            out.push_back(request.json());
        return out;
    }

    // Declared before the list so that it is destroyed after it: the list's databases are kept in
    // this folder.
    ltt::test::TempDataDir m_dir;
    std::shared_ptr<workspace::ViewListBloc> m_views;
    std::unique_ptr<HotArticleCreationView> m_article;
};

TEST_F(HotArticleTest, theImportCreatesAnArticleAddsAllPicturesInOneRequestAndSetsTheCoverTypeByTheirCount)
{
    struct Row {
        int pictures;
        // Empty means that no cover request may be sent at all. Two pictures give cover type 1,
        // three give 3.
        std::optional<int> coverType;
    };
    for (const Row& row : {Row {0, std::nullopt}, Row {2, 1}, Row {3, 3}}) {
        SCOPED_TRACE(row.pictures);
        m_article.reset();
        // The previous row's run must have ended and its loading settled before another task can
        // be started.
        ASSERT_TRUE(spinUntil([&] { return !m_service->state().isRunning && !m_service->state().isLoading; }));
        // The counts below are for one row, so the requests of earlier rows must be gone.
        m_backend.clearRequests();
        runUntilCreating();
        // Read while the run still has its task. Each row adds a new task, so the final report has
        // to be matched against this row's id.
        const std::string id = toStd(m_controller->state().currentTask->id);
        std::optional<QStringList> images;
        // With no pictures the optional stays unset instead of holding an empty list.
        if (row.pictures > 0) {
            images = QStringList {};
            for (int i = 0; i < row.pictures; ++i)
                images->push_back(baseUrl() + QStringLiteral("/media/p%1.png").arg(i));
        }
        HotArticleCreationView* view = open(QStringLiteral("# 夜跑\n\n```cpp\nint x;\n```\n"), images);
        // Without an account to publish to, the run ends right after the import.
        ASSERT_TRUE(spinUntil([&] { return !view->errors().isEmpty(); }));
        EXPECT_EQ(view->errors(), QStringList {HotArticleCreationView::kNoAccount});
        // The article exists although the run ended in an error: the missing account is noticed
        // only after the import.
        ASSERT_TRUE(view->createdView().has_value());

        const auto created = bodiesTo("/api/v1/create-workspace-view");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0].value("view_type", ""), "article");
        EXPECT_EQ(created[0].value("title", ""), "夜跑");
        // The content field is a string that itself holds JSON, so it is parsed a second time. The
        // default of an empty object turns a missing field into a failed check on the next line.
        const auto document = backend::Json::parse(created[0].value("content", "{}"));
        ASSERT_TRUE(document.contains("document"));
        EXPECT_NE(document.dump().find("int x;"), std::string::npos);
        // The article carries the title as its name; the body does not open with it again.
        EXPECT_EQ(document.dump().find("夜跑"), std::string::npos) << document.dump();

        const auto media = bodiesTo("/api/v1/user-workspace-view-add-media");
        const auto covers = bodiesTo("/api/v1/update-workspace-view");
        if (!row.coverType) {
            EXPECT_TRUE(media.empty());
            EXPECT_TRUE(covers.empty());
        } else {
            ASSERT_EQ(media.size(), 1u);
            EXPECT_EQ(media[0]["media_url"].size(), std::size_t(row.pictures));
            // The default of -1 keeps a missing field from passing as the expected 0.
            EXPECT_EQ(media[0].value("sort_order", -1), 0);
            ASSERT_EQ(covers.size(), 1u);
            EXPECT_EQ(covers[0].value("cover_type", 0), *row.coverType);
        }
        ASSERT_TRUE(waitForReports(2));
        EXPECT_EQ(reports().back(), id + " failed");
        EXPECT_EQ(lastResult(), backend::Json({{"错误信息", "没有可用的账号"}}));
    }
}

TEST_F(HotArticleTest, theImportLeavesTheUsersSelectedArticleSelectedAndTakesTheViewItMadeNotOneOfTheSameName)
{
    // Made before the run and selected by its creation, this article has the run's title, so only
    // the ids can tell the two apart.
    const std::optional<workspace::ViewEntity> own = userMakesArticle(*m_views, QStringLiteral("夜跑"));
    ASSERT_TRUE(own);
    ASSERT_EQ(m_views->state().selectedView()->id, own->id);

    runUntilCreating();
    HotArticleCreationView* view = open(QStringLiteral("正文"));
    ASSERT_TRUE(spinUntil([&] { return !view->errors().isEmpty(); }));
    ASSERT_TRUE(view->createdView().has_value());
    EXPECT_NE(view->createdView()->id, own->id);
    EXPECT_EQ(m_views->state().views.size(), 2u);
    ASSERT_TRUE(m_views->state().selectedView());
    EXPECT_EQ(m_views->state().selectedView()->id, own->id);
}

// While the run's article is being made, the user makes one of the same title, whose answer
// comes first: the run goes on with its own.
TEST_F(HotArticleTest, theRunTakesTheArticleItsOwnRequestMadeNotTheUsersOfTheSameTitle)
{
    // Shared and atomic because the route's handler keeps its own copies and waits in a loop while
    // the test goes on.
    auto held = std::make_shared<std::atomic<bool>>(true);
    auto arrived = std::make_shared<std::atomic<int>>(0);
    m_backend.route("POST", "/api/v1/create-workspace-view", [this, held, arrived](const backend::Call& call) {
        const backend::Json content = call.body.value("content", backend::Json());
        // The run's request carries the article's content and is held; one without content is
        // answered at once, which lets the user's later request overtake it.
        if (!content.is_null()) {
            ++*arrived;
            while (*held)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return backend::Reply::ok(backend::WorkspaceRoutes::addView(
            m_backend, {{"name", call.body.value("title", std::string())}, {"view_type", "article"}, {"content", content}}));
    });
    runUntilCreating();
    HotArticleCreationView* view = open(QStringLiteral("正文"));
    // Makes sure the run's request is already waiting before the user's is sent, so the order of
    // the answers is fixed.
    ASSERT_TRUE(spinUntil([&] { return *arrived == 1; }));
    const std::optional<workspace::ViewEntity> own = userMakesArticle(*m_views, QStringLiteral("夜跑"));
    ASSERT_TRUE(own);
    *held = false;
    ASSERT_TRUE(spinUntil([&] { return !view->errors().isEmpty(); }));
    ASSERT_TRUE(view->createdView());
    EXPECT_NE(view->createdView()->id, own->id);
    EXPECT_EQ(view->createdView()->name, QStringLiteral("夜跑"));
    EXPECT_EQ(m_views->state().views.size(), 2u);
}

// The user picks their own article and opens the runner sheet while the task publishes.
TEST_F(HotArticleTest, theMirroredPublishingShowsOnlyTheRunsArticleAndStartsNoSecondPublish)
{
    // A target account lets the run go past the import to the publish step.
    runUntilCreating({QStringLiteral("acc-1")});
    HotArticleCreationView* view = open(QStringLiteral("正文"));
    ASSERT_TRUE(spinUntil([&] { return view->showsPublish(); }));
    const std::optional<workspace::ViewEntity> own = userMakesArticle(*m_views, QStringLiteral("我的文章"));
    ASSERT_TRUE(own);
    ASSERT_EQ(m_views->state().selectedView()->id, own->id);

    view->resize(1200, 800);
    view->show();
    auto* panel = view->findChild<publish::PublishContentPanel*>();
    ASSERT_TRUE(panel);
    // Every state the list sends the panel has the user's article selected.
    ASSERT_TRUE(spinUntil([&] { return panel->shownView().has_value(); }));
    m_views->add(workspace::views_event::UpdateView {*own, {{QStringLiteral("isSelected"), true}}});
    ASSERT_TRUE(spinUntil([&] { return m_views->state().selectedView() && m_views->state().selectedView()->id == own->id; }));
    ASSERT_TRUE(panel->shownView());
    EXPECT_EQ(panel->shownView()->id, view->createdView()->id);
    // Started publishes are looked up by article id, so a second one begun for the user's
    // selection would show up under that id.
    EXPECT_TRUE(publish::AutoPublishRuns::instance().wasStarted(view->createdView()->id));
    EXPECT_FALSE(publish::AutoPublishRuns::instance().wasStarted(own->id));
    EXPECT_EQ(m_views->state().selectedView()->id, own->id);
}

// The heading goes only if it is the first text and equals the title. Its level, a blank line
// before it and a trailing space don't matter, and blank lines after it go too. A heading below
// other text stays, as does "#" without a following space, which Markdown doesn't read as a
// heading.
TEST(HotArticleBody, aFirstHeadingThatRepeatsTheTitleIsDroppedAndAnyOtherTextKept)
{
    const struct {
        const char* markdown;
        const char* body;
    } rows[] = {
        {"# 人工智能周报\n\n这是正文。\n\n## 要点", "这是正文。\n\n## 要点"},
        {"\n## 人工智能周报 \n正文", "正文"},
        {"# 另一个标题\n\n正文", "# 另一个标题\n\n正文"},
        {"正文在前\n# 人工智能周报", "正文在前\n# 人工智能周报"},
        {"#人工智能周报\n正文", "#人工智能周报\n正文"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(HotArticleCreationView::articleBody(QString::fromUtf8(row.markdown), QStringLiteral("人工智能周报")),
                  QString::fromUtf8(row.body))
            << row.markdown;
}

TEST_F(HotArticleTest, anEmptyTextFailsTheRunAtOnceAndCreatesNoArticle)
{
    runUntilCreating({QStringLiteral("acc-1")});
    // This passes a text that is present but empty, not an unset optional. The task has an
    // account, so the failure can't come from the account check.
    HotArticleCreationView* view = open(QString());
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports().back(), "1 failed");
    EXPECT_EQ(lastResult(), backend::Json({{"错误信息", "生成的内容为空，无法创建爆文"}}));
    EXPECT_EQ(view->errors(), QStringList {HotArticleCreationView::kEmptyContent});
    EXPECT_TRUE(m_backend.requests("/api/v1/create-workspace-view").empty());
}

TEST_F(HotArticleTest, thePublishedChipShowsOnlyAfterASuccessfulReport)
{
    runUntilCreating({QStringLiteral("acc-1")});
    HotArticleCreationView* view = open(QStringLiteral("正文"));
    ASSERT_TRUE(spinUntil([&] { return view->showsPublish(); }));
    QWidget* chip = view->findChild<QWidget*>(QStringLiteral("publishedChip"));
    ASSERT_TRUE(chip);
    // Asks isHidden and not isVisible: the view itself is never shown here, so isVisible would be
    // false for the chip in either case.
    EXPECT_TRUE(chip->isHidden());
    view->onAutoPublishFinished(false, {QStringLiteral("发布验证未通过")});
    // Completed means that publishing has ended, whatever its outcome; the chip depends on success
    // as well.
    EXPECT_TRUE(view->publishCompleted());
    EXPECT_FALSE(view->showsPublishedChip());
    EXPECT_TRUE(chip->isHidden());
    view->onAutoPublishFinished(true, {QStringLiteral("发布完成")});
    EXPECT_TRUE(view->showsPublishedChip());
    EXPECT_FALSE(chip->isHidden());
}

TEST_F(HotArticleTest, aPublishReportCompletesOnlyOnSuccessAndAFailedOneFailsTheRunWithItsMessages)
{
    runUntilCreating({QStringLiteral("acc-1")});
    HotArticleCreationView* view = open(QStringLiteral("正文"));
    // The outcome is handed to the view directly, without waiting for the import or a real
    // publish. Its message becomes the error text of the report.
    view->onAutoPublishFinished(false, {QStringLiteral("发布验证未通过")});
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports().back(), "1 failed");
    EXPECT_EQ(lastResult(), backend::Json({{"错误信息", "发布验证未通过"}}));
    EXPECT_TRUE(view->publishCompleted());
    ASSERT_TRUE(spinUntil([&] { return !m_service->state().isRunning && !m_service->state().isLoading; }));

    // The first view must be gone and its requests cleared, so that the second run's two reports
    // are counted alone. The new task gets id 2.
    m_article.reset();
    m_backend.clearRequests();
    runUntilCreating({QStringLiteral("acc-1")});
    view = open(QStringLiteral("正文"));
    view->onAutoPublishFinished(true, {QStringLiteral("发布完成")});
    ASSERT_TRUE(waitForReports(2));
    EXPECT_EQ(reports().back(), "2 completed");
    // A published run nests its result under the task's id, and the messages of the publish report
    // end up in "platforms".
    EXPECT_EQ(lastResult(), backend::Json({{"task_id", "2"},
                                           {"result", {{"content", "正文"}, {"title", "夜跑"}, {"published", true},
                                                       {"platforms", {"发布完成"}}, {"success", true}}}}));
}

} // namespace
} // namespace ltt::tasks::test
