// The side column's charts, pictures and videos with their preview dialogs, offscreen, against
// the local back end's media stand-in (and a second one for thumbnails from another origin).

#include "creation/instant/media_formats.h"
#include "creation/instant/ui/charts_panel.h"
#include "creation/instant/ui/chart_error_view.h"
#include "creation/instant/ui/hover_builder.h"
#include "creation/instant/ui/media_links.h"
#include "creation/instant/ui/media_preview_dialogs.h"
#include "creation/instant/ui/media_result_panels.h"
#include "creation/instant/ui/network_image_view.h"
#include "creation/instant/ui/source_site_chip.h"
#include "creation/instant/ui/zoom_pan_view.h"
#include "creation/charts/ui/chart_frame.h"
#include "desktop/network_video_player.h"
#include "local-backend/media_routes.h"
#include "kit/buttons.h"
#include "kit/modal_panel.h"
#include "kit/toasts.h"
#include "settings/url_opener.h"
#include "side_column_fixture.h"
#include "workspace/image_cache_manager.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

using backend::MediaRoutes;
using ltt::test::spinUntil;

// One data set with three points, enough for a drawn chart frame. The text is UTF-8 and is turned
// into a QString where it is used.
const char* const kBarChart = R"({"chart_type":"bar","title":"月度销量","datasets":[
    {"label":"A","color":"#4CAF50","dataPoints":[{"x":"一月","y":3},{"x":"二月","y":5},{"x":"三月","y":2}]}]})";
const char* const kPieChart = R"({"chart_type":"pie","title":"渠道占比","sections":[
    {"value":45,"label":"搜索","color":"#3F51B5"},{"value":30,"label":"社交","color":"#009688"},{"value":25,"label":"直接","color":"#FFC107"}]})";

// Adds a second back end that serves the video thumbnails, a shown window for panels and dialogs
// to open on, and a list of the links handed to the system. Tests click through a panel or dialog
// and then look at the opened dialog, the recorded links or the requests the back ends received.
class SideColumnTest : public SideColumnFixture {
protected:
    void SetUp() override
    {
        SideColumnFixture::SetUp();
        // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs without the second back end.
        ASSERT_GT(m_thumbnails.start(), 0);
        window.resize(1280, 860);
        window.show();
        // Records the address instead of starting a browser; returning true reports the link as
        // opened.
        settings::setUrlOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The opener holds this fixture's address, so it goes first. The second back end is
        // stopped last, after the base has closed the dialogs that may show its thumbnails.
        settings::setUrlOpener({});
        SideColumnFixture::TearDown();
        m_thumbnails.stop();
    }
    // Hides the base's version with its origin parameter, so that a plain videos(n) in these tests
    // takes its thumbnails from the second back end.
    std::vector<PixabayVideo> videos(int count) const
    {
        return SideColumnFixture::videos(count, QString::fromStdString(m_thumbnails.baseUrl()));
    }
    template <typename Dialog>
    Dialog* openDialog() const
    {
        // Waits for a panel to be open, then takes the last in the list. The result is null when
        // none opens or when its content is of another type, so callers assert on it before use.
        if (!spinUntil([] { return !ModalPanel::openPanels().empty(); }))
            return nullptr;
        return qobject_cast<Dialog*>(ModalPanel::openPanels().back()->content());
    }
    static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

    // Thumbnails come from another origin than the page.
    backend::LocalBackend m_thumbnails;
    QWidget window;
    QStringList opened;
};

TEST_F(SideColumnTest, aPicturePanelShowsTheFirstLargeAndUpToFourTilesTheLastOfThemForMore)
{
    struct Case {
        int pictures;
        int tiles;
        QString more;
    };
    // The first picture is the large one and up to four more get tiles: 4 pictures give 1 + 3 and
    // no text. From 5 on there are 4 tiles, and the number in the text is the total: 9 pictures
    // say 9, not the 4 left without a tile.
    for (const Case& c : {Case {1, 0, {}}, Case {4, 3, {}}, Case {5, 4, QStringLiteral("查看更多 5")}, Case {9, 4, QStringLiteral("查看更多 9")}}) {
        ImageResultPanel panel(ImageResultPanel::webPictures(QStringLiteral("话题"), {}));
        panel.setImages(pictures(c.pictures));
        EXPECT_EQ(panel.shows(), MediaPanelShows::items);
        ASSERT_NE(panel.largeItem(), nullptr);
        EXPECT_EQ(int(panel.tiles().size()), c.tiles) << c.pictures;
        EXPECT_EQ(panel.moreText(), c.more) << c.pictures;
    }
}

