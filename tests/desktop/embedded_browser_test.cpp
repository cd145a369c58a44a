/*
 * Runs the embedded browser against a page from a loopback server and checks script results,
 * cookies in both directions, the behaviour after disposal and when the engine is loaded. A
 * controller must be made and initialized before it is used, and the tests dispose of it at the
 * end; runToEnd waits for each asynchronous step. Whether the engine is loaded is a matter of the
 * whole process, so the tests share a static flag for it. The cookie matching rules are checked
 * last, as a plain function without a browser.
 */
#include "desktop/browser_cookies.h"
#include "desktop/browser_info.h"
#include "loopback_server.h"
#include "support/spin.h"

#include <QFile>
#include <QNetworkCookie>
#include <QUrl>

#include "desktop/signal_waiter.h"

#include "desktop/run_to_end.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ltt::desktop {
namespace {

using namespace std::chrono_literals;

// Whether the process has mapped the browser engine's libraries.
bool browserEngineMapped()
{
    // Linux lists each mapped file with its path here, so a loaded library shows up by name. If
    // the list cannot be opened the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

class EmbeddedBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The page sets its cookie by script and gives no expiry date, which makes it a session
        // cookie.
        m_server.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
            r.set_content("<html><body><script>document.cookie = 'fromPage=hello; path=/';</script>page</body></html>",
                          "text/html");
        });
        m_server.start();
    }
    // Runs after every test of this fixture, including failed and skipped ones, so the flag says
    // "may be", not "is".
    void TearDown() override { s_engineMayBeLoaded = true; }

    // A browser from the engine plug-in.
    static BrowserControllerPtr make()
    {
        BrowserControllerPtr browser = makeEmbeddedBrowser();
        // ASSERT macros need a function that returns void, so the failure is only recorded and the
        // null pointer is returned. Callers therefore test the pointer before they use it.
        if (!browser)
            ADD_FAILURE() << "the browser engine plug-in did not load";
        return browser;
    }

    // Loads the page and waits for the navigation to complete.
    void load(EmbeddedBrowserController& browser, const QString& url)
    {
        test::runToEnd(browser.loadUrl(url));
        // The end of loadUrl is not yet the end of the navigation, and the signal also announces
        // other states, hence the loop. The state is looked at before each wait, so a navigation
        // that is already complete isn't waited for. The 20 s apply to each change, not to the
        // whole load.
        while (browser.loadingState() != BrowserLoadingState::navigationCompleted) {
            ASSERT_TRUE(test::runToEnd(waitForSignal(&browser, &EmbeddedBrowserController::loadingStateChanged, 20s)))
                << "no navigation";
        }
    }

    // The cookie once the browser reports it; the cookie store tells of it asynchronously.
    std::optional<Json> cookieNamed(EmbeddedBrowserController& browser, const QString& url, const std::string& name)
    {
        std::optional<Json> found;
        // Each round asks the browser for the cookies anew. If the cookie never turns up, the
        // result stays empty and the caller has to check it.
        test::spinUntil([&] {
            for (const Json& cookie : test::runToEnd(browser.getCookies(url))) {
                if (cookie["name"] == name)
                    found = cookie;
            }
            return found.has_value();
        });
        return found;
    }

    test::LoopbackServer m_server;
    // Set once a browser test of this process ran, which may have loaded the engine.
    static inline bool s_engineMayBeLoaded = false;
};

TEST_F(EmbeddedBrowserTest, scriptsAnswerTheirResultAsJson)
{
    BrowserControllerPtr made = make();
    ASSERT_TRUE(made);
    EmbeddedBrowserController& browser = *made;
    test::runToEnd(browser.initialize());
    // The result is the number 2, not its text.
    EXPECT_EQ(test::runToEnd(browser.executeScript(QStringLiteral("1+1"))), Json(2));
    // The parentheses make the braces an object literal; without them the script would begin with
    // a block.
    EXPECT_EQ(test::runToEnd(browser.executeScript(QStringLiteral("({a: [1, 'x', true], b: null})"))),
              Json::parse(R"({"a":[1,"x",true],"b":null})"));
    // No value is told apart from null: the null inside the object above stays JSON null, while
    // undefined gives no result at all.
    EXPECT_EQ(test::runToEnd(browser.executeScript(QStringLiteral("undefined"))), std::nullopt);
    test::runToEnd(browser.dispose());
}

TEST_F(EmbeddedBrowserTest, aCookieThePageSetsIsReadBack)
{
    BrowserControllerPtr made = make();
    ASSERT_TRUE(made);
    EmbeddedBrowserController& browser = *made;
    test::runToEnd(browser.initialize());
    const QString url = m_server.url("/");
    load(browser, url);
    const auto cookie = cookieNamed(browser, url, "fromPage");
    ASSERT_TRUE(cookie.has_value());
    EXPECT_EQ((*cookie)["value"], "hello");
    // The page named no domain, so the cookie belongs to the host alone and has no leading dot.
    EXPECT_EQ((*cookie)["domain"], "127.0.0.1");
    EXPECT_EQ((*cookie)["path"], "/");
    EXPECT_EQ((*cookie)["is_session_only"], true);
    // Only the presence of these keys is checked, not their values.
    for (const char* key : {"expires", "is_http_only", "is_secure", "same_site"})
        EXPECT_TRUE(cookie->contains(key)) << key;

    // Asked just once, without polling: the cookies must be gone when clearCookies has ended.
    test::runToEnd(browser.clearCookies());
    EXPECT_TRUE(test::runToEnd(browser.getCookies(url)).empty());
    test::runToEnd(browser.dispose());
}

