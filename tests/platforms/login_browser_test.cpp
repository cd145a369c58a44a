/*
 * Follows a platform login from the cookies a browser reports to the account stored by the local
 * back end. Some tests call the connector and sync functions directly; the others drive a
 * LoginBrowserSession on a ScriptedBrowser, where a finished navigation, an address change or
 * closing makes the session read the cookie jar. A login found there is checked, encrypted and
 * saved, and only a successful save reaches onAuthorized. Outcomes are read from the saves
 * received, the stored accounts and the log lines collected over UDP. The work is asynchronous, so
 * tests spin the event loop until the expected state appears.
 */
#include "platforms/cookie_sync.h"
#include "platforms/login_browser.h"

#include "core/api_client.h"
#include "desktop/run_to_end.h"
#include "local-backend/platform_account_routes.h"
#include "support/login_save_test.h"
#include "support/scripted_browser.h"
#include "support/udp_collector.h"
#include "support/view_lifecycle.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;
using backend::PlatformAccountRoutes;

namespace {

// Value of the login cookie, and also the text the save test searches for in the log to show that
// the cookie's value does not get there.
const char* const kSecret = "secret-douyin";

// Two cookies as the engine reports them: a visit cookie, then the login cookie.
std::vector<Json> douyinJar()
{
    // The order matters: one test drops the last entry to get a jar without a login. The expiry
    // times are reals, as -1.0 for the session cookie, so the tests also cover their conversion to
    // whole seconds.
    return {Json {{"name", "ltt_site_visit"}, {"value", "1"}, {"domain", "127.0.0.1"}, {"expires", -1.0},
                  {"is_http_only", false}, {"is_secure", false}, {"is_session_only", true}, {"path", "/"}, {"same_site", "Lax"}},
            Json {{"name", "sessionid_ss"}, {"value", kSecret}, {"domain", "127.0.0.1"}, {"expires", 1767225600.0},
                  {"is_http_only", true}, {"is_secure", false}, {"is_session_only", false}, {"path", "/"}, {"same_site", "Lax"}}};
}

// An empty list gives false, so expecting false proves little when no line arrived. The tests pair
// such a check with an expected match on the same lines.
bool anyLoginLine(const QList<QByteArray>& lines, const QByteArray& text)
{
    return std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.contains(text); });
}

} // namespace

// Adds a scripted browser and a default callback owner to the save fixture. Tests change the jar
// and fire page events through m_browser while the session under test owns the browser.
class LoginBrowserTest : public LoginSaveTest {
protected:
    // Refuses the next `count` saves with the service's message, then saves again.
    void refuseSaves(int count)
    {
        // The counter is shared because the handler outlives this call. With a count of 1 the
        // first save sees 1 and is refused, the second sees 0 and goes to the real handler.
        auto left = std::make_shared<int>(count);
        m_backend.route("POST", kUpdateOrSaveCookiePath, [left](const backend::Call& call) {
            if ((*left)-- > 0)
                return backend::Reply::fail(7, "账号保存失败");
            return PlatformAccountRoutes::updateOrSaveCookie(call);
        });
    }

    // A session of Douyin on a scripted browser.
    std::unique_ptr<LoginBrowserSession> session(LoginPageRequest request = {})
    {
        // Overwrites whatever descriptor the request carried, so callers only set cookies,
        // callback or owner.
        request.descriptor = *platformDescriptorFor(QStringLiteral("douyin"));
        // A save still on its way when a test ends must not call into the ended test.
        if (!request.owner)
            request.owner = &m_owner;
        auto browser = desktop::BrowserControllerPtr(new ScriptedBrowser);
        // The raw pointer has to be taken before the browser is moved into the session. The
        // QPointer holding it turns null when the browser is deleted.
        m_browser = static_cast<ScriptedBrowser*>(browser.get());
        return std::make_unique<LoginBrowserSession>(std::move(request), std::move(browser));
    }

    // A request that counts the calls of onAuthorized with true.
    static LoginPageRequest counting(int& authorized)
    {
        LoginPageRequest request;
        // Adding the bool counts a true as 1 and a false as 0. The counter is captured by
        // reference, so it must outlive each check that may still call back, including the one
        // started by closing.
        request.onAuthorized = [&authorized](bool ok) { authorized += ok; };
        return request;
    }

    QPointer<ScriptedBrowser> m_browser;
    // A member of this derived fixture, so it is destroyed before the members of the base
    // fixtures, and pending callbacks lose their owner first.
    QObject m_owner;
};

