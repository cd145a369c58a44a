// The two heaviest things a user does, done again and again in one process: a 10 000-block
// article opened in the article editor and closed five times, and a 1 GB video published to
// Douyin three times against the creator sites' stand-in. What the process and its helpers hold
// after the last time, against the first, is what each repetition kept.

#include "process_footprint.h"

#include "flow_inputs.h"
#include "backend_fixture.h"
#include "bjh_douyin_fixture.h"
#include "desktop/run_to_end.h"
#include "editor/core/editor_state.h"
#include "editor/view/editor_widget.h"
#include "editor/view_editor_page.h"
#include "kit/theme.h"
#include "publishers/douyin_publisher.h"
#include "support/spin.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace ltt::bench {
namespace {

namespace ve = workspace::views_event;

constexpr int kArticleOpenings = 5;
constexpr int kDouyinPublishes = 3;
// Loopback moves a gigabyte in seconds; a loaded machine may take minutes.
constexpr int kRunBoundMs = 600'000;

Footprint report(const char* what, int time)
{
    const Footprint plain = footprint();
    const Footprint now = keptFootprint();
    std::printf("memory-soak %s after time %d: %.1f MiB proportional, %.1f MiB anonymous, %.1f MiB anonymous kept\n", what, time,
                plain.pss, plain.anonymousMiB, now.anonymousMiB);
    std::fflush(stdout);
    return now;
}

void reportGrowth(const char* what, const Footprint& first, const Footprint& last)
{
    std::printf("memory-soak %s growth: %.1f MiB anonymous kept (goal <= 10 MiB)\n", what, last.anonymousMiB - first.anonymousMiB);
}

class ArticleOpenings : public workspace::test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ThemeController::instance().setBrightness(Brightness::light, false);
        UserWorkspace workspace;
        workspace.id = QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId);
        m_bloc = std::make_shared<workspace::ViewListBloc>(workspace, m_registry);
    }
    void TearDown() override
    {
        m_page.reset();
        m_bloc->close();
        BackendTest::TearDown();
    }

    QTemporaryDir m_shortcuts;
    std::shared_ptr<workspace::ViewListBloc> m_bloc;
    std::unique_ptr<editor::ViewEditorPage> m_page;
};

TEST_F(ArticleOpenings, aTenThousandBlockArticleOpenedAndClosedFiveTimes)
{
    const QString seededId = seedTenThousandBlockArticle(m_backend, [this](const workspace::DocumentEntity& row) { putRow(row); });
    {
        QSignalSpy handled(m_bloc.get(), &workspace::ViewListBloc::eventHandled);
        m_bloc->add(ve::Initial {});
        ASSERT_TRUE(test::spinUntil([&] { return handled.count() >= 1; }, 60'000));
    }
    const auto views = m_bloc->state().views;
    const auto target = std::find_if(views.begin(), views.end(),
                                     [&](const workspace::ViewEntity& view) { return view.id == seededId; });
    ASSERT_NE(target, views.end());

    Footprint first;
    Footprint last;
    for (int time = 1; time <= kArticleOpenings; ++time) {
        editor::ViewEditorPageOptions options;
        options.views = m_bloc;
        options.documents = std::make_shared<workspace::DocumentService>(m_registry);
        const QString folder = m_shortcuts.path();
        options.editor.shortcutsFolder = [folder]() -> QCoro::Task<QString> { co_return folder; };
        m_page = std::make_unique<editor::ViewEditorPage>(options);
        m_page->resize(1200, 800);
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        m_bloc->add(ve::UpdateView {*target, {{QStringLiteral("isSelected"), true}}});
        ASSERT_TRUE(test::spinUntil([&] { return m_page->openViewId() == target->id && m_page->editorPage(); }, 120'000))
            << "time " << time << ": the article never opened";
        editor::EditorWidget* editor = m_page->editorPage()->editor();
        ASSERT_TRUE(test::spinUntil([&] { return editor->state().document().root().children().size() == 10'000u; }, 120'000));
        QTest::keyClick(editor->viewport(), Qt::Key_End, Qt::ControlModifier);
        test::spinFor(200);
        // Closed as the window closes a page: the page goes, and what it handed to deleteLater with it.
        m_page.reset();
        m_bloc->add(ve::UpdateView {*target, {{QStringLiteral("isSelected"), false}}});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::spinFor(300);
        last = report("article", time);
        if (time == 1)
            first = last;
    }
    reportGrowth("article", first, last);
}

class DouyinPublishes : public test::BjhDouyinPublishTest {};

TEST_F(DouyinPublishes, aGigabyteVideoPublishedThreeTimes)
{
    m_sites.setRecording(false);
    QTemporaryDir folder;
    const std::optional<publish::ViewDouyinEntity> made = gigabyteDouyinPost(
        QDir(folder.path()), QStringLiteral("6001"),
        siteAccount(QStringLiteral("douyin"), QStringLiteral("sessionid_ss"), QStringLiteral("douyin-session-bench")));
    ASSERT_TRUE(made) << "the video could not be written";
    Footprint first;
    Footprint last;
    for (int time = 1; time <= kDouyinPublishes; ++time) {
        // The same files each time, as a user publishes one work again; each run a post of its own.
        publish::ViewDouyinEntity post = *made;
        post.id = QStringLiteral("600%1").arg(time);
        m_reports.clear();
        auto run = publishers::publishDouyin(post, recorder());
        ASSERT_NO_THROW(test::runToEnd(std::move(run), kRunBoundMs)) << "time " << time;
        ASSERT_FALSE(m_reports.empty()) << "time " << time << ": the run did not report";
        ASSERT_EQ(m_reports.back().report.status, QStringLiteral("success")) << "time " << time << ": " << firstRefusal("douyin");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::spinFor(300);
        last = report("douyin", time);
        if (time == 1)
            first = last;
    }
    reportGrowth("douyin", first, last);
}

} // namespace
} // namespace ltt::bench
