// Screenshots of the instant-creation page in both themes at two window sizes, in the
// build's gallery/instant_creation_page_screens, to be looked at.

#include "creation/instant/ui/network_image_view.h"
#include "support/screenshots.h"
#include "instant_creation_page_fixture.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

using ltt::test::spinFor;
using ltt::test::spinUntil;

class InstantCreationPageGallery : public InstantCreationPageFixture {
protected:
    void SetUp() override
    {
        InstantCreationPageFixture::SetUp();
        // Takes the recording panel out again, so submit, panelTopic and panelArgs stay unset in
        // this class.
        setCreationPanelFactory({});
    }
    void settle(QWidget* root)
    {
        // Hidden pictures are left out, so one that is loading out of sight does not hold up the
        // shot. The outcome of the wait is not checked: if a picture does not arrive in time, the
        // screenshot is taken as things stand.
        spinUntil([root] {
            for (NetworkImageView* view : root->findChildren<NetworkImageView*>())
                if (view->isVisible() && view->isLoading())
                    return false;
            return true;
        });
        spinFor(80);
    }
    void save(QWidget* widget, const QString& name)
    {
        settle(widget);
        // The size comes from the widget itself and not from the one asked for. The light panel at
        // 1280 by 800 becomes panel-1280x800-light.png.
        const QString file = QStringLiteral("%1/%2-%3x%4-%5.png")
                                 .arg(screens, name)
                                 .arg(widget->width())
                                 .arg(widget->height())
                                 .arg(isDarkTheme() ? QStringLiteral("dark") : QStringLiteral("light"));
        ASSERT_TRUE(widget->grab().toImage().save(file));
    }

    QString screens = ltt::test::galleryFolder(QStringLiteral("instant_creation_page_screens"));
};

TEST_F(InstantCreationPageGallery, thePageInItsStatesInBothThemes)
{
    storeCreation("normal", "1001");
    storeCreation("pro", "1002", 73);
    // Two themes, two sizes and six states make 24 pictures. A new page is built for each theme
    // and size, after the theme is set.
    for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
        ThemeController::instance().setBrightness(brightness, false);
        for (const QSize size : {QSize(1280, 800), QSize(900, 700)}) {
            makePage({}, size);
            spinFor(50);
            save(page.get(), QStringLiteral("panel"));

            // The running state is written by hand instead of coming from a stream, so it stands
            // still while its picture is taken.
            page->state()->resetCreationView(QStringLiteral("城市夜跑"));
            page->state()->update([&](InstantCreationPageData& d) {
                d.isProRunning = true;
                d.searchContexts = {{QStringLiteral("城市夜跑的兴起"), baseUrl() + QStringLiteral("/local/pages/1"), QStringLiteral("摘要"), 1,
                                     std::nullopt}};
                d.referenceImages = pictures(3);
                d.textChunks.push_back({QStringLiteral("text_chunk"), {}, {}, QStringLiteral("夜跑正在成为年轻人的新社交方式。")});
            });
            save(page.get(), QStringLiteral("pro-run"));
            // Ends the pretended run, so the finished creations below are not shown as part of
            // one.
            page->state()->update([](InstantCreationPageData& d) { d.isProRunning = false; });

            open(QStringLiteral("1001"));
            save(page.get(), QStringLiteral("finished-normal"));
            open(QStringLiteral("1002"));
            save(page.get(), QStringLiteral("finished-pro"));

            page->state()->update([](InstantCreationPageData& d) { d.errorText = QStringLiteral("积分不足，请充值后再试"); });
            spinUntil([&] { return page->bodyShows() == InstantCreationPage::BodyShows::error; });
            save(page.get(), QStringLiteral("error"));
            page->state()->clearCreationError();

            page->agent()->add(ai_agent_event::ClearOpenRagCreation {});
            // The detection below yields a score, so the creation is stored again in every round
            // with -1 as its score.
            storeCreation("normal", "1003");
            open(QStringLiteral("1003"));
            answers = {R"({"success":true,"score":73})"};
            page->startGptZeroDetection();
            AIDetectionView* view = nullptr;
            ASSERT_TRUE(spinUntil([&] { return (view = detectionView()) != nullptr; }));
            // The navigation is completed by hand. The answer was listed before the detection
            // began, so the first read already finds the score.
            browser->completeNavigation();
            ASSERT_TRUE(spinUntil([&] { return view->score().has_value(); }));
            save(page.get(), QStringLiteral("detection"));
            // The view is closed before the page goes, and the next round starts without a
            // detection window.
            view->closeView();
            page.reset();
        }
    }
}

} // namespace
} // namespace ltt::creation::test
