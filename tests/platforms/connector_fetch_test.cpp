/*
 * Runs fetchUser for the platforms against local HTTP servers and checks both the request that
 * arrives and what becomes of the answer. The fixture points the configured sites address at
 * FakeCreatorSites, sets a known user agent and an EchoSigner, and takes all of it back
 * afterwards. A test then picks a server mode or swaps in a RawSiteServer, calls fetch, and meets
 * one of three outcomes: a user, none, or an exception. Log lines are caught by a UdpCollector
 * created before the fetch. The last two tests need no server and look at header sets and page
 * texts directly.
 */
#include "platforms/connector_fetch.h"

#include "core/app_config.h"
#include "desktop/browser_fingerprint.h"
#include "desktop/run_to_end.h"
#include "platforms/raw_site_server.h"
#include "platforms/request_signer.h"
#include "support/fake_creator_sites.h"
#include "support/udp_collector.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::platforms;

namespace {

// Goes into the browser fingerprint in SetUp and is expected back, letter for letter, in the
// requests.
const QString kUserAgent = QStringLiteral("LttTest/1.0 AppleWebKit/537.36 Safari/537.36");

// Signs with the path it was given, so that a test sees the inputs reach the headers.
class EchoSigner : public RequestSigner {
public:
    // The first argument has to be text, or get throws. X-t is a floating-point number on purpose
    // of the wire check: the header must read 1700000000, without a fraction.
    QCoro::Task<Json> sign(SigningScript, QList<Json> arguments) override
    {
        calls << arguments;
        co_return Json {{"X-s", "XYS_" + arguments.value(0).get<std::string>()}, {"X-t", 1700000000.0}};
    }
    QList<QList<Json>> calls;
};

QString key(const std::string& platform)
{
    return QString::fromStdString(platform);
}

class ConnectorFetchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server has to run before its origin can go into the configuration, so this comes
        // first and a failed start ends the setup.
        ASSERT_GT(m_sites.start(), 0);
        pointSitesAt(QString::fromStdString(m_sites.origin()));
        desktop::resetBrowserFingerprint();
        desktop::setBrowserFingerprint(Json {{"userAgent", toStd(kUserAgent)}});
        // A header set keeps the user agent it was built with. One left from an earlier test would
        // send that test's user agent, so the sets are dropped once the fingerprint is in place.
        resetConnectorHeaderSets();
        setRequestSigner(m_signer);
    }
    void TearDown() override
    {
        // Signer, header sets, fingerprint and configuration are shared by the whole process; what
        // stayed set here would reach the next test.
        setRequestSigner(nullptr);
        resetConnectorHeaderSets();
        desktop::resetBrowserFingerprint();
        AppConfig::instance().clear();
    }

    static void pointSitesAt(const QString& origin)
    {
        // The platforms' requests follow CREATOR_SITES_URL. BASE_URL gets an address on this
        // machine too, so a request that went there instead would not leave it.
        AppConfig::instance().loadText(QStringLiteral("BASE_URL=http://127.0.0.1:1\nCREATOR_SITES_URL=") + origin);
    }

    // The login cookie stands second, behind one that has no part in the login, so it must be
    // found by its name. Its value holds the platform, which shows whose cookie came back, and
    // starts with secret-, the text the log lines are searched for.
    static QList<BrowserCookie> cookiesOf(const QString& platform)
    {
        BrowserCookie other;
        other.name = QStringLiteral("lang");
        other.value = QStringLiteral("zh");
        BrowserCookie login;
        login.name = platformLoginProbeFor(platform)->loginCookieName;
        login.value = QStringLiteral("secret-") + platform;
        return {other, login};
    }

    static std::optional<AuthorizedPlatformUser> fetch(const QString& platform)
    {
        // Runs the coroutine to its end, so the tests read like plain calls. An exception raised
        // inside comes out here, which the EXPECT_THROW checks rely on.
        return runToEnd(fetchUser(*platformLoginProbeFor(platform), cookiesOf(platform)), 20'000);
    }

    FakeCreatorSites m_sites;
    // Shared, because the signer is handed to setRequestSigner while a test goes on to read the
    // calls it recorded.
    std::shared_ptr<EchoSigner> m_signer = std::make_shared<EchoSigner>();
};

} // namespace

