// Screenshots of the views around a creation and of the side column in both themes, in the
// build's gallery/creation_views_screens, to be looked at.

#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/charts_panel.h"
#include "creation/instant/ui/creation_action_button.h"
#include "creation/instant/ui/creation_content_view.h"
#include "creation/instant/ui/creation_parameters_view.h"
#include "creation/instant/ui/creation_sources_strip.h"
#include "creation/instant/ui/creation_topic_header.h"
#include "creation/instant/ui/media_preview_dialogs.h"
#include "creation/instant/ui/media_result_panels.h"
#include "creation/instant/ui/network_image_view.h"
#include "local-backend/media_routes.h"
#include "kit/modal_panel.h"
#include "kit/theme.h"
#include "support/screenshots.h"
#include "side_column_fixture.h"

#include <QDir>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;

// Each bar point carries its own x label and y value, under "datasets" and "dataPoints".
const char* const kGalleryBar = R"({"chart_type":"bar","title":"月度阅读量","datasets":[
    {"label":"阅读","color":"#4CAF50","dataPoints":[{"x":"一月","y":3},{"x":"二月","y":5},{"x":"三月","y":4}]}]})";
// The radar form differs: labels stand once in "categories", and "values" match them by position,
// five to five, so 8 belongs to the first. Its key is spelled "dataSets", with a capital S.
const char* const kGalleryRadar = R"({"chart_type":"radar","title":"文章综合评分","categories":["原创性","可读性","结构","深度","时效"],
    "dataSets":[{"label":"本文","values":[8,7,9,6,8],"color":"#673AB7"}]})";

// Shared steps for a picture: wait for the images, give the widget a themed background, then grab
// it into a file named after the theme.
class CreationViewsGallery : public SideColumnFixture {
protected:
    // The order matters: the chart dialog below opens charts()[1], the radar.
    std::vector<ChartRecord> charts() const
    {
        return {{QStringLiteral("bar"), QString::fromUtf8(kGalleryBar)}, {QStringLiteral("radar"), QString::fromUtf8(kGalleryRadar)}};
    }
    // Looks for the image views again on each pass, so ones created while waiting count too.
    // Hidden views are skipped, as they need not load for the picture. The outcome of the wait is
    // ignored: an image that never arrives leaves a gap in the shot but does not fail the test.
    // The final spin gives the layout and painting time to catch up.
    static void waitForPictures(QWidget* root)
    {
        spinUntil([root] {
            for (NetworkImageView* view : root->findChildren<NetworkImageView*>())
                if (view->isVisible() && !view->hasPicture())
                    return false;
            return true;
        });
        spinFor(60);
    }
    // Reads the surface colour once, so it has to be called after setBrightness; a later theme
    // switch would not change this palette.
    static void paintBackground(QWidget* widget)
    {
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, applicationTheme().colorScheme.surface);
        widget->setPalette(palette);
    }
    // Returns nothing because ASSERT_TRUE needs a void function. A failed save is recorded and
    // ends this helper, while the calling test goes on to its next shot. Name "page" in dark gives
    // "page-dark.png".
    void save(QWidget* widget, const QString& name, Brightness brightness) const
    {
        const QString suffix = brightness == Brightness::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png");
        ASSERT_TRUE(widget->grab().toImage().save(screens + QLatin1Char('/') + name + suffix));
    }

    QString screens = ltt::test::galleryFolder(QStringLiteral("creation_views_screens"));
};

