/*
 * Exercises the platform tiles, the login dialog that a tap on one opens, and the logo drawn for a
 * platform. The fixture installs a login page factory that records each request and returns a bare
 * named widget, so a test can tap a tile and then look at both the request and the dialog. Default
 * window, page factory and open panels are global to the process, so set-up and tear-down bracket
 * them. The logo tests need no window and read single pixels of the rendered image.
 */
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "platforms/ui/platform_logo.h"
#include "platforms/ui/platform_tile.h"
#include "support/spin.h"
#include "support/udp_collector.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace ltt::test {

using namespace ltt::platforms;

class PlatformTileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        // The factory copies the shared pointer, so the list lives as long as either the fixture
        // or the factory holds it.
        m_requests = std::make_shared<std::vector<LoginPageRequest>>();
        setLoginPageFactory([requests = m_requests](const LoginPageRequest& request) {
            requests->push_back(request);
            auto* page = new QWidget;
            page->setObjectName(QStringLiteral("recordedLoginPage"));
            return page;
        });
    }
    // Panels close while their window still exists, and the default window is cleared before
    // m_window is deleted, so that Overlay is not left with a dangling pointer. No event loop runs
    // between tests, so objects given to deleteLater() are deleted here by hand instead of
    // lingering into the next test.
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        setLoginPageFactory({});
        Overlay::setDefaultWindow(nullptr);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The box of the one open login dialog, once the panel has placed it.
    QWidget* openDialogBox()
    {
        const auto panels = ModalPanel::openPanels();
        EXPECT_EQ(panels.size(), 1u);
        // EXPECT_EQ records a failure but does not stop the function, so this return keeps front()
        // off an empty list. Callers assert on the null.
        if (panels.size() != 1)
            return nullptr;
        QWidget* box = panels.front()->content();
        EXPECT_TRUE(spinUntil([box] { return box->isVisible() && box->width() > 0; }));
        return box;
    }

    std::unique_ptr<QWidget> m_window;
    std::shared_ptr<std::vector<LoginPageRequest>> m_requests;
};

TEST_F(PlatformTileTest, tileCarriesTheTranslatedNameAndTheLogoPath)
{
    const PlatformTile tile = platformTile(m_window.get(), QStringLiteral("shipinhao"));
    EXPECT_EQ(tile.name, QStringLiteral("视频号"));
    EXPECT_EQ(tile.logo, QStringLiteral("assets/images/platform_logos/shipinhao.png"));
    EXPECT_TRUE(m_requests->empty()) << "building a tile opens nothing";
}

TEST_F(PlatformTileTest, tapOpensTheLoginPageInADialogOfFourFifthsOfTheWindow)
{
    bool authorized = false;
    const CookiesByDomain seed {{QStringLiteral(".acfun.cn"), {{QStringLiteral("acPasstoken"), QStringLiteral("t1")}}},
                                {QStringLiteral("www.acfun.cn"), {{QStringLiteral("uid"), QStringLiteral("5")}}}};
    platformTile(m_window.get(), QStringLiteral("acfun")).onTap({seed, [&](bool ok) { authorized = ok; }});

    ASSERT_EQ(m_requests->size(), 1u);
    const LoginPageRequest& request = m_requests->front();
    EXPECT_EQ(request.descriptor, *platformDescriptorFor(QStringLiteral("acfun")));
    EXPECT_TRUE(request.descriptor.loginUrl.endsWith(QStringLiteral("/login")));
    EXPECT_EQ(request.cookies, seed) << "exactly the given domains";
    EXPECT_EQ(request.owner, m_window.get()) << "the callback is the tile context's";
    ASSERT_TRUE(request.onAuthorized);
    request.onAuthorized(true);
    EXPECT_TRUE(authorized);

    QWidget* box = openDialogBox();
    ASSERT_TRUE(box);
    // Four fifths of 1000 by 800. The resize below to 1200 by 900 must give 960 by 720 without
    // reopening the dialog.
    EXPECT_EQ(box->size(), QSize(800, 640));
    EXPECT_TRUE(box->findChild<QWidget*>(QStringLiteral("recordedLoginPage")));
    m_window->resize(1200, 900);
    EXPECT_TRUE(spinUntil([box] { return box->size() == QSize(960, 720); })) << "follows the window";
}

TEST_F(PlatformTileTest, tapWithoutOptionsOpensAnUnseededBrowser)
{
    // Empty options arrive as no cookie map at all, std::nullopt, which a page can tell from a map
    // without entries.
    platformTile(m_window.get(), QStringLiteral("miaopai")).onTap({});
    ASSERT_EQ(m_requests->size(), 1u);
    EXPECT_EQ(m_requests->front().cookies, std::nullopt);
    EXPECT_FALSE(m_requests->front().onAuthorized);
    EXPECT_EQ(ModalPanel::openPanels().size(), 1u);
}