TEST_F(SideColumnTest, theMoreTileOpensTheDialogAtTheFirstPictureWithAllOfThemInItsGrid)
{
    // Made with new and a parent: the window owns the panel and deletes it.
    auto* panel = new ImageResultPanel(ImageResultPanel::pixabayPictures(QStringLiteral("话题"), {}), &window);
    panel->setImages(pictures(9));
    panel->show();
    // The last tile sits where the fifth picture would be, yet the dialog must open at the first
    // one.
    click(panel->tiles().back());
    auto* dialog = openDialog<ImagePreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->tiles().size(), 9u);
    // A second call of pictures(9) builds equal records, so comparing by value is enough.
    EXPECT_EQ(dialog->selected(), pictures(9).front());
    EXPECT_TRUE(dialog->tiles().front()->isSelected());
    EXPECT_EQ(dialog->title(), QStringLiteral("话题"));
}

TEST_F(SideColumnTest, placeholdersWhileRunningTheNoticeOnceFinishedEachPanelWithItsOwnTexts)
{
    ImageResultPanel web(ImageResultPanel::webPictures(QStringLiteral("话题"), {}));
    ImageResultPanel pixabay(ImageResultPanel::pixabayPictures(QStringLiteral("话题"), {}));
    VideoResultPanel video(QStringLiteral("话题"), QStringLiteral("assets/icons/creation/empty_media.svg"));
    // Goes through the common base type: with no items given, each panel shows placeholders until
    // setFinished(true) turns them into the notice.
    for (MediaResultPanel* panel : std::initializer_list<MediaResultPanel*> {&web, &pixabay, &video}) {
        EXPECT_EQ(panel->shows(), MediaPanelShows::placeholders);
        panel->setFinished(true);
        EXPECT_EQ(panel->shows(), MediaPanelShows::empty);
    }
    // Finds the notice as a child widget, which is there once the panel shows the empty state.
    const auto notice = [](QWidget& panel) { return panel.findChild<ChartErrorView*>()->text(); };
    EXPECT_EQ(notice(web), QStringLiteral("图片解析失败"));
    EXPECT_EQ(notice(pixabay), QStringLiteral("没有找到图片"));
    EXPECT_EQ(notice(video), QStringLiteral("没有找到视频"));
    EXPECT_EQ(web.findChild<ChartErrorView*>()->boxSize(), QSize(288, 44));
}

TEST_F(SideColumnTest, picturesComeThroughTheCacheAndOneThatCannotBeHadShowsTheErrorPicture)
{
    std::vector<ReferenceImage> list = pictures(2);
    list[1].url = media("missing.png");
    ImageResultPanel panel(ImageResultPanel::webPictures(QStringLiteral("话题"), {}), &window);
    panel.setImages(list);
    panel.show();
    auto* large = panel.largeItem()->findChild<NetworkImageView*>();
    auto* tile = panel.tiles().front()->findChild<NetworkImageView*>();
    ASSERT_TRUE(large && tile);
    // hasPicture() also turns true for the error picture, so this waits until both views are
    // settled; showsError() then tells them apart.
    ASSERT_TRUE(spinUntil([&] { return large->hasPicture() && tile->hasPicture(); }));
    EXPECT_TRUE(large->hasPicture());
    EXPECT_FALSE(large->showsError());
    EXPECT_TRUE(tile->showsError());
    EXPECT_TRUE(tile->hasPicture()) << "the error picture";
    // The cache is asked by the picture's address, query included, as that is what was fetched.
    EXPECT_TRUE(m_service->getImageCacheManager()->cachedFile(list[0].url)) << "reopening does not fetch again";
    // An absent header reads as empty here: web pictures are asked for without a referer, unlike
    // the video thumbnails in the next test.
    EXPECT_TRUE(m_backend.requests("/local/media/picture.png").front().header("Referer").empty());
}

TEST_F(SideColumnTest, videoThumbnailsAreFetchedWithTheirOriginAsReferer)
{
    VideoResultPanel panel(QStringLiteral("话题"), QStringLiteral("assets/icons/creation/empty_media.svg"), &window);
    panel.setVideos(videos(2));
    panel.show();
    auto* large = panel.largeItem()->findChild<NetworkImageView*>();
    // Testing the pointer inside the condition turns a missing view into a failed wait instead of
    // a crash.
    ASSERT_TRUE(spinUntil([&] { return large && large->hasPicture(); }));
    const auto requests = m_thumbnails.requests("/local/media/thumbnail.jpg");
    ASSERT_FALSE(requests.empty());
    // The referer is the origin of the thumbnail's own server. The video's page lives on the other
    // back end, so sending the page's origin would not match.
    EXPECT_EQ(requests.front().header("Referer"), m_thumbnails.baseUrl());
    // Text without an origin comes back unchanged.
    EXPECT_EQ(refererOf(QStringLiteral("not a url")), QStringLiteral("not a url"));
}

