/*
 * Opens the task knowledge page against the local backend and works it as a user would, through
 * clicks on widgets found by object name. The page loads through its cubit and shows an empty, an
 * error or a content view depending on the outcome. Navigation and the save dialog are passed in
 * as services, so the tests record where the page wants to go instead of leaving it. The dialog
 * maker and the route table are shared by the whole process, and a test that sets them has to
 * empty them again.
 */
#include "studio/knowledge/ui/task_knowledge_page.h"

#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "knowledge_view_helpers.h"
#include "local-backend/global_task_routes.h"
#include "studio/knowledge/task_knowledge_cubit.h"
#include "studio/knowledge/ui/artifact_dialog.h"
#include "studio/knowledge/ui/task_knowledge_install.h"
#include "support/backend_test.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace ltt::studio {
namespace {

using backend::GlobalTaskRoutes;

// One navigation request from the page; withHistory tells a call of navigate (true) from a call of
// go (false).
struct Visit {
    QString path;
    QVariant extra;
    bool withHistory = false;
};

class TaskKnowledgePageTest : public ltt::test::BackendTest {
protected:
    static constexpr const char* kDraftTaskId = "1";
    static constexpr const char* kDoneTaskId = "6";

    void SetUp() override
    {
        BackendTest::SetUp();
        signInDemoUser();
    }
    // The order matters: panels are closed while the page they lie over still exists, and the page
    // goes before the backend that answers its requests.
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        m_page.reset();
        BackendTest::TearDown();
    }

    // Replaces the page of an earlier call, so a pointer returned before is dangling afterwards.
    // The recorded visits are kept across calls.
    TaskKnowledgePage* open(TaskKnowledgeArgs args)
    {
        TaskKnowledgePageServices services;
        services.go = [this](const QString& path, const QVariant& extra) { m_visits.push_back({path, extra, false}); };
        services.navigate = [this](const QWidget*, const QString& path, const QVariant& extra) {
            m_visits.push_back({path, extra, true});
        };
        // Answers as if the user had cancelled, so an export can't stop a test in a native file
        // dialog.
        services.exports.askSavePath = [](QWidget*, const convert::SavePathRequest&) {
            return convert::SavePathAnswer {convert::SavePathAnswer::Kind::cancelled, {}};
        };
        m_page = std::make_unique<TaskKnowledgePage>(std::move(args), std::move(services));
        m_page->resize(1100, 800);
        // Child widgets report isVisible() only once their window is shown, and waitForView relies
        // on that.
        m_page->show();
        return m_page.get();
    }
    TaskKnowledgePage* openTask(const char* taskId, std::optional<QString> title = std::nullopt)
    {
        TaskKnowledgeArgs args;
        args.taskId = QString::fromLatin1(taskId);
        args.taskTitle = std::move(title);
        return open(std::move(args));
    }

    bool settled() const { return !m_page->cubit()->state().isLoading && m_page->cubit()->state().loadedAt.isValid(); }
    // Looks the view up again on every turn, because it may be created only when the load ends. A
    // view that exists but is hidden doesn't count.
    bool waitForView(const char* name) const
    {
        return ltt::test::spinUntil([&] {
            auto* view = m_page->findChild<QWidget*>(QString::fromLatin1(name));
            return view && view->isVisible();
        });
    }
    QStringList errorToasts() const
    {
        QStringList out;
        for (const auto& toast : shownToasts(m_page.get())) {
            if (toast.kind == ToastKind::error)
                out << toast.message;
        }
        return out;
    }

    // Its callbacks write to m_visits, which as the later member would be destroyed first;
    // TearDown therefore resets the page explicitly.
    std::unique_ptr<TaskKnowledgePage> m_page;
    std::vector<Visit> m_visits;
};

// The hour goes into id, name, text and both times, so any of them identifies the version. It
// needs two digits to form a valid timestamp: "09" gives 2024-03-05T09:00:00Z.
Json draftAt(const std::string& hour)
{
    const std::string at = "2024-03-05T" + hour + ":00:00Z";
    return Json {{"id", "d" + hour}, {"type", "article_draft"}, {"name", "稿件" + hour},
                 {"data", {{"draft", "版本 " + hour}}}, {"created_at", at}, {"updated_at", at}};
}

TEST_F(TaskKnowledgePageTest, titleFallsBackToTheKnowledgeTitle)
{
    EXPECT_EQ(openTask(kDraftTaskId)->titleText(), QStringLiteral("知识库详情"));
    // Opening again destroys the first page, so the check below reads the page with the given
    // title.
    EXPECT_EQ(openTask(kDraftTaskId, QStringLiteral("春季新品"))->titleText(), QStringLiteral("春季新品"));
    EXPECT_TRUE(test::shows(m_page.get(), QStringLiteral("春季新品")));
}

