// The two heaviest things a user does, done again and again in one process: a 10 000-block
// article opened in the article editor and closed five times, and a 1 GB video published to
// Douyin three times against the creator sites' stand-in. What the process and its helpers hold
// after the last time, against the first, is what each repetition kept.

#include "process_footprint.h"

#include "backend_fixture.h"
#include "bjh_douyin_fixture.h"
#include "desktop/run_to_end.h"
#include "editor/core/editor_state.h"
#include "editor/view/editor_widget.h"
#include "editor/view_editor_page.h"
#include "editor_core/sample_document.h"
#include "kit/theme.h"
#include "local-backend/media_routes.h"
#include "local-backend/workspace_routes.h"
#include "publishers/douyin_publisher.h"
#include "support/spin.h"
#include "workspace/document_service.h"
#include "workspace/view_list_bloc.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace ltt::bench {
namespace {

namespace ve = workspace::views_event;

constexpr int kArticleOpenings = 5;
constexpr int kDouyinPublishes = 3;
constexpr qint64 kVideoBytes = qint64(1) << 30;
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
    const QString picture = QString::fromStdString(backend::MediaRoutes::address(m_backend.baseUrl(), "picture.png"));
    const QString content = workspace::EditorDocumentJson::encode(editor::bench::sampleDocument(10'000))
                                .replace(QRegularExpression(QStringLiteral(R"(https://cdn\.example\.com/\d+\.png)")), picture);
    const backend::Json seeded = backend::WorkspaceRoutes::addView(
        m_backend, {{"version", "3"}, {"name", "万段长文"}, {"view_type", "article"}, {"content", content.toStdString()}});
    workspace::DocumentEntity row;
    row.id = QString::fromStdString(seeded["id"].get<std::string>());
    row.version = QStringLiteral("3");
    row.doc = content;
    row.name = QStringLiteral("万段长文");
    putRow(row);
    {
        QSignalSpy handled(m_bloc.get(), &workspace::ViewListBloc::eventHandled);
        m_bloc->add(ve::Initial {});
        ASSERT_TRUE(test::spinUntil([&] { return handled.count() >= 1; }, 60'000));
    }
    const auto views = m_bloc->state().views;
    const auto target = std::find_if(views.begin(), views.end(),
                                     [&](const workspace::ViewEntity& view) { return view.id.toStdString() == seeded["id"]; });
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
    QFile videoFile(folder.filePath(QStringLiteral("v.mp4")));
    // An MP4 file's first box, then a sparse gigabyte, as `truncate -s 1G` makes it.
    ASSERT_TRUE(videoFile.open(QIODevice::WriteOnly));
    videoFile.write(QByteArray("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00" "isommp41", 24));
    ASSERT_TRUE(videoFile.resize(kVideoBytes));
    videoFile.close();
    QFile coverFile(folder.filePath(QStringLiteral("cover.jpg")));
    ASSERT_TRUE(coverFile.open(QIODevice::WriteOnly));
    coverFile.write(QByteArray("\xFF\xD8\xFF\xE0 cover", 10));
    coverFile.close();

    Footprint first;
    Footprint last;
    for (int time = 1; time <= kDouyinPublishes; ++time) {
        publish::ViewDouyinEntity post;
        post.id = QStringLiteral("600%1").arg(time);
        post.name = QStringLiteral("周末的海边");
        post.videoDesc = QStringLiteral("日落");
        post.publicType = 0;
        post.allowSave = 1;
        post.immediatelyPublish = true;
        publish::ViewDouyinMedia video;
        video.mediaType = QStringLiteral("video");
        video.mediaURL = videoFile.fileName();
        publish::ViewDouyinMedia cover;
        cover.mediaType = QStringLiteral("image");
        cover.mediaURL = coverFile.fileName();
        post.viewDouyinMedia = std::vector {video, cover};
        publish::ViewDouyinCookieEntity link;
        link.platformEntity = siteAccount(QStringLiteral("douyin"), QStringLiteral("sessionid_ss"), QStringLiteral("douyin-session-bench"));
        post.viewDouyinCookies = std::vector {link};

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