TEST_F(LoginBrowserTest, cookieMapsReadByTheBrowsersRules)
{
    struct Row {
        Json map;
        BrowserCookie expected;
    };
    auto cookie = [](std::optional<qint64> expires, bool httpOnly, bool secure, bool session) {
        BrowserCookie c;
        c.domain = QString();
        c.expiresDate = expires;
        c.isHttpOnly = httpOnly;
        c.isSecure = secure;
        c.isSessionOnly = session;
        return c;
    };
    BrowserCookie full = cookie(1767225600, true, true, false);
    full.name = QStringLiteral("a");
    full.value = QStringLiteral("v");
    full.domain = QStringLiteral(".x.com");
    full.path = QStringLiteral("/p");
    full.sameSite = CookieSameSite::strict;
    // Texts are read as numbers or booleans where they fit: "42" gives 42, and 1 and "1" count as
    // true. What doesn't fit falls back to a default: 1767225600.25 gives 0 instead of being cut
    // to whole seconds, and "strict" in lower case leaves the same-site value unset. A whole -1.0
    // stays -1, while a missing expiry gives 0.
    const std::vector<Row> rows {
        {Json {{"name", "a"}, {"value", "v"}, {"domain", ".x.com"}, {"expires", 1767225600.0}, {"is_http_only", true},
               {"is_secure", "TRUE"}, {"is_session_only", "false"}, {"path", "/p"}, {"same_site", "Strict"}},
         full},
        // A fraction is no whole number of seconds; "yes" is no "true".
        {Json {{"expires", 1767225600.25}, {"is_secure", "yes"}, {"value", nullptr}, {"same_site", "strict"}}, cookie(0, false, false, false)},
        {Json {{"expires", "42"}, {"is_http_only", 1}, {"is_session_only", "1"}}, cookie(42, true, false, true)},
        {Json {{"expires", -1.0}, {"path", 5}}, cookie(-1, false, false, false)},
        {Json::object(), cookie(0, false, false, false)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(browserCookieFromMap(row.map), row.expected) << row.map.dump();
}

TEST_F(LoginBrowserTest, aRecognisedLoginIsSavedWithTheKeysInOrderAndTheCookiesEncrypted)
{
    // Created before the login starts, so that the lines written on the way are caught.
    UdpCollector collector;
    const QList<BrowserCookie> cookies = browserCookiesFromMaps(douyinJar());
    EXPECT_TRUE(runToEnd(authorizeConnector(QStringLiteral("douyin"), cookies)));

    ASSERT_EQ(saves().size(), 1u);
    const Json body = saves().front().json();
    std::vector<std::string> keys;
    for (const auto& [key, value] : body.items())
        keys.push_back(key);
    // The expected order is not alphabetical, so this also needs Json to keep the keys in the
    // order they were sent.
    EXPECT_EQ(keys, (std::vector<std::string> {"expire_at", "platform_uuid", "platform", "platform_username", "platform_avatar",
                                               "cookie", "user_agent", "is_invalid", "extra"}));
    const FakeCreatorSites::Profile profile = m_sites.demoProfile("douyin");
    // The expiry follows the login cookie's 1767225600, not the visit cookie's -1.
    EXPECT_EQ(body["expire_at"], 1767225600);
    EXPECT_EQ(body["platform_uuid"], profile.uid);
    EXPECT_EQ(body["platform"], "douyin");
    EXPECT_EQ(body["platform_username"], profile.name);
    EXPECT_EQ(body["user_agent"], kUserAgent);
    EXPECT_EQ(body["is_invalid"], false);
    EXPECT_EQ(body["extra"], "{}");
    const Result<QList<BrowserCookie>> stored = decryptCookieList(toQString(body["cookie"].get<std::string>()));
    ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
    // The whole list is stored, not just the login cookie, and comes back from the cipher in the
    // same order with equal fields.
    EXPECT_EQ(stored.value(), cookies);

    const auto accounts = PlatformAccountRoutes::accounts(m_backend, backend::LocalBackend::kDemoUserId);
    ASSERT_EQ(accounts.size(), 1u);
    // The expiry is sent as a number, but the stored account gives it back as text.
    EXPECT_EQ(accounts[0]["expire_at"], "1767225600");
    const QList<QByteArray> lines = collector.waitFor(3);
    EXPECT_TRUE(anyLoginLine(lines, "【douyin Connector 授权通过,ID:" + QByteArray::fromStdString(profile.uid) + ", 用户名称:"));
    EXPECT_TRUE(anyLoginLine(lines, "【同步 Cookie 成功】"));
    for (const QByteArray& line : collector.datagrams())
        EXPECT_FALSE(line.contains(kSecret)) << line.constData();

    // Saving the same account again renews it instead of binding a second one; Toutiao's extra
    // data travels as JSON text.
    EXPECT_TRUE(runToEnd(authorizeConnector(QStringLiteral("douyin"), cookies)));
    // No expiry is set on this cookie, which is why the save below carries 0 as expire_at.
    BrowserCookie toutiao;
    toutiao.name = QStringLiteral("toutiao_sso_user");
    toutiao.value = QStringLiteral("secret-toutiao");
    EXPECT_TRUE(runToEnd(authorizeConnector(QStringLiteral("toutiao"), {toutiao})));
    EXPECT_EQ(saves().back().json()["extra"], R"({"id_str":"1700000000000001"})");
    EXPECT_EQ(saves().back().json()["expire_at"], 0);
    // Three saves leave two accounts: the second Douyin save renewed the first, and Toutiao added
    // one.
    EXPECT_EQ(PlatformAccountRoutes::accounts(m_backend, backend::LocalBackend::kDemoUserId).size(), 2u);
}

TEST_F(LoginBrowserTest, aRefusedOrFailedSaveAuthorisesNothingAndSaysWhy)
{
    UdpCollector collector;
    const QList<BrowserCookie> cookies = browserCookiesFromMaps(douyinJar());
    refuseSaves(1);
    EXPECT_FALSE(runToEnd(authorizeConnector(QStringLiteral("douyin"), cookies)));
    EXPECT_TRUE(anyLoginLine(collector.waitFor(4), "【同步 Cookie 失败】账号保存失败"));

    collector.clear();
    // Stopping the back end turns the refusal into a connection failure. The reason then comes
    // from the network layer, so only the start of the line is compared.
    m_backend.stop();
    EXPECT_FALSE(runToEnd(authorizeConnector(QStringLiteral("douyin"), cookies)));
    const QList<QByteArray> lines = collector.waitFor(4);
    EXPECT_TRUE(anyLoginLine(lines, "【同步 Cookie 失败】")) << (lines.isEmpty() ? "" : lines.last().constData());
    EXPECT_FALSE(anyLoginLine(lines, "【同步 Cookie 成功】"));

    collector.clear();
    (void)clearStoredUser();
    // The back end is still stopped here, yet the line names the missing user key: the cookies
    // cannot be encrypted, and that is reported before any connection problem.
    EXPECT_FALSE(runToEnd(syncCookie(CookieSyncRecord {.platform = QStringLiteral("douyin"), .platformUUID = QStringLiteral("1")}, cookies)));
    EXPECT_TRUE(anyLoginLine(collector.waitFor(1), QByteArray("【同步 Cookie 失败】") + kMissingUserKeyMessage));
}

TEST_F(LoginBrowserTest, theLocalBackEndRefusesASaveItCannotStoreWithItsReason)
{
    CookieSyncRecord record = cookieSyncRecord(QStringLiteral("douyin"), AuthorizedPlatformUser {.uid = QStringLiteral("1")}, {});
    const Json valid = cookieSyncBody(record, QStringLiteral("c2VhbGVk"));
    struct Row {
        const char* key;
        Json value;
        const char* reason;
    };
    const std::vector<Row> rows {{"expire_at", "0", "expire_at must be an integer"},
                                 {"platform_uuid", "", "platform_uuid must not be empty"},
                                 {"is_invalid", "false", "is_invalid must be a boolean"}};
    for (const Row& row : rows) {
        // Each row spoils one key of a fresh valid body, so the reason in the answer can only come
        // from that key. The back end goes by JSON type here: the texts "0" and "false" are
        // refused, unlike in the browser's cookie maps.
        Json body = valid;
        body[row.key] = row.value;
        const Result<ApiResponse> answer = runToEnd(apiClient().post(QString::fromLatin1(kUpdateOrSaveCookiePath), body));
        ASSERT_FALSE(answer.ok()) << row.key;
        EXPECT_EQ(answer.error().message, QString::fromLatin1(row.reason));
    }
    EXPECT_TRUE(PlatformAccountRoutes::accounts(m_backend, backend::LocalBackend::kDemoUserId).empty());
}

TEST_F(LoginBrowserTest, aUserWithoutAnIdSendsNothingAndIsNotAuthorised)
{
    UdpCollector collector;
    // The user has a name but no uid. The cookies hold a login, so the missing id is what stops
    // the sync before a request is sent.
    CookieSyncRecord record = cookieSyncRecord(QStringLiteral("douyin"), AuthorizedPlatformUser {.name = QStringLiteral("n")},
                                               browserCookiesFromMaps(douyinJar()));
    EXPECT_FALSE(runToEnd(startCookieSync(record)));
    EXPECT_TRUE(anyLoginLine(collector.waitFor(1), "【同步 Cookie 失败】平台用户为空"));
    EXPECT_TRUE(saves().empty());
}

TEST_F(LoginBrowserTest, aConnectorVerdictWithoutAUserEndsTheCheckWithItsLine)
{
    UdpCollector collector;
    QList<BrowserCookie> withoutLogin = browserCookiesFromMaps(douyinJar());
    // Takes away sessionid_ss and leaves the visit cookie, so the jar is not empty but holds no
    // login.
    withoutLogin.removeLast();
    EXPECT_FALSE(runToEnd(authorizeConnector(QStringLiteral("douyin"), withoutLogin)));
    EXPECT_TRUE(anyLoginLine(collector.waitFor(1), "【douyin Connector 未检测到可授权的 Cookie】"));

    collector.clear();
    // Now the login cookie is present and the site itself turns it down. The line differs from the
    // one for a missing cookie, and the sync must not even begin.
    m_sites.setMode("douyin", FakeCreatorSites::Mode::refused);
    EXPECT_FALSE(runToEnd(authorizeConnector(QStringLiteral("douyin"), browserCookiesFromMaps(douyinJar()))));
    const QList<QByteArray> lines = collector.waitFor(2);
    EXPECT_TRUE(anyLoginLine(lines, "【douyin Connector 授权失败】"));
    EXPECT_FALSE(anyLoginLine(lines, "授权通过"));
    EXPECT_FALSE(anyLoginLine(lines, "【开始同步 Cookie】"));
    EXPECT_TRUE(saves().empty());
    // Platform names are matched with their case, and an unknown one throws instead of answering
    // false.
    EXPECT_THROW(runToEnd(authorizeConnector(QStringLiteral("Douyin"), {})), AppException);
}

TEST_F(LoginBrowserTest, reloginSeedsTheStoredCookiesBeforeTheLoginPageLoads)
{
    int authorized = 0;
    LoginPageRequest request = counting(authorized);
    request.cookies = CookiesByDomain {{QStringLiteral("127.0.0.1"), {{QStringLiteral("sessionid_ss"), QStringLiteral("s")}}}};
    auto login = session(request);
    EXPECT_EQ(login->loginAddress(), QString::fromStdString(m_sites.origin()) + QStringLiteral("/creator.douyin.com"));
    runToEnd(login->initLoginWebView());
    EXPECT_TRUE(login->isReady());
    // The seed has to come before the load, or the page would be requested without the stored
    // cookies and show a login form.
    EXPECT_EQ(m_browser->operations,
              (QStringList {QStringLiteral("initialize"), QStringLiteral("background #ffffff"), QStringLiteral("popups 1"),
                            QStringLiteral(R"(seed {"cookiesWithDomains":{"127.0.0.1":{"sessionid_ss":"s"}}})"),
                            QStringLiteral("load ") + login->loginAddress()}));

    // The jar is filled only after the start, so the login can only be found by the read that the
    // finished navigation triggers.
    m_browser->jar = douyinJar();
    m_browser->completeNavigation();
    ASSERT_TRUE(spinUntil([&] { return authorized == 1; }));
    EXPECT_EQ(m_browser->cookieReads, QStringList {login->loginAddress()});
    EXPECT_EQ(saves().size(), 1u);
    // A page that starts loading is no check; an address change is.
    m_browser->startLoading();
    m_browser->changeAddress(login->loginAddress() + QStringLiteral("/home"));
    ASSERT_TRUE(spinUntil([&] { return authorized == 2; }));
    // Two saves for three events show that the start of loading caused none.
    EXPECT_EQ(saves().size(), 2u);
    login.reset();
    EXPECT_TRUE(spinUntil([&] { return authorized == 3; })) << "the check of the closing";
}

TEST_F(LoginBrowserTest, aRefusedSaveCallsNothingAndTheNextEventTriesAgain)
{
    int authorized = 0;
    auto login = session(counting(authorized));
    runToEnd(login->initLoginWebView());
    m_browser->jar = douyinJar();
    refuseSaves(1);
    m_browser->completeNavigation();
    ASSERT_TRUE(spinUntil([&] { return saves().size() == 1; }));
    // A callback that must not come cannot be waited for, so the loop runs on for a while to give
    // a wrong one time to arrive.
    spinFor(100);
    EXPECT_EQ(authorized, 0);
    m_browser->completeNavigation();
    ASSERT_TRUE(spinUntil([&] { return authorized == 1; }));
    // The refused request counts as a save here too: one refused, one repeated after the second
    // navigation.
    EXPECT_EQ(saves().size(), 2u);
    login.reset();
    EXPECT_TRUE(spinUntil([&] { return authorized == 2; })) << "the check of the closing";
}

TEST_F(LoginBrowserTest, closingChecksTheCookiesPresentThenClearsAndDisposesAndLeavesNothingBehind)
{
    int authorized = 0;
    auto login = session(counting(authorized));
    ViewLifecycleWatch watch;
    // A QPointer of its own, captured by value in the lambda, so the watch can ask for the
    // listeners without going through the session or the fixture.
    QPointer<ScriptedBrowser> browser = m_browser;
    watch.watch(browser, QStringLiteral("browser"), [browser] { return browser->listeners(); });
    watch.watch(login.get(), QStringLiteral("session"));
    // Closed right after it opened.
    QCoro::Task<void> start = login->initLoginWebView();
    browser->jar = douyinJar();
    // Drops what the start recorded, so that the list below holds only the steps of closing.
    browser->operations.clear();
    login.reset();

    // The cookies must be read before they are cleared, or the last check would find no login;
    // disposal comes last. If the browser were already deleted at this point, the list would be
    // empty and the comparison would fail.
    EXPECT_EQ(browser ? browser->operations : QStringList(),
              (QStringList {QStringLiteral("getCookies"), QStringLiteral("clearCookies"), QStringLiteral("dispose")}));
    EXPECT_EQ(watch.leftOver(), QStringList());
    ASSERT_TRUE(spinUntil([&] { return authorized == 1; })) << "the last check saves after the session is gone";
    EXPECT_EQ(saves().size(), 1u);
}

TEST_F(LoginBrowserTest, theLastSaveCallsNoOneWhoseOwnerIsGone)
{
    int authorized = 0;
    auto owner = std::make_unique<QObject>();
    LoginPageRequest request = counting(authorized);
    request.owner = owner.get();
    auto login = session(request);
    runToEnd(login->initLoginWebView());
    m_browser->jar = douyinJar();
    // The session closes first, which starts the last check, and the owner goes while that check
    // is still under way. The save is still sent; only the callback is dropped.
    login.reset();
    owner.reset();
    ASSERT_TRUE(spinUntil([&] { return saves().size() == 1; }));
    spinFor(100);
    EXPECT_EQ(authorized, 0);
}

TEST_F(LoginBrowserTest, aBrowserThatCannotStartLeavesTheSessionWithoutOne)
{
    UdpCollector collector;
    // Covers both ways to have no browser: no controller at all, and a controller whose initialize
    // fails. Each must end in the failed state with one signal and its own log line.
    for (const bool made : {false, true}) {
        collector.clear();
        LoginPageRequest request;
        request.descriptor = *platformDescriptorFor(QStringLiteral("douyin"));
        auto browser = desktop::BrowserControllerPtr(made ? new ScriptedBrowser : nullptr);
        if (made)
            static_cast<ScriptedBrowser*>(browser.get())->failInitialize = true;
        // Built directly instead of through session(), which would put in a working scripted
        // browser.
        LoginBrowserSession login(request, std::move(browser));
        QSignalSpy failed(&login, &LoginBrowserSession::browserFailed);
        runToEnd(login.initLoginWebView());
        EXPECT_TRUE(login.hasFailed());
        EXPECT_EQ(failed.count(), 1);
        const QByteArray expected = made ? "Error initializing webview: no browser runtime" : "Error initializing webview: the embedded browser";
        EXPECT_TRUE(anyLoginLine(collector.waitFor(1), expected)) << made;
    }
}

} // namespace ltt::test