TEST_F(TaskKnowledgePageTest, backLeadsWhereThePageWasOpenedFrom)
{
    struct Row {
        QVariantMap extras;
        QString path;
        QVariantMap extra;
    };
    // Only the studioDetail source together with a studio id leads back to that studio. A missing
    // id, an unknown source or no source at all ends in the task segment of the studio overview.
    const Row rows[] = {
        {{{"taskId", "1"}, {"returnSource", "studioDetail"}, {"studioId", "s9"}},
         "/ai_studio_detail", {{"studioId", "s9"}, {"showTasks", true}}},
        {{{"taskId", "1"}, {"returnSource", "studioDetail"}}, "/ai_studio_v2", {{"activeSegment", "tasks"}}},
        {{{"taskId", "1"}, {"returnSource", "nowhere"}, {"studioId", "s9"}}, "/ai_studio_v2", {{"activeSegment", "tasks"}}},
        {{{"taskId", "1"}}, "/ai_studio_v2", {{"activeSegment", "tasks"}}},
    };
    for (const Row& row : rows) {
        // The extras take the same reading step as a real route, which may also yield something
        // other than page arguments; the row can't go on in that case.
        const auto args = taskKnowledgeArgsFromExtras(row.extras);
        ASSERT_TRUE(std::holds_alternative<TaskKnowledgeArgs>(args));
        open(std::get<TaskKnowledgeArgs>(args));
        // The list outlives each page, so without this the count below would include the visits of
        // earlier rows.
        m_visits.clear();
        auto* back = m_page->findChild<QWidget*>(QStringLiteral("knowledgeBack"));
        QTest::mouseClick(back, Qt::LeftButton, {}, back->rect().center());
        ASSERT_EQ(m_visits.size(), 1u);
        EXPECT_EQ(m_visits[0].path, row.path);
        EXPECT_EQ(m_visits[0].extra.toMap(), row.extra);
        EXPECT_FALSE(m_visits[0].withHistory);
    }
}

TEST_F(TaskKnowledgePageTest, taskWithoutOutputsShowsTheEmptyViewAndHasNothingToDownload)
{
    openTask(kDraftTaskId);
    ASSERT_TRUE(waitForView("knowledgeEmpty"));
    EXPECT_TRUE(test::shows(m_page.get(), QStringLiteral("此任务暂无任何产出")));
    auto* download = m_page->findChild<QWidget*>(QStringLiteral("knowledgeDownload"));
    // The button still reacts with an empty list: it answers with a message instead of starting an
    // export.
    QTest::mouseClick(download, Qt::LeftButton, {}, download->rect().center());
    ASSERT_FALSE(shownToasts(m_page.get()).empty());
    EXPECT_EQ(shownToasts(m_page.get()).front().message, kNothingToDownload);
}

TEST_F(TaskKnowledgePageTest, failedLoadShowsTheErrorViewAndRetryLoads)
{
    GlobalTaskRoutes::refuse(m_backend, "artifacts", "知识库不可用");
    openTask(kDoneTaskId);
    ASSERT_TRUE(waitForView("knowledgeError"));
    EXPECT_TRUE(test::shows(m_page.get(), QStringLiteral("Exception: 知识库不可用")));
    // A failed first load is told by the error view alone; a toast would say the same thing twice.
    EXPECT_TRUE(errorToasts().isEmpty());
    // Lifts the refusal before the click, so the retry gets the task's regular artifacts.
    GlobalTaskRoutes::refuse(m_backend, "artifacts", "");
    auto* retry = m_page->findChild<QWidget*>(QStringLiteral("knowledgeRetry"));
    QTest::mouseClick(retry, Qt::LeftButton, {}, retry->rect().center());
    ASSERT_TRUE(waitForView("knowledgeContent"));
    EXPECT_TRUE(test::shows(m_page.get(), QStringLiteral("创作成果总览")));
}

TEST_F(TaskKnowledgePageTest, failedRefreshKeepsTheListAndSaysSoOnce)
{
    openTask(kDoneTaskId);
    ASSERT_TRUE(waitForView("knowledgeContent"));
    // Kept for comparison by address below: a failed refresh must leave the same widget in place,
    // not build an equal one.
    QWidget* content = m_page->findChild<QWidget*>(QStringLiteral("knowledgeContent"));
    GlobalTaskRoutes::refuse(m_backend, "artifacts", "刷新失败");
    auto* refresh = m_page->findChild<QWidget*>(QStringLiteral("knowledgeRefresh"));
    QTest::mouseClick(refresh, Qt::LeftButton, {}, refresh->rect().center());
    // The toast and the end of loading need not come in the same turn, so both are awaited before
    // the toasts are counted. Comparing the whole list then also catches a second toast.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !errorToasts().isEmpty(); }));
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !m_page->cubit()->state().isLoading; }));
    EXPECT_EQ(errorToasts(), QStringList {QStringLiteral("Exception: 刷新失败")});
    EXPECT_EQ(m_page->findChild<QWidget*>(QStringLiteral("knowledgeContent")), content);
    EXPECT_TRUE(content->isVisible());
    EXPECT_FALSE(m_page->cubit()->state().artifacts.empty());
}