TEST_F(ConnectorFetchTest, everyPlatformBindsTheDemoAccountWithTheRequestItsSiteChecks)
{
    // Without the count, an empty or shortened list would let the loop below pass while checking
    // less.
    ASSERT_EQ(FakeCreatorSites::platforms().size(), 16u);
    for (const std::string& platform : FakeCreatorSites::platforms()) {
        const std::optional<AuthorizedPlatformUser> user = fetch(key(platform));
        ASSERT_TRUE(user) << platform;
        const FakeCreatorSites::Profile profile = m_sites.demoProfile(platform);
        // Baijiahao and Sohu give the avatar without its scheme.
        const std::string avatar = platform == "baijiahao" || platform == "souhuhao"
            ? "https:" + profile.avatar.substr(profile.avatar.find("//"))
            : profile.avatar;
        EXPECT_EQ(user->name, QString::fromStdString(profile.name)) << platform;
        EXPECT_EQ(user->avatar, QString::fromStdString(avatar)) << platform;
        // Kuaishou, Bilibili and others send a numeric id: it travels as its decimal text.
        EXPECT_EQ(user->uid, QString::fromStdString(profile.uid)) << platform;
        EXPECT_EQ(user->coreCookie.value, QStringLiteral("secret-") + key(platform)) << platform;
        EXPECT_EQ(user->extra.has_value(), platform == "toutiao") << platform;

        // One fetch must cost exactly one request. The fake site judges that request itself, and
        // an empty refusal means it found nothing to object to.
        const auto received = m_sites.requests(platform);
        ASSERT_EQ(received.size(), 1u) << platform;
        EXPECT_EQ(received[0].refusal, "") << platform;
        // Some platforms send no user agent, acfun and miaopai among them, so it is compared where
        // it is present.
        if (received[0].hasHeader("user-agent"))
            EXPECT_EQ(received[0].header("user-agent"), toStd(kUserAgent)) << platform;
    }
    // This sends a second toutiao request, so it has to stay behind the loop, which expects one
    // for each platform.
    EXPECT_EQ(fetch(QStringLiteral("toutiao"))->extra, (Json {{"id_str", "1700000000000001"}}));
    const auto xhs = m_sites.requests("xiaohongshu");
    EXPECT_EQ(xhs.front().header("x-s"), "XYS_/api/galaxy/user/info");
    EXPECT_EQ(xhs.front().header("x-t"), "1700000000");
    // The path given to the signer is the one that came back in x-s. The second argument is a null
    // Json, not a missing one.
    ASSERT_FALSE(m_signer->calls.isEmpty());
    EXPECT_EQ(m_signer->calls.front(), (QList<Json> {Json("/api/galaxy/user/info"), Json()}));
}

