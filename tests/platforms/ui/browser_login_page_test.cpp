#include "platforms/ui/browser_login_page.h"

#include "core/translator.h"
#include "desktop/run_to_end.h"
#include "kit/modal_panel.h"
#include "kit/overlay.h"
#include "local-backend/platform_account_routes.h"
#include "platforms/ui/platform_tile.h"
#include "support/login_save_test.h"
#include "support/screenshots.h"
#include "support/scripted_browser.h"
#include "support/udp_collector.h"
#include "support/view_lifecycle.h"

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace ltt::test {

using namespace ltt::platforms;

namespace {

int linesWith(const QList<QByteArray>& lines, const QByteArray& text)
{
    return int(std::count_if(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.contains(text); }));
}

} // namespace

class BrowserLoginPageTest : public LoginSaveTest {
protected:
    void SetUp() override
    {
        LoginSaveTest::SetUp();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        m_window->show();
        Overlay::setDefaultWindow(m_window.get());
        installBrowserLoginPage();
    }
    void TearDown() override
    {
        for (ModalPanel* panel : ModalPanel::openPanels())
            panel->close();
        setLoginPageFactory({});
        desktop::setEmbeddedBrowserFactory({});
        Overlay::setDefaultWindow(nullptr);
        m_window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LoginSaveTest::TearDown();
    }

    // Taps Douyin's tile and answers the login page it opened.
    BrowserLoginPage* openDouyin(std::function<void(bool)> onAuthorized, std::optional<CookiesByDomain> seed = std::nullopt)
    {
        platformTile(m_window.get(), QStringLiteral("douyin")).onTap({std::move(seed), std::move(onAuthorized), {}});
        return m_window->findChild<BrowserLoginPage*>();
    }