TEST_F(SideColumnTest, anotherVideoInTheDialogStartsANewPlayerForItsAddress)
{
    auto* panel = new VideoResultPanel(QStringLiteral("话题"), QStringLiteral("assets/icons/creation/empty_media.svg"), &window);
    const std::vector<PixabayVideo> list = videos(3);
    panel->setVideos(list);
    panel->show();
    click(panel->largeItem());
    auto* dialog = openDialog<VideoPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    // A QPointer becomes null when its object is destroyed, which is how the test sees the old
    // player go.
    QPointer<desktop::NetworkVideoPlayer> first = dialog->player();
    ASSERT_TRUE(first);
    // The dialog plays the medium address, not the large one; the two differ in their query.
    EXPECT_EQ(first->url(), list[0].mediumUrl);
    EXPECT_EQ(dialog->chip()->label(), hostLabelOf(list[0].pageUrl));
    click(dialog->tiles()[2]);
    EXPECT_EQ(dialog->selected(), list[2]);
    // Waits, as the old player need not be gone when the click returns. The new player is asked
    // for afresh below because the dialog has replaced it.
    ASSERT_TRUE(spinUntil([&] { return first.isNull(); }));
    ASSERT_NE(dialog->player(), nullptr);
    EXPECT_EQ(dialog->player()->url(), list[2].mediumUrl);
    EXPECT_TRUE(dialog->tiles()[2]->isSelected());
    EXPECT_FALSE(dialog->tiles()[0]->isSelected());
    ASSERT_NE(dialog->actionButton(VideoPreviewDialog::kDownloadTip), nullptr);
}