TEST_F(ConnectorFetchTest, refusedCookiesAnswerNoneWithTheFailureLineOrRaiseTheSitesRefusal)
{
    UdpCollector collector;
    struct Row {
        const char* platform;
        const char* line; // the failure line's text and ending; null: SiteRefusal with this message
        const char* refusal;
    };
    // A line's text includes the closing bracket and must follow the fixed beginning without a
    // gap. Several end in one brace more than their JSON opens; the comparison is literal, so that
    // brace belongs to the expected text.
    const QList<Row> rows {
        {"douyin", R"({"status_code":8,"status_msg":"用户未登录"}}】)", nullptr},
        {"toutiao", R"({"code":4001,"message":"用户未登录"}}】)", nullptr},
        {"xiaohongshu", R"({"success":false,"code":-100,"msg":"登录已过期"}】)", nullptr},
        {"zhihu", R"({"error":{"code":100,"message":"请求参数异常，请升级客户端后重试"}}】)", nullptr},
        {"shipinhao", R"({"errCode":300334,"errMsg":"请登录"}}】)", nullptr},
        {"kuaishou", R"({"result":109,"data":{}}}】)", nullptr},
        {"baijiahao", R"({"errno":110,"errmsg":"未登录"}}】)", nullptr},
        {"acfun", "用户未登录】", nullptr},
        {"bilibili", R"({"code":-101,"message":"账号未登录"}】)", nullptr},
        {"miaopai", nullptr, "Request failed with status: 未登录"},
        {"pinduoduo", nullptr, "会话已过期"},
        {"souhuhao", "未登录】", nullptr},
        {"wangyi", "未登录】", nullptr},
        {"weibo", "null】", nullptr},
        {"weixin", R"({"err_msg":"登录失效","ret":200003}】)", nullptr},
        {"yidianhao", "登录失效】", nullptr},
    };
    for (const Row& row : rows) {
        m_sites.setMode(row.platform, FakeCreatorSites::Mode::refused);
        // Lines of an earlier platform could otherwise satisfy the search: souhuhao and wangyi,
        // for example, expect the same text.
        collector.clear();
        if (row.refusal) {
            // A try block passes when nothing is thrown, hence the explicit failure after the
            // fetch. The refusal must carry both the message and the site's answer as an object.
            try {
                fetch(QString::fromLatin1(row.platform));
                ADD_FAILURE() << row.platform << " answered without raising";
            } catch (const SiteRefusal& refusal) {
                EXPECT_EQ(refusal.message(), QString::fromUtf8(row.refusal)) << row.platform;
                EXPECT_TRUE(refusal.answer().is_object()) << row.platform;
            }
            continue;
        }
        EXPECT_EQ(fetch(QString::fromLatin1(row.platform)), std::nullopt) << row.platform;
        const QByteArray expected = QByteArray("【Connector 拉取用户信息失败: ") + row.line;
        // The text may stand in any of the lines, since the failure line need not be the first:
        // kuaishou's first line must report the answer itself.
        const QList<QByteArray> lines = collector.waitFor(1);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QByteArray& line) { return line.contains(expected); }))
            << row.platform << ": " << (lines.isEmpty() ? QByteArray() : lines.last()).constData();
        if (QLatin1String(row.platform) == QLatin1String("kuaishou"))
            EXPECT_TRUE(lines.value(0).contains("【Kuaishou 拉取用户信息: {\"result\":109")) << lines.value(0).constData();
    }
    // Login cookies made by cookiesOf start with secret-, so this text in a line would mean that a
    // login cookie had reached the log.
    for (const QByteArray& line : collector.datagrams())
        EXPECT_FALSE(line.contains("secret-")) << line.constData();
}

TEST_F(ConnectorFetchTest, aStoppedSiteRaisesTransportErrorOnEveryPlatformNeverNone)
{
    // Stopped after SetUp has configured its origin, so the requests go to an address where this
    // server no longer listens. None would look like a refused login, which is why a failed
    // connection has to raise.
    m_sites.stop();
    for (const std::string& platform : FakeCreatorSites::platforms())
        EXPECT_THROW(fetch(key(platform)), SiteTransportError) << platform;
}

TEST_F(ConnectorFetchTest, malformedAnswersRaiseExceptAWeiboPageWithoutAReadableConfiguration)
{
    UdpCollector collector;
    for (const std::string& platform : FakeCreatorSites::platforms()) {
        m_sites.setMode(platform, FakeCreatorSites::Mode::malformed);
        if (platform == "weibo") {
            // A weibo page whose configuration cannot be read counts as not logged in: none, with
            // the same null line as a refused weibo login.
            EXPECT_EQ(fetch(key(platform)), std::nullopt);
            const QList<QByteArray> lines = collector.waitFor(2);
            // The collector is not cleared in this loop, so lines of platforms handled before may
            // be in the list as well; the search therefore goes through all of it.
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& line) {
                return line.contains("【Connector 拉取用户信息失败: null】");
            }));
            continue;
        }
        EXPECT_THROW(fetch(key(platform)), SiteTransportError) << platform;
    }
}

TEST_F(ConnectorFetchTest, weiboCookiesWithoutXsrfTokenAnswerNoneWithoutARequest)
{
    UdpCollector collector;
    BrowserCookie sub;
    sub.name = QStringLiteral("SUB");
    sub.value = QStringLiteral("x");
    // cookiesOf is passed over here, because its cookies are enough for a weibo request. With SUB
    // alone the fetch ends early, and requests() without a platform shows that no site was asked.
    EXPECT_EQ(runToEnd(fetchUser(*platformLoginProbeFor(QStringLiteral("weibo")), {sub})), std::nullopt);
    EXPECT_TRUE(collector.waitFor(1).value(0).contains("【Connector 拉取用户信息失败: null】"));
    EXPECT_TRUE(m_sites.requests().empty());
}