TEST_F(CreationViewsGallery, thePageAroundACreationInBothThemes)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        // The theme is set before any widget is made, and each pass builds the whole page anew, so
        // nothing keeps colours from the pass before.
        ThemeController::instance().setBrightness(brightness, false);
        // Both states are declared before the page because the content views work on them: locals
        // are destroyed in reverse order, so the page and its views go first.
        InstantCreationPageState live(nullptr);
        live.resetCreationView(QStringLiteral("城市夜跑"));
        InstantCreationPageState finished(nullptr);
        const QString text = QStringLiteral("# 城市夜跑\n\n夜跑正在成为年轻人的新社交方式。\n\n## 要点\n\n- 安全第一\n- 结伴同行");
        finished.update([&](InstantCreationPageData& d) {
            d.textChunks = {{QStringLiteral("text_chunk"), {}, {}, text}};
            // The optional needs a value before its fields can be written through the arrow.
            d.callRecord = QdwIMAiCardCallRecord {};
            d.callRecord->id = QStringLiteral("c1");
            d.callRecord->rawRequest = QString::fromUtf8(R"({"inputs":{"query":"城市夜跑","style":"幽默","tone":"轻松","length":"800字"}})");
            d.isFinished = true;
        });

        QWidget page;
        page.resize(1180, 1500);
        paintBackground(&page);
        // The column layouts get their owner through addLayout and the widgets have the page as
        // parent, so everything on the heap goes when the page leaves scope.
        auto* row = new QHBoxLayout(&page);
        auto* left = new QVBoxLayout;
        left->addWidget(new CreationTopicHeader(QStringLiteral("城市夜跑：年轻人的新社交方式"), {}, &page));
        auto* liveView = new CreationContentView(live, &page);
        left->addWidget(liveView);
        // This piece arrives after the view was built, so the view has to move from its
        // placeholder to the running text by itself. The finished view next to it gets its
        // complete state from the start.
        live.update([](InstantCreationPageData& d) { d.textChunks.push_back({QStringLiteral("text_chunk"), {}, {}, QStringLiteral("夜跑正在成为")}); });
        left->addWidget(new CreationContentView(finished, &page));
        std::vector<SearchContext> contexts;
        // Six sources are enough for the strip to add its "more" card, and the long title shows
        // how text is cut.
        for (int i = 1; i <= 6; ++i)
            contexts.push_back({QStringLiteral("第 %1 篇来源：城市夜跑的兴起与安全建议，一篇很长的标题会被截断").arg(i),
                                QStringLiteral("https://news%1.example.com/a").arg(i), QStringLiteral("摘要"), i, std::nullopt});
        left->addWidget(new CreationSourcesStrip(contexts, {}, &page));
        left->addWidget(new CreationParametersView(finished.data().callRecord, {}, &page));
        left->addStretch(1);
        row->addLayout(left, 1);

        auto* side = new QVBoxLayout;
        CreationActionButton::Options chartsAction;
        chartsAction.label = QStringLiteral("生成图表");
        chartsAction.showsCost = true;
        chartsAction.badge = QStringLiteral("NEW");
        // The co_return makes the empty lambda a coroutine, as the return type demands. The
        // picture needs the button's look, not its work.
        chartsAction.action = []() -> QCoro::Task<> { co_return; };
        side->addWidget(new CreationActionButton(chartsAction, &page));
        auto* chartsPanel = new ChartsPanel(QStringLiteral("城市夜跑"), ChartsPanel::kContentTitle, ChartsPanel::kEmptyText, &page);
        chartsPanel->setCharts(charts());
        side->addWidget(chartsPanel);
        auto* empty = new ChartsPanel(QStringLiteral("城市夜跑"), ChartsPanel::kScoreTitle, ChartsPanel::kEmptyText, &page);
        // Finished without charts, which shows the empty text, unlike the filled panel above.
        empty->setFinished(true);
        side->addWidget(empty);
        auto* web = new ImageResultPanel(ImageResultPanel::webPictures(QStringLiteral("城市夜跑"), {}), &page);
        web->setImages(pictures(6));
        side->addWidget(web);
        side->addStretch(1);
        row->addLayout(side);

        auto* third = new QVBoxLayout;
        // Gets neither pictures nor a finished flag, so this panel is caught while still waiting.
        // The video panels below show the filled and the empty finished state.
        auto* running = new ImageResultPanel(ImageResultPanel::pixabayPictures(QStringLiteral("城市夜跑"), {}), &page);
        third->addWidget(running);
        auto* video = new VideoResultPanel(QStringLiteral("城市夜跑"), QStringLiteral("assets/icons/creation/empty_media.svg"), &page);
        video->setVideos(videos(3));
        third->addWidget(video);
        auto* noVideo = new VideoResultPanel(QStringLiteral("城市夜跑"), QStringLiteral("assets/icons/creation/empty_media.svg"), &page);
        noVideo->setFinished(true);
        third->addWidget(noVideo);
        third->addStretch(1);
        row->addLayout(third);

        // Has to come before the wait, which counts visible views alone; before show() none is
        // visible and the wait would end at once.
        page.show();
        waitForPictures(&page);
        save(&page, QStringLiteral("page"), brightness);
    }
}

TEST_F(CreationViewsGallery, theThreePreviewDialogs)
{
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        QWidget window;
        window.resize(1280, 800);
        paintBackground(&window);
        window.show();
        const std::vector<ReferenceImage> list = pictures(7);
        // Opens on the second of seven pictures, so there is a neighbour on both sides.
        ImagePreviewDialog::open(&window, list, list[1], QStringLiteral("城市夜跑：年轻人的新社交方式"), {}, {});
        spinFor(150);
        waitForPictures(&window);
        save(&window, QStringLiteral("picture-dialog"), brightness);
        // The last open panel is the one just opened. back() needs a non-empty list, so this
        // relies on the dialog having registered itself.
        ModalPanel::openPanels().back()->close();
        // Lets the closing finish, so that the old dialog is not still in the next picture.
        spinFor(50);

        const std::vector<PixabayVideo> clips = videos(4);
        VideoPreviewDialog::open(&window, clips, clips[0], QStringLiteral("城市夜跑"), {});
        spinFor(150);
        waitForPictures(&window);
        save(&window, QStringLiteral("video-dialog"), brightness);
        ModalPanel::openPanels().back()->close();
        spinFor(50);

        // The two calls to charts() return separate lists, so the chosen chart equals an entry of
        // the first list without being the same object. No wait for pictures follows, as the
        // charts are drawn from JSON.
        ChartPreviewDialog::open(&window, charts(), charts()[1], QStringLiteral("城市夜跑"), {});
        spinFor(150);
        save(&window, QStringLiteral("chart-dialog"), brightness);
        ModalPanel::openPanels().back()->close();
        spinFor(50);
    }
}

} // namespace
} // namespace ltt::creation::test