TEST_F(SideColumnTest, thePictureDialogsButtonsActOnThePictureOnShowAndATapOpensItsPage)
{
    const std::vector<ReferenceImage> list = pictures(3);
    std::vector<ReferenceImage> quoted;
    ImageQuoteCallback onQuote = [&](ReferenceImage image) -> QCoro::Task<> {
        quoted.push_back(image);
        co_return;
    };
    std::vector<ReferenceImage> chosen;
    // Opens at the first picture. The selection callback must stay silent about that: after the
    // click on the second tile, chosen holds that one picture and nothing before it.
    ImagePreviewDialog::open(&window, list, list[0], QStringLiteral("话题"), [&](const ReferenceImage& i) { chosen.push_back(i); }, onQuote);
    auto* dialog = openDialog<ImagePreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    click(dialog->tiles()[1]);
    EXPECT_EQ(chosen, std::vector<ReferenceImage> {list[1]});
    // Buttons are looked up by their tooltip text; a null result means that the dialog has no such
    // button.
    for (const QString& tip : {ImagePreviewDialog::kSyncTip, ImagePreviewDialog::kDownloadTip, ImagePreviewDialog::kQuoteTip})
        ASSERT_NE(dialog->actionButton(tip), nullptr) << tip.toStdString();
    // The quote must carry the second picture, which was picked by the tile, and not the one the
    // dialog was opened with.
    click(dialog->actionButton(ImagePreviewDialog::kQuoteTip));
    ASSERT_TRUE(spinUntil([&] { return !quoted.empty(); }));
    EXPECT_EQ(quoted.front(), list[1]);
    click(dialog->actionButton(ImagePreviewDialog::kDownloadTip));
    ASSERT_TRUE(spinUntil([&] { return !QDir(folder.path()).entryList(QDir::Files).isEmpty(); }));
    // The fixture's clock gives 1700000000000, and the second entry of pictures() is picture.jpg,
    // hence the extension.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList {QStringLiteral("1700000000000.jpg")});
    // The file can be there before the action has finished, so the closing of the loading dialog
    // is waited for on its own.
    EXPECT_TRUE(spinUntil([&] { return openLoadingDialogCount(&window) == 0; }));

    click(dialog->largeArea());
    // A tap on the large area opens the page of the picture on show. The tap on the chip adds a
    // second link to the same list.
    EXPECT_EQ(opened, QStringList {list[1].website});
    click(dialog->chip());
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(SideColumnTest, aTapOnTheDialogOutsideItsContentClosesItAndOneOnTheTitleDoesNot)
{
    const std::vector<ReferenceImage> list = pictures(2);
    // Held by a QPointer because the panel may be deleted once it is closed.
    QPointer<ModalPanel> panel = ImagePreviewDialog::open(&window, list, list[0], QStringLiteral("话题"), {}, {});
    auto* dialog = openDialog<ImagePreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    // Positions mean nothing before the layout has run; a width above zero shows that it has.
    ASSERT_TRUE(spinUntil([&] { return dialog->largeArea()->width() > 0; }));
    QWidget* title = dialog->childAt(QPoint(dialog->width() / 2, 50));
    ASSERT_NE(title, nullptr);
    // The point is given in the dialog's coordinates, and mapFrom turns it into the title's own,
    // which mouseClick expects.
    QTest::mouseClick(title, Qt::LeftButton, {}, title->mapFrom(dialog, QPoint(dialog->width() / 2, 50)));
    EXPECT_FALSE(panel->isClosed());
    const QRect large = dialog->largeArea()->geometry();
    // Eight pixels to the right of the large area the click lands beside the content, on the
    // dialog itself.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(large.right() + 8, large.center().y()));
    // The null test has to come first, since a panel that is already deleted cannot be asked.
    EXPECT_TRUE(panel.isNull() || panel->isClosed());
}

TEST_F(SideColumnTest, theLinkOpenersHandOnlyWebAddressesToTheSystemAndReportTheRest)
{
    EXPECT_TRUE(openLinkStrict(QStringLiteral("https://example.com/a")).ok());
    const Status strict = openLinkStrict(QStringLiteral("file:///etc/passwd"));
    const Status external = openLinkOrThrow(QStringLiteral("javascript:alert(1)"));
    ASSERT_FALSE(strict.ok());
    ASSERT_FALSE(external.ok());
    // The two openers word their message differently: this one has a colon after the text, the
    // other just a space.
    EXPECT_TRUE(strict.error().message.startsWith(QStringLiteral("无法打开链接: ")));
    EXPECT_TRUE(external.error().message.startsWith(QStringLiteral("无法打开链接 ")));
    EXPECT_FALSE(openSourceLink(QString()).ok());
    // One entry shows that the file, script and empty addresses were turned down before they
    // reached the opener.
    EXPECT_EQ(opened, QStringList {QStringLiteral("https://example.com/a")});
}

TEST_F(SideColumnTest, aChartsPanelWaitsThenStandsItsCardsOneBelowTheOtherOrSaysItHasNone)
{
    ChartsPanel panel(QStringLiteral("话题"), ChartsPanel::kContentTitle, ChartsPanel::kEmptyText, &window);
    panel.show();
    EXPECT_EQ(panel.shows(), ChartsPanel::Shows::skeleton);
    // Finishing without charts is what brings the notice; until then the skeleton stays.
    panel.setFinished(true);
    EXPECT_EQ(panel.shows(), ChartsPanel::Shows::empty);
    EXPECT_EQ(panel.findChild<ChartErrorView*>()->text(), QStringLiteral("数据源无法生成有效图表"));

    // Charts given after the notice take its place. The middle entry has a type the panel does not
    // draw, and it still gets a card so that cards and dialog tiles keep the same positions.
    panel.setCharts({{QStringLiteral("bar"), QString::fromUtf8(kBarChart)},
                     {QStringLiteral("funnel"), QStringLiteral("{}")},
                     {QStringLiteral("pie"), QString::fromUtf8(kPieChart)}});
    ASSERT_EQ(panel.shows(), ChartsPanel::Shows::charts);
    ASSERT_EQ(panel.cards().size(), 3u);
    panel.adjustSize();
    // The third card leaves y = 0 once the layout has placed the cards; comparing their positions
    // earlier would prove nothing.
    ASSERT_TRUE(spinUntil([&] { return panel.cards()[2]->y() > 0; }));
    EXPECT_LT(panel.cards()[0]->geometry().bottom(), panel.cards()[1]->geometry().top());
    EXPECT_LT(panel.cards()[1]->geometry().bottom(), panel.cards()[2]->geometry().top());
    EXPECT_EQ(panel.cards()[0]->width(), 292);
    EXPECT_NE(panel.cards()[0]->findChild<ChartFrame*>(), nullptr);
    EXPECT_EQ(panel.cards()[1]->findChild<ChartFrame*>(), nullptr) << "an unknown type is an empty card";
    EXPECT_NE(panel.cards()[2]->findChild<ChartFrame*>(), nullptr);

    // The press alone opens the dialog; no release is sent.
    QTest::mousePress(panel.cards()[2], Qt::LeftButton, {}, QPoint(10, 10));
    auto* dialog = openDialog<ChartPreviewDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selected().chartType, QStringLiteral("pie"));
    EXPECT_EQ(dialog->tiles().size(), 3u);
    EXPECT_TRUE(dialog->tiles()[2]->isSelected());
    // The chart dialog has no download button, and its source chip exists but stays hidden.
    EXPECT_EQ(dialog->actionButton(ImagePreviewDialog::kDownloadTip), nullptr);
    EXPECT_FALSE(dialog->chip()->isVisible());
}