TEST_F(ConnectorFetchTest, xiaohongshuWithoutASigningScriptRaisesSignerUnavailable)
{
    // Takes away the signer that SetUp installed. Signing comes before sending, so the site sees
    // no request, and the caller gets an exception rather than none.
    setRequestSigner(nullptr);
    EXPECT_THROW(fetch(QStringLiteral("xiaohongshu")), SignerUnavailable);
    EXPECT_TRUE(m_sites.requests().empty());
}

TEST_F(ConnectorFetchTest, headersOnTheWireAreEachSitesListInOrder)
{
    RawSiteServer site;
    site.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", "{}"));
    pointSitesAt(site.origin());
    using Names = QList<QByteArray>;
    // Names are compared as whole lists, so order and letter case both count: referer and Referer
    // are different entries. The seven are the names after Host; the POST list adds the two that
    // describe a body.
    const Names sevenGet {"Host", "Accept", "Accept-Language", "Accept-Encoding", "Referer", "Origin", "User-Agent", "Cookie"};
    const Names sevenPost = sevenGet + Names {"Content-Type", "Content-Length"};
    // Douyin has to stay first, as the check behind the loop reads the first recorded request for
    // its gzip line.
    const QList<std::pair<const char*, Names>> rows {
        {"douyin", sevenGet},
        {"toutiao", sevenGet},
        {"xiaohongshu", {"Host", "Accept", "Accept-Language", "Accept-Encoding", "Referer", "Origin", "User-Agent", "X-s", "X-t", "x-b3-traceid", "Cookie"}},
        {"zhihu", {"Host", "Accept", "Accept-Language", "Referer", "Origin", "User-Agent", "Cookie"}},
        {"shipinhao", sevenPost},
        {"kuaishou", sevenPost},
        {"baijiahao", {"Accept", "Accept-Language", "Accept-Encoding", "referer", "host", "User-Agent", "Cookie"}},
        {"acfun", {"Host", "cookie", "referer", "Origin", "authority", "content-type", "Content-Length"}},
        {"bilibili", {"Host", "cookie", "User-Agent", "Referer"}},
        {"miaopai", {"Host", "cookie", "referer", "authority", "x-requested-with"}},
        {"pinduoduo", {"Host", "cookie", "referer", "authority", "User-Agent"}},
        {"souhuhao", {"cookie", "referer", "host", "user-agent"}},
        {"wangyi", {"cookie", "User-Agent", "referer", "Origin", "Host"}},
        {"weibo", {"Host", "referer", "User-Agent", "cookie"}},
        {"weixin", {"Host", "User-Agent", "referer", "cookie"}},
        {"yidianhao", {"Host", "cookie"}},
    };
    for (const auto& [platform, names] : rows) {
        // Comparing the count before and after proves one request even when fetch throws, and
        // makes sure that last() is this platform's.
        const qsizetype before = site.requests().size();
        try {
            fetch(QString::fromLatin1(platform));
        } catch (const std::exception&) {
            // "{}" is no profile for most sites; only the request matters here.
        }
        ASSERT_EQ(site.requests().size(), before + 1) << platform;
        EXPECT_EQ(RawSiteServer::headerNames(site.requests().last()), names) << platform;
    }
    // Accept-Encoding is gzip where the site lists it, and the body comes back decoded.
    EXPECT_TRUE(site.requests().first().contains("\r\nAccept-Encoding: gzip\r\n"));
}

TEST_F(ConnectorFetchTest, emptyUserObjectsAnswerNoneSilently)
{
    UdpCollector collector;
    // These answers report no error, yet the user object is empty; for zhihu that is the whole
    // body. The outcome is none without a failure line, whereas a refusal writes one.
    const QList<std::pair<const char*, QByteArray>> rows {
        {"douyin", R"({"status_code":0,"user":{}})"},
        {"zhihu", "{}"},
        {"baijiahao", R"({"errno":0,"data":{"user":{}}})"},
    };
    for (const auto& [platform, body] : rows) {
        RawSiteServer site;
        site.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", body));
        pointSitesAt(site.origin());
        EXPECT_EQ(fetch(QString::fromLatin1(platform)), std::nullopt) << platform;
    }
    EXPECT_TRUE(collector.datagrams().isEmpty());

    // A data object that is missing altogether is another case than an empty user: the answer
    // lacks its required form, so toutiao raises.
    RawSiteServer withoutData;
    withoutData.setAnswer(RawSiteServer::answer(200, "Content-Type: application/json\r\n", R"({"code":0})"));
    pointSitesAt(withoutData.origin());
    EXPECT_THROW(fetch(QStringLiteral("toutiao")), SiteTransportError);
}

