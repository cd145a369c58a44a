// Pictures of the publish page for a person to look at (build/gallery): the grid, the list with
// an article, a video without and with its video, in both themes.

#include "publish_page_fixture.h"

#include "editor/document_editor.h"
#include "publish/page/publish_preview.h"
#include "support/test_paths.h"

#include <QDir>

namespace ltt::publish::test {
namespace {

// shoot() selects a view, opens a page on it, waits and hands over to picture(), which grabs
// whatever m_page shows. The grid has no selection to wait for, so the test opens that page itself
// and calls picture() directly.
class PublishPageGallery : public PublishPageTest {
protected:
    void picture(const QString& name, Brightness brightness)
    {
        QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
        // The name and the theme make the file name: "grid" in the dark theme gives
        // publish_page_grid_dark.png, so the two passes do not overwrite each other.
        const QString file = ltt::test::buildPath(QStringLiteral("gallery/publish_page_%1_%2.png")
                                                      .arg(name, brightness == Brightness::dark ? "dark" : "light"));
        EXPECT_TRUE(m_page->grab().save(file));
    }
    // The list layout with the view at `index` selected, once `ready` holds.
    void shoot(std::size_t index, const QString& name, const std::function<bool()>& ready, Brightness brightness)
    {
        // The view is selected before the page is made, so the page comes up with it already open.
        // The index refers to the list as it stands now, so the caller must know its order.
        handle(ve::UpdateView {m_views->state().views[index], {{QStringLiteral("isSelected"), true}}});
        openPage(1280, 800);
        ASSERT_TRUE(spinUntil(ready)) << name.toStdString();
        QCoreApplication::processEvents();
        picture(name, brightness);
        // Dropped after the picture, so the next shot builds its page from the start in its own
        // theme and selection.
        m_page.reset();
    }
};

TEST_F(PublishPageGallery, gridListArticleAndVideoInBothThemes)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Twelve days back is beyond the past 7 days but within the past 30, so the grid shows a
    // second date group below today's.
    const QString older = QDate::currentDate().addDays(-12).toString(QStringLiteral("yyyy-MM-dd"));
    // Makes the articles 61 to 64. The first two are dated today, the other two carry the older
    // date.
    for (int i = 0; i < 4; ++i) {
        backend::WorkspaceRoutes::addView(m_backend, {{"id", std::to_string(61 + i)},
                                                      {"name", "春天的第 " + std::to_string(i + 1) + " 篇随笔"},
                                                      {"created_at_format", toStd(i < 2 ? today : older)},
                                                      {"content", toStd(documentText(QStringLiteral("窗外的玉兰开了，风里带着一点暖意。")))}});
    }
    // This video has no media row, so the page offers the upload box. The next one has a stored
    // video and shows the player frame.
    backend::WorkspaceRoutes::addView(m_backend, {{"id", "70"}, {"name", "城市夜景延时"}, {"view_type", "video"},
                                                  {"created_at_format", toStd(today)}});
    backend::WorkspaceRoutes::addView(
        m_backend, {{"id", "71"}, {"name", "海边的日落"}, {"view_type", "video"}, {"created_at_format", toStd(today)},
                    {"view_media", backend::Json::array({{{"id", "9"}, {"user_workspace_id", "1"}, {"uuid", "m9"}, {"view_id", "71"},
                                                          {"media_type", "video"}, {"media_url", "/videos/sunset.mp4"},
                                                          {"description", ""}, {"sort_order", 0}}})}});
    // The views were added to the back end directly and not through seed(), so the list has to be
    // told to load them.
    handle(ve::Initial {});
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        // Set before the page opens, so the grid is its first layout. The single-work pictures
        // below need the list layout instead.
        m_appearance->setGridView(true);
        openPage(1280, 800);
        QCoreApplication::processEvents();
        picture(QStringLiteral("grid"), brightness);
        m_page.reset();

        m_appearance->setGridView(false);
        // Newest first: the video with its video, the one without, then the articles.
        shoot(2, QStringLiteral("article"), [&] { return m_page->findChild<editor::DocumentEditor*>() != nullptr; }, brightness);
        shoot(1, QStringLiteral("video_upload"), [&] { return m_page->findChild<VideoUploadBox*>() != nullptr; }, brightness);
        shoot(0, QStringLiteral("video_player"), [&] { return m_page->findChild<VideoPlayerFrame*>() != nullptr; }, brightness);
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::publish::test