TEST_F(PlatformTileTest, tapOnAKeyOutsideTheRegistryOpensNothing)
{
    // This key has a translated name but opens no login page, so a name does not imply a registry
    // entry. A key without a translation is shown as it stands.
    const PlatformTile tile = platformTile(m_window.get(), QStringLiteral("aiqiyi"));
    EXPECT_EQ(tile.name, QStringLiteral("爱奇艺"));
    tile.onTap({});
    EXPECT_TRUE(m_requests->empty());
    EXPECT_TRUE(ModalPanel::openPanels().empty());
    EXPECT_EQ(platformTile(m_window.get(), QStringLiteral("nosuchsite")).name, QStringLiteral("nosuchsite"));
}

TEST_F(PlatformTileTest, clickOnTheTileViewOpensTheStandInPageUntilALoginBrowserIsInstalled)
{
    // An empty factory takes the place of the fixture's recording one. The view is a child of
    // m_window and is deleted with it.
    setLoginPageFactory({});
    auto* view = new PlatformTileView(QStringLiteral("zhihu"), m_window.get());
    view->resize(view->sizeHint());
    view->show();
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    QWidget* box = openDialogBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size(), QSize(800, 640));
    EXPECT_FALSE(box->findChild<QWidget*>(QStringLiteral("recordedLoginPage")));
}

TEST_F(PlatformTileTest, openingLogsTheSeededDomainsButNoCookieValue)
{
    UdpCollector collector;
    platformTile(m_window.get(), QStringLiteral("douyin"))
        .onTap({CookiesByDomain {{QStringLiteral(".douyin.com"), {{QStringLiteral("sessionid_ss"), QStringLiteral("VALUE-7f3a")}}}},
                {}});
    // The log line arrives by UDP, hence the wait. All lines received are joined, so the search
    // for the cookie value covers each of them.
    const QList<QByteArray> lines = collector.waitFor(1, 10'000);
    ASSERT_FALSE(lines.isEmpty());
    const QString line = QString::fromUtf8(lines.join('\n'));
    EXPECT_TRUE(line.contains(QStringLiteral(".douyin.com"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("VALUE-7f3a")));
}

TEST(PlatformLogoTest, standInIsTheInitialOnThePlatformsColour)
{
    const QImage logo = platformLogo(QStringLiteral("weixin"), 48).toImage();
    ASSERT_EQ(logo.size(), QSize(48, 48));
    EXPECT_EQ(logo.pixelColor(24, 3), QColor(0x07, 0xC1, 0x60)) << "the brand colour near the top edge";
    EXPECT_EQ(logo.pixelColor(0, 0).alpha(), 0) << "rounded corners";
    // The initial "公" in white somewhere in the middle.
    bool hasInk = false;
    for (int y = 12; y < 36 && !hasInk; ++y) {
        for (int x = 12; x < 36 && !hasInk; ++x)
            hasInk = logo.pixelColor(x, y) == QColor(Qt::white);
    }
    EXPECT_TRUE(hasInk);
    EXPECT_NE(platformLogo(QStringLiteral("bilibili"), 48).toImage().pixelColor(24, 3), logo.pixelColor(24, 3));
}

TEST(PlatformLogoTest, aBrandColourCloseToTheDarkPageKeepsItsOutline)
{
    // Drawn in either theme: a mark drawn in the light one stays on screen when the theme turns dark.
    for (const Brightness drawnIn : {Brightness::dark, Brightness::light}) {
        ThemeController::instance().setBrightness(drawnIn, false);
        const QImage dark = platformLogo(QStringLiteral("douyin"), 48).toImage();
        const QImage bright = platformLogo(QStringLiteral("weixin"), 48).toImage();
        // Both marks are already images at this point, so going back to light leaves their pixels
        // alone and restores the setting even if an expectation below fails.
        ThemeController::instance().setBrightness(Brightness::light, false);
        const char* theme = drawnIn == Brightness::dark ? "dark" : "light";
        // The fill 0x161823 has a lightness of (35 + 22) / 2, about 28, dark like the page itself.
        // Row 0 must differ from the page by more than 20, while row 3 keeps the fill.
        for (const QColor& page : {darkAppColors().surface, darkAppColors().card}) {
            // Along the top edge the near-black mark stands apart from the dark page and cards.
            EXPECT_GT(std::abs(dark.pixelColor(24, 0).lightness() - page.lightness()), 20) << theme;
        }
        EXPECT_EQ(dark.pixelColor(24, 3), QColor(0x16, 0x18, 0x23)) << "inside, the brand colour";
        EXPECT_EQ(bright.pixelColor(24, 0), QColor(0x07, 0xC1, 0x60)) << "a colour that stands out has no outline";
    }
}

} // namespace ltt::test