TEST_F(ConnectorFetchTest, aHeaderSetKeepsTheUserAgentItWasBuiltWith)
{
    // SetUp has already set a user agent. Both resets are needed for the douyin set to be built
    // anew while no user agent is known.
    resetConnectorHeaderSets();
    desktop::resetBrowserFingerprint();
    EXPECT_EQ(headerValue(connectorHeaderSet(QStringLiteral("douyin")), u"User-Agent"), QString());
    desktop::setBrowserFingerprint(Json {{"userAgent", "A"}});
    // The douyin set exists since the call above and keeps its empty user agent. The zhihu set is
    // first built after the change and so takes A.
    EXPECT_EQ(headerValue(connectorHeaderSet(QStringLiteral("douyin")), u"User-Agent"), QString());
    EXPECT_EQ(headerValue(connectorHeaderSet(QStringLiteral("zhihu")), u"User-Agent"), QStringLiteral("A"));
    // The set is empty although weibo requests do carry headers, as the wire test shows; those do
    // not come from here.
    EXPECT_TRUE(connectorHeaderSet(QStringLiteral("weibo")).isEmpty());
}

TEST(ConnectorPages, officialAccountsAndYidianPagesAreReadFromTheirScripts)
{
    // The page mixes its forms: the token is read out of an address and becomes a number, uin
    // stays text, and head_img stands in single quotes and must end at its own closing quote,
    // before the next entry.
    const Json weixin = readWeixinLoginPage(QStringLiteral("<script>var u = \"/cgi-bin/home?lang=zh_CN&token=1790286117\";\n"
                                                           "  nick_name: \"岚拓拓\",\n  uin: \"3012345678\",\n"
                                                           "  head_img: 'https://img.test/h.png', other: 'x'\n</script>"));
    EXPECT_EQ(weixin, (Json {{"base_resp", {{"err_msg", "ok"}, {"ret", 0}}},
                             {"data", {{"token", 1790286117}, {"author_id", "3012345678"}, {"nick_name", "岚拓拓"},
                                       {"head_img", "https://img.test/h.png"}}}}));
    // A page without a token gives the same code and message as a refused weixin login.
    const Json loggedOut = readWeixinLoginPage(QStringLiteral("<html>请扫码登录</html>"));
    EXPECT_EQ(loggedOut["base_resp"], (Json {{"err_msg", "登录失效"}, {"ret", 200003}}));
    // A token is present but runs from digits into letters. That is a broken page, not a
    // logged-out one, so it raises.
    EXPECT_THROW(readWeixinLoginPage(QStringLiteral("a&token=12ab34")), SiteTransportError);

    const Json yidian = readYidianPage(QStringLiteral("<script>\nwindow.mpuser = {\"copyright\":1,\"media_name\":\"一点\",\"id\":7,"
                                                      "\"media_pic\":\"p\",\"uid\":\"u7\",\"media_summary\":\"\"};\n</script>"));
    EXPECT_EQ(yidian["code"], 0);
    EXPECT_EQ(yidian["media"]["media_name"], "一点");
    // A null id means logged out, just like the page below that has no mpuser at all; both answer
    // 204 instead of raising.
    EXPECT_EQ(readYidianPage(QStringLiteral("<script>window.mpuser = {\"id\":null,\"uid\":\"u\"};</script>")),
              (Json {{"code", 204}, {"message", "登录失效"}}));
    EXPECT_EQ(readYidianPage(QStringLiteral("<html></html>"))["code"], 204);
    EXPECT_THROW(readYidianPage(QStringLiteral("window.mpuser = {\"id\":7,\"uid\":\"u\"};")), SiteTransportError);
}

} // namespace ltt::test