TEST_F(SideColumnTest, theHoverEffectScalesTheContentOverTwoHundredMilliseconds)
{
    auto* content = new QWidget;
    HoverBuilder hover(content, &window);
    hover.setGeometry(10, 10, 200, 100);
    hover.show();
    // The event is built and sent by hand, so the test does not depend on where the pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&hover, &enter);
    EXPECT_TRUE(hover.isHovered());
    // An exact comparison works because the animation ends on the target value itself.
    ASSERT_TRUE(spinUntil([&] { return hover.scale() == HoverBuilderMetrics::kHoveredScale; }));
    // 200 x 100 grows to 210 x 105, a factor of 1.05, and the equal centres below show that it
    // grows evenly to all sides.
    EXPECT_EQ(content->size(), QSize(210, 105));
    EXPECT_EQ(content->geometry().center(), hover.rect().center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&hover, &leave);
    ASSERT_TRUE(spinUntil([&] { return hover.scale() == 1.0; }));
    EXPECT_EQ(content->geometry(), hover.rect());
}

TEST_F(SideColumnTest, theLargeAreaZoomsBetweenOneAndFourTimesAndPansWhileZoomed)
{
    ZoomPanView view(&window);
    view.setGeometry(0, 0, 400, 300);
    view.setContent(new QWidget);
    view.show();
    // Forty steps of 1.1 would multiply to about 45, and the fifteenth already passes 4, so the
    // rest run against the upper limit.
    for (int i = 0; i < 40; ++i)
        view.zoomAt(1.1, QPointF(200, 150));
    EXPECT_DOUBLE_EQ(view.scale(), 4.0);
    EXPECT_EQ(view.content()->size(), QSize(1600, 1200));
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(200, 150));
    QTest::mouseMove(&view, QPoint(260, 150));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(260, 150));
    // At four times, the point x = 200 stays in place when the content starts at 200 - 4 * 200 =
    // -600; the drag from 200 to 260 adds 60. Steps made at the limit must not shift the content.
    EXPECT_DOUBLE_EQ(view.offset().x(), -600 + 60);
    // Zooms out around a point off the centre. The scale stops at 1, where the content has to fill
    // the view exactly again, with nothing left of the earlier drag.
    for (int i = 0; i < 40; ++i)
        view.zoomAt(1 / 1.1, QPointF(10, 10));
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);
    EXPECT_EQ(view.content()->geometry(), view.rect());
}

TEST_F(SideColumnTest, theVideoPlayerKeepsSixteenByNineOnBlackWithItsOwnControls)
{
    desktop::NetworkVideoPlayer player(media("clip.mp4"), silentPlayer(), &window);
    player.setGeometry(0, 0, 800, 300);
    player.show();
    // The height decides: 300 * 16 / 9 is 533.3, cut to 533, and the 267 left over are split in
    // half, giving 133 at the left.
    EXPECT_EQ(player.videoBox(), QRect(133, 0, 533, 300));
    ASSERT_NE(player.player(), nullptr);
    // Not playing yet, because the silent options start the player paused.
    EXPECT_FALSE(player.isPlaying());
    player.togglePlaying();
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FALSE(player.player()->isPaused());
    player.toggleMuted();
    EXPECT_TRUE(player.player()->isMuted());
    // The length is known once the clip has been opened, which takes a while after the player is
    // made.
    EXPECT_TRUE(spinUntil([&] { return player.player()->state().durationUs > 0; }));
    // Only the end of the text is compared, since the position before the slash moves while the
    // clip plays.
    EXPECT_TRUE(player.positionText().endsWith(QStringLiteral(" / 0:01")));
}

} // namespace
} // namespace ltt::creation::test