TEST_F(TaskKnowledgePageTest, draftsCompareNewestLeftOldestRightAndTheLatestOpens)
{
    // The oldest draft sits in the middle, so taking the first and last entries as they arrive
    // would compare 10 with 11 instead of 11 with 09.
    GlobalTaskRoutes::setArtifacts(m_backend, kDoneTaskId, Json::array({draftAt("10"), draftAt("09"), draftAt("11")}));
    openTask(kDoneTaskId);
    ASSERT_TRUE(waitForView("knowledgeContent"));
    auto* compare = m_page->findChild<QWidget*>(QStringLiteral("compareVersions"));
    ASSERT_TRUE(compare);
    QTest::mouseClick(compare, Qt::LeftButton, {}, compare->rect().center());
    ASSERT_EQ(m_visits.size(), 1u);
    const Visit& visit = m_visits[0];
    EXPECT_TRUE(visit.withHistory);
    EXPECT_EQ(visit.path, QStringLiteral("/diff_comparison"));
    const QVariantMap extra = visit.extra.toMap();
    EXPECT_EQ(extra.value("title").toString(), QStringLiteral("文本对比"));
    EXPECT_EQ(extra.value("files").toList().size(), 3);
    EXPECT_EQ(extra.value("initialLeftFile").toMap().value("name").toString(), QStringLiteral("稿件11"));
    EXPECT_EQ(extra.value("initialRightFile").toMap().value("name").toString(), QStringLiteral("稿件09"));
    EXPECT_EQ(extra.value("initialLeftFile").toMap().value("content").toString(), QStringLiteral("版本 11"));
    EXPECT_EQ(extra.value("initialLeftFile").toMap().value("language").toString(), QStringLiteral("markdown"));
    EXPECT_TRUE(extra.value("initialLeftFile").toMap().value("lastModified").toDateTime().isValid());

    QString opened;
    // Stands in for the real dialog and notes which artifact was asked for and how many came
    // along. It captures a local by reference, so it is removed right after the click.
    artifactDialogMaker() = [&](const std::vector<KnowledgeArtifact>& all, const KnowledgeArtifact& a, QWidget*,
                                const KnowledgePalette&) {
        opened = a.name + QLatin1Char('/') + QString::number(all.size());
        return new QWidget;
    };
    auto* latest = m_page->findChild<QWidget*>(QStringLiteral("viewLatestDraft"));
    QTest::mouseClick(latest, Qt::LeftButton, {}, latest->rect().center());
    artifactDialogMaker() = {};
    // The name shows that the newest draft was opened, and the 3 that the dialog received the
    // whole list with it.
    EXPECT_EQ(opened, QStringLiteral("稿件11/3"));
    EXPECT_EQ(ModalPanel::openPanels().size(), 1u);
}

TEST_F(TaskKnowledgePageTest, tapOnACardOpensItsDialogOverThePage)
{
    openTask(kDoneTaskId);
    ASSERT_TRUE(waitForView("knowledgeContent"));
    QSignalSpy opened(m_page.get(), &TaskKnowledgePage::artifactDialogOpened);
    m_page->openArtifactDialog(m_page->cubit()->state().artifacts.front());
    // The signal carries the dialog widget as its first argument, and the header is searched
    // inside that.
    ASSERT_EQ(opened.count(), 1);
    // Without a maker put in, the page opens the artifact's own detail dialog, headed by its name.
    auto* header = opened.at(0).at(0).value<QWidget*>()->findChild<ArtifactDialogHeader*>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->titleLabel()->text(), m_page->cubit()->state().artifacts.front().name);
}

TEST_F(TaskKnowledgePageTest, emptyContentViewSaysWhatWillShowThere)
{
    openTask(kDraftTaskId);
    // Built without a load and owned by the test. Its wording differs from the page's own empty
    // view, which speaks of the task having no output.
    std::unique_ptr<QWidget> view(m_page->buildContentView({}));
    EXPECT_TRUE(test::shows(view.get(), QStringLiteral("暂无内容")));
    EXPECT_TRUE(test::shows(view.get(), QStringLiteral("执行任务后，将在此展示所有产出内容")));
}

TEST_F(TaskKnowledgePageTest, routeBuildsThePageForItsTask)
{
    // Fills both the route entry and the dialog maker, as the checks below show; both are global,
    // hence the resets at the end.
    installTaskKnowledgePage();
    std::unique_ptr<QWidget> page(buildRoutePage(QStringLiteral("/ai_studio_v2/task_knowledge_detail"),
                                                 QVariantMap {{"taskId", "6"}, {"taskTitle", "春季新品"}}));
    auto* knowledge = dynamic_cast<TaskKnowledgePage*>(page.get());
    ASSERT_TRUE(knowledge);
    EXPECT_EQ(knowledge->titleText(), QStringLiteral("春季新品"));
    // The page starts loading by itself once built from the route, so the test only has to let
    // events run until artifacts arrive.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !knowledge->cubit()->state().artifacts.empty(); }));
    EXPECT_TRUE(artifactDialogMaker());
    routePages().taskKnowledge = {};
    artifactDialogMaker() = {};
}

} // namespace
} // namespace ltt::studio