TEST_F(EmbeddedBrowserTest, aCookieSetThroughTheControllerIsSeenByThePage)
{
    BrowserControllerPtr made = make();
    ASSERT_TRUE(made);
    EmbeddedBrowserController& browser = *made;
    test::runToEnd(browser.initialize());
    // The outer key is the domain, the inner pairs are names and values. The cookie is set before
    // the page loads, so the page finds it there from the start.
    test::runToEnd(browser.setCookiesWithDomains(Json::parse(R"({"cookiesWithDomains": {"127.0.0.1": {"fromController": "42"}}})")));
    load(browser, m_server.url("/"));
    const auto seen = test::runToEnd(browser.executeScript(QStringLiteral("document.cookie")));
    ASSERT_TRUE(seen && seen->is_string());
    // Searched for within the text, since the page sets a cookie of its own and document.cookie
    // lists both.
    EXPECT_NE(seen->get<std::string>().find("fromController=42"), std::string::npos) << seen->dump();
    test::runToEnd(browser.dispose());
}

TEST_F(EmbeddedBrowserTest, everyOperationDoesNothingAfterDispose)
{
    BrowserControllerPtr made = make();
    ASSERT_TRUE(made);
    EmbeddedBrowserController& browser = *made;
    test::runToEnd(browser.initialize());
    test::runToEnd(browser.dispose());
    EXPECT_TRUE(browser.isDisposed());

    // Connected only after the disposal, so the count holds nothing from before. Each call below
    // must still run to its end, or runToEnd would not return.
    int events = 0;
    QObject::connect(&browser, &EmbeddedBrowserController::loadingStateChanged, [&] { ++events; });
    test::runToEnd(browser.loadUrl(m_server.url("/")));
    test::runToEnd(browser.setBackgroundColor(Qt::black));
    test::runToEnd(browser.setPopupWindowPolicy(0));
    test::runToEnd(browser.setCookiesWithDomains(Json::parse(R"({"cookiesWithDomains": {"127.0.0.1": {"a": "b"}}})")));
    test::runToEnd(browser.clearCookies());
    // A live browser answers 2 here; a disposed one answers nothing.
    EXPECT_EQ(test::runToEnd(browser.executeScript(QStringLiteral("1+1"))), std::nullopt);
    EXPECT_TRUE(test::runToEnd(browser.getCookies(m_server.url("/"))).empty());
    EXPECT_EQ(browser.view(), nullptr);
    // Disposing a second time has to be accepted too.
    test::runToEnd(browser.dispose());
    EXPECT_EQ(events, 0);
    // No hit on the server shows that loadUrl didn't even send a request.
    EXPECT_EQ(m_server.hits("/"), 0);
}

TEST_F(EmbeddedBrowserTest, anInitializedHiddenBrowserReportsItsNavigator)
{
    // This browser comes back already initialized, so initialize() isn't called here.
    BrowserControllerPtr browser = test::runToEnd(createInitializedWebview());
    const Json info = test::runToEnd(fetchNavigatorInfo(*browser));
    ASSERT_TRUE(info.contains("userAgent"));
    const std::string agent = info["userAgent"].get<std::string>();
    // Chromium-based engines carry this mark in their user agent.
    EXPECT_NE(agent.find("Safari/"), std::string::npos) << agent;
    EXPECT_TRUE(info.contains("language"));
    test::runToEnd(browser->dispose());
}

TEST_F(EmbeddedBrowserTest, theEngineIsLoadedWhenTheFirstBrowserIsMadeNotBefore)
{
    // Loading can be observed only once in a process. After another test of this fixture the
    // engine may be mapped already, and the first check below would mean nothing.
    if (s_engineMayBeLoaded)
        GTEST_SKIP() << "an earlier test of this process made a browser";
    // These checks must come before make(), which is what loads the engine.
    EXPECT_FALSE(browserEngineMapped());
    // Sharing OpenGL contexts loads the OpenGL driver: it comes with the engine, not before.
    EXPECT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    BrowserControllerPtr browser = make();
    ASSERT_TRUE(browser);
    EXPECT_TRUE(browserEngineMapped());
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    test::runToEnd(browser->dispose());
}

TEST(CookieMatching, followsDomainPathAndSecureRules)
{
    QNetworkCookie domainCookie("a", "1");
    // The leading dot opens the cookie to the domain and its subdomains. badexample.com merely
    // ends in the same letters and gets nothing.
    domainCookie.setDomain(QStringLiteral(".example.com"));
    domainCookie.setPath(QStringLiteral("/"));
    QNetworkCookie hostCookie("b", "2");
    hostCookie.setDomain(QStringLiteral("www.example.com"));
    hostCookie.setPath(QStringLiteral("/app"));
    hostCookie.setSecure(true);

    struct Row {
        // A reference, not a copy: both cookies above must outlive the table.
        const QNetworkCookie& cookie;
        const char* url;
        bool sent;
    } rows[] = {
        {domainCookie, "https://example.com/", true},
        {domainCookie, "https://creator.example.com/x", true},
        {domainCookie, "https://badexample.com/", false},
        {hostCookie, "https://www.example.com/app/page", true},
        {hostCookie, "https://www.example.com/other", false},
        {hostCookie, "http://www.example.com/app", false},
        {hostCookie, "https://sub.www.example.com/app", false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(browserSendsCookie(row.cookie, QUrl(QString::fromLatin1(row.url))), row.sent) << row.url;
}

} // namespace
} // namespace ltt::desktop