    // Waits until the site's page is shown with its visit cookie, as the user would see it.
    void waitForTheSitesPage(BrowserLoginPage& page)
    {
        ASSERT_TRUE(spinUntil([&] { return page.session().isReady(); }, 60'000)) << page.statusText().toStdString();
        desktop::EmbeddedBrowserController* browser = page.session().controller();
        ASSERT_TRUE(spinUntil([&] {
            return browser->loadingState() == desktop::BrowserLoadingState::navigationCompleted
                && runToEnd(browser->getCookies(page.session().loginAddress())).size() == 1;
        }, 30'000));
    }

    static void logIn(BrowserLoginPage& page)
    {
        const auto clicked = runToEnd(page.session().controller()->executeScript(
            QStringLiteral("document.getElementById('login').click(); true")));
        ASSERT_EQ(clicked, Json(true));
    }

    std::unique_ptr<QWidget> m_window;
};

TEST_F(BrowserLoginPageTest, everyCheckThatFindsTheLoginSavesTheBrowsersCookiesAndClosingLeavesNothingBehind)
{
    if (!desktop::embeddedBrowserCanRun())
        GTEST_SKIP() << "no browser engine can start here";
    UdpCollector collector;
    int authorized = 0;
    BrowserLoginPage* page = openDouyin([&](bool ok) { authorized += ok; });
    ASSERT_TRUE(page);
    waitForTheSitesPage(*page);
    EXPECT_TRUE(saves().empty()) << "no login yet";
    EXPECT_TRUE(page->statusText().isEmpty()) << "the browser fills the page";
    m_window->grab().save(ltt::test::galleryFile(QStringLiteral("ltt-browser-login-page.png")));

    logIn(*page);
    ASSERT_TRUE(spinUntil([&] { return authorized >= 1; }, 30'000));
    desktop::EmbeddedBrowserController* browser = page->session().controller();
    const QList<BrowserCookie> present = browserCookiesFromMaps(runToEnd(browser->getCookies(page->session().loginAddress())));
    ASSERT_EQ(present.size(), 2);
    EXPECT_EQ(present[0].name, QStringLiteral("ltt_site_visit")) << "in the order they arrived";
    EXPECT_EQ(present[1].name, QStringLiteral("sessionid_ss"));
    EXPECT_TRUE(present[1].isHttpOnly.value_or(false));
    EXPECT_GT(present[1].expiresDate.value_or(0), 0);

    ViewLifecycleWatch watch;
    watch.watch(browser, QStringLiteral("browser"));
    watch.watch(&page->session(), QStringLiteral("session"));
    watch.watch(page, QStringLiteral("page"));
    const std::size_t beforeClose = saves().size();
    ModalPanel::openPanels().front()->close();
    EXPECT_EQ(watch.leftOver(), QStringList());

    // One save per check that found the login, the last one after the page has gone.
    ASSERT_TRUE(spinUntil([&] {
        const QList<QByteArray> lines = collector.datagrams(0);
        return saves().size() > beforeClose && int(saves().size()) == linesWith(lines, "Connector 授权通过")
            && linesWith(lines, "【同步 Cookie 成功】") == int(saves().size());
    }, 30'000));
    EXPECT_EQ(authorized, int(saves().size()));
    for (const backend::RecordedRequest& save : saves()) {
        const Json body = save.json();
        std::vector<std::string> keys;
        for (const auto& [key, value] : body.items())
            keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string> {"expire_at", "platform_uuid", "platform", "platform_username",
                                                   "platform_avatar", "cookie", "user_agent", "is_invalid", "extra"}));
        EXPECT_EQ(body["expire_at"], present[1].expiresDate.value_or(0));
        const Result<QList<BrowserCookie>> stored = decryptCookieList(toQString(body["cookie"].get<std::string>()));
        ASSERT_TRUE(stored.ok());
        EXPECT_EQ(stored.value(), present);
    }
    EXPECT_EQ(backend::PlatformAccountRoutes::accounts(m_backend, backend::LocalBackend::kDemoUserId).size(), 1u);
    EXPECT_EQ(linesWith(collector.datagrams(0), "关闭Windows浏览器，执行一次cookie同步后清理cookie"), 1);
    for (const QByteArray& line : collector.datagrams(0))
        EXPECT_FALSE(line.contains("stand-in-douyin")) << line.constData();
}

TEST_F(BrowserLoginPageTest, aRefusedSaveCallsNoOneAndALaterEventsSaveDoes)
{
    if (!desktop::embeddedBrowserCanRun())
        GTEST_SKIP() << "no browser engine can start here";
    auto refusing = std::make_shared<std::atomic<bool>>(true);
    m_backend.route("POST", kUpdateOrSaveCookiePath, [refusing](const backend::Call& call) {
        if (*refusing)
            return backend::Reply::fail(7, "账号保存失败");
        return backend::PlatformAccountRoutes::updateOrSaveCookie(call);
    });
    int authorized = 0;
    BrowserLoginPage* page = openDouyin([&](bool ok) { authorized += ok; });
    ASSERT_TRUE(page);
    waitForTheSitesPage(*page);
    logIn(*page);
    ASSERT_TRUE(spinUntil([&] { return !saves().empty(); }, 30'000));
    spinFor(300);
    EXPECT_EQ(authorized, 0);
    EXPECT_EQ(ModalPanel::openPanels().size(), 1u) << "the dialog stays open";

    *refusing = false;
    (void)runToEnd(page->session().controller()->executeScript(QStringLiteral("location.reload(); true")));
    ASSERT_TRUE(spinUntil([&] { return authorized >= 1; }, 30'000));
    const int before = authorized;
    ModalPanel::openPanels().front()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(spinUntil([&] { return authorized > before; }, 30'000)) << "the check of the closing";
}

TEST_F(BrowserLoginPageTest, aReloginWithTheStoredCookiesIsRecognisedOnTheFirstNavigation)
{
    if (!desktop::embeddedBrowserCanRun())
        GTEST_SKIP() << "no browser engine can start here";
    // The cookies of an account saved earlier, as the accounts page hands them to the tile.
    BrowserCookie login;
    login.name = QStringLiteral("sessionid_ss");
    login.value = QStringLiteral("stand-in-douyin-earlier");
    login.domain = QStringLiteral("127.0.0.1");
    const Result<QString> stored = encryptCookieList({login});
    ASSERT_TRUE(stored.ok());
    int authorized = 0;
    BrowserLoginPage* page = openDouyin([&](bool ok) { authorized += ok; }, cookiesByDomain(stored.value()));
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return authorized >= 1; }, 60'000)) << "no input needed";
    const auto pageVisits = m_sites.requests("douyin");
    ASSERT_FALSE(pageVisits.empty());
    EXPECT_TRUE(pageVisits.front().loginPage);
    EXPECT_NE(pageVisits.front().header("cookie").find("sessionid_ss=stand-in-douyin-earlier"), std::string::npos)
        << "the seed is in before the page loads";
    const int before = authorized;
    ModalPanel::openPanels().front()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(spinUntil([&] { return authorized > before; }, 30'000)) << "the check of the closing";
}

TEST_F(BrowserLoginPageTest, withoutABrowserThePageStaysOpenAndSaysSo)
{
    UdpCollector collector;
    desktop::setEmbeddedBrowserFactory([] { return desktop::BrowserControllerPtr(); });
    BrowserLoginPage* page = openDouyin({});
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->session().hasFailed(); }));
    EXPECT_EQ(page->statusText(), translate(QStringLiteral("platform.loginBrowser.unavailable")));
    EXPECT_EQ(ModalPanel::openPanels().size(), 1u);
    const QList<QByteArray> lines = collector.waitFor(2);
    EXPECT_EQ(linesWith(lines, "Error initializing webview: "), 1);
    ASSERT_TRUE(spinUntil([&] { return page->isVisible() && page->height() > 300; }));
    page->grab().save(ltt::test::galleryFile(QStringLiteral("ltt-browser-login-unavailable.png")));
}

TEST_F(BrowserLoginPageTest, aPageThatFailsToLoadSaysSoInChineseAndOffersRetryAndClose)
{
    QPointer<ScriptedBrowser> browser;
    desktop::setEmbeddedBrowserFactory([&browser] {
        auto* made = new ScriptedBrowser();
        made->showsView = true;
        browser = made;
        return desktop::BrowserControllerPtr(made);
    });
    BrowserLoginPage* page = openDouyin({});
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->session().isReady(); }));
    ASSERT_TRUE(browser);
    const QString address = page->session().loginAddress();
    EXPECT_TRUE(page->statusText().isEmpty());
    EXPECT_FALSE(page->retryButton()->isVisible());

    browser->failLoading(address);
    EXPECT_EQ(page->statusText(), QStringLiteral("登录页加载失败，请检查网络连接后重试"));
    ASSERT_TRUE(spinUntil([&] { return page->retryButton()->isVisible() && page->closeButton()->isVisible(); }));
    page->grab().save(ltt::test::galleryFile(QStringLiteral("ltt-browser-login-load-failed.png")));

    const qsizetype loadsBefore = browser->operations.count(QStringLiteral("load ") + address);
    QTest::mouseClick(page->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return browser->operations.count(QStringLiteral("load ") + address) == loadsBefore + 1; }));
    EXPECT_TRUE(page->statusText().isEmpty()) << "the browser is shown again";

    browser->failLoading(address);
    ASSERT_TRUE(spinUntil([&] { return page->closeButton()->isVisible(); }));
    QTest::mouseClick(page->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

TEST_F(BrowserLoginPageTest, theDialogHasACloseButtonAndEscapeClosesIt)
{
    desktop::setEmbeddedBrowserFactory([] { return desktop::BrowserControllerPtr(new ScriptedBrowser()); });
    ASSERT_TRUE(openDouyin({}));
    ASSERT_EQ(ModalPanel::openPanels().size(), 1u);
    ModalPanel* panel = ModalPanel::openPanels().front();
    ASSERT_TRUE(spinUntil([&] { return panel->closeButton() && panel->closeButton()->isVisible(); }));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    EXPECT_TRUE(ModalPanel::openPanels().empty());
}

} // namespace ltt::test
