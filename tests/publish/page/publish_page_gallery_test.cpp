// Pictures of the publish page for a person to look at (build/gallery): the grid, the list with
// an article, a video without and with its video, in both themes.

#include "publish_page_fixture.h"

#include "editor/document_editor.h"
#include "publish/page/publish_preview.h"
#include "support/test_paths.h"

#include <QDir>

namespace ltt::publish::test {
namespace {

class PublishPageGallery : public PublishPageTest {
protected:
    void picture(const QString& name, Brightness brightness)
    {
        QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
        const QString file = ltt::test::buildPath(QStringLiteral("gallery/publish_page_%1_%2.png")
                                                      .arg(name, brightness == Brightness::dark ? "dark" : "light"));
        EXPECT_TRUE(m_page->grab().save(file));
    }
};

TEST_F(PublishPageGallery, gridListArticleAndVideoInBothThemes)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString older = QDate::currentDate().addDays(-12).toString(QStringLiteral("yyyy-MM-dd"));
    for (int i = 0; i < 4; ++i) {
        backend::WorkspaceRoutes::addView(m_backend, {{"id", std::to_string(61 + i)},
                                                      {"name", "春天的第 " + std::to_string(i + 1) + " 篇随笔"},
                                                      {"created_at_format", toStd(i < 2 ? today : older)},
                                                      {"content", toStd(documentText(QStringLiteral("窗外的玉兰开了，风里带着一点暖意。")))}});
    }
    backend::WorkspaceRoutes::addView(m_backend, {{"id", "70"}, {"name", "城市夜景延时"}, {"view_type", "video"},
                                                  {"created_at_format", toStd(today)}});
    backend::WorkspaceRoutes::addView(
        m_backend, {{"id", "71"}, {"name", "海边的日落"}, {"view_type", "video"}, {"created_at_format", toStd(today)},
                    {"view_media", backend::Json::array({{{"id", "9"}, {"user_workspace_id", "1"}, {"uuid", "m9"}, {"view_id", "71"},
                                                          {"media_type", "video"}, {"media_url", "/videos/sunset.mp4"},
                                                          {"description", ""}, {"sort_order", 0}}})}});
    handle(ve::Initial {});
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        m_appearance->setGridView(true);
        openPage(1280, 800);
        QCoreApplication::processEvents();
        picture(QStringLiteral("grid"), brightness);
        m_page.reset();

        m_appearance->setGridView(false);
        handle(ve::UpdateView {m_views->state().views[2], {{QStringLiteral("isSelected"), true}}});
        openPage(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return m_page->findChild<editor::DocumentEditor*>() != nullptr; }));
        QCoreApplication::processEvents();
        picture(QStringLiteral("article"), brightness);
        m_page.reset();

        handle(ve::UpdateView {m_views->state().views[1], {{QStringLiteral("isSelected"), true}}});
        openPage(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return m_page->findChild<VideoUploadBox*>() != nullptr; }));
        QCoreApplication::processEvents();
        picture(QStringLiteral("video_upload"), brightness);
        m_page.reset();

        handle(ve::UpdateView {m_views->state().views[0], {{QStringLiteral("isSelected"), true}}});
        openPage(1280, 800);
        ASSERT_TRUE(spinUntil([&] { return m_page->findChild<VideoPlayerFrame*>() != nullptr; }));
        QCoreApplication::processEvents();
        picture(QStringLiteral("video_player"), brightness);
        m_page.reset();
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::publish::test
