/*
 * Tests the account list's bloc against a local back end and scripted creator sites: loading,
 * checking logins and deleting. Events added to the bloc are handled asynchronously, so tests wait
 * on its state or count eventHandled, then compare the state with the requests the back end
 * received. A login check sorts accounts by outcome, posts only those it could decide on and then
 * reloads the list. Some tests replace the check function through a CheckGate to choose the
 * outcomes or hold them back.
 */
#include "accounts_fixture.h"

#include "platforms/platform_bloc.h"
#include "support/network_quiet.h"
#include "support/udp_collector.h"

#include <QSignalSpy>


namespace ltt::test {

using namespace ltt::platforms;

namespace {

// Keeps the order of the page. A list that was not loaded yet and an empty page both give an empty
// result, so tests first wait for paginationResult or for expected ids.
QStringList itemIds(const PlatformState& state)
{
    QStringList ids;
    if (state.paginationResult)
        for (const Json& item : state.paginationResult->items)
            ids << QString::fromStdString(item.value("id", std::string()));
    return ids;
}

} // namespace

TEST(UserPlatformsPath, writesEveryFilterInOrderAbsentAsNullAndTextsEncoded)
{
    struct Row {
        int page;
        int size;
        std::optional<QString> platform, username, invalid;
        const char* query;
    };
    // An absent filter is written as null, an empty one as nothing after the equals sign, so the
    // back end can tell them apart. A negative page becomes 0, as -3 does in the second row.
    const Row rows[] = {
        {0, 50, std::nullopt, std::nullopt, std::nullopt, "page=0&size=50&platform=null&username=null&invalid=null"},
        {-3, 50, std::nullopt, std::nullopt, std::nullopt, "page=0&size=50&platform=null&username=null&invalid=null"},
        {0, 10, QString(), QString(), QString(), "page=0&size=10&platform=&username=&invalid="},
        {2, 10, QString(), QStringLiteral("abc"), QStringLiteral("1"), "page=2&size=10&platform=&username=abc&invalid=1"},
        {0, 10, QString(), QStringLiteral("a b&c=d"), std::nullopt, "page=0&size=10&platform=&username=a%20b%26c%3Dd&invalid=null"},
        {0, 10, QString(), QStringLiteral("小红"), QString(), "page=0&size=10&platform=&username=%E5%B0%8F%E7%BA%A2&invalid="},
    };
    for (const Row& row : rows)
        EXPECT_EQ(userPlatformsPath(row.page, row.size, row.platform, row.username, row.invalid),
                  QStringLiteral("/api/v1/user-platforms?") + QLatin1String(row.query));
}

TEST_F(AccountsTest, initialLoadsTheFirstFiftyWithoutFiltersAndAFailureKeepsTheListWithItsMessage)
{
    seedNumberedAccounts(12);
    PlatformBloc bloc;
    bloc.add(platform_event::Initial {});
    ASSERT_TRUE(spinUntil([&] { return bloc.state().paginationResult.has_value(); }));
    EXPECT_EQ(listQueries(), std::vector<std::string> {"page=0&size=50&platform=null&username=null&invalid=null"});
    EXPECT_EQ(itemIds(bloc.state()).size(), 12);

    m_backend.route("GET", "/api/v1/user-platforms", [](const backend::Call&) { return backend::Reply::fail(7, "down"); });
    // The first result stays in the state when the second load fails, so waiting on
    // paginationResult would return at once. The signal tells when the failing load has ended.
    QSignalSpy handled(&bloc, &PlatformBloc::eventHandled);
    bloc.add(platform_event::Initial {});
    ASSERT_TRUE(spinUntil([&] { return handled.count() == 1; }));
    EXPECT_EQ(itemIds(bloc.state()).size(), 12);
    EXPECT_FALSE(bloc.state().errorMessage.isEmpty());
}

TEST_F(AccountsTest, loginCheckTellsLoggedInLoggedOutAndCouldNotCheck)
{
    UdpCollector collector;
    struct Row {
        const char* platform;
        FakeCreatorSites::Mode mode;
        std::optional<QString> cookie; // none: the platform's logged-in cookies
        LoginCheckOutcome outcome;
    };
    // Only a site's unusable answer counts as could not check. An empty cookie, a text that is no
    // cipher text and a platform without a login probe all count as logged out.
    const Row rows[] = {
        {"zhihu", FakeCreatorSites::Mode::loggedIn, std::nullopt, LoginCheckOutcome::loggedIn},
        {"zhihu", FakeCreatorSites::Mode::refused, std::nullopt, LoginCheckOutcome::loggedOut},
        {"miaopai", FakeCreatorSites::Mode::refused, std::nullopt, LoginCheckOutcome::loggedOut},
        {"pinduoduo", FakeCreatorSites::Mode::refused, std::nullopt, LoginCheckOutcome::loggedOut},
        {"douyin", FakeCreatorSites::Mode::malformed, std::nullopt, LoginCheckOutcome::couldNotCheck},
        {"douyin", FakeCreatorSites::Mode::loggedIn, QString(), LoginCheckOutcome::loggedOut},
        {"douyin", FakeCreatorSites::Mode::loggedIn, QStringLiteral("not a cipher text"), LoginCheckOutcome::loggedOut},
        {"myspace", FakeCreatorSites::Mode::loggedIn, std::nullopt, LoginCheckOutcome::loggedOut},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.platform);
        m_sites.setMode(row.platform, row.mode);
        const QString platform = QString::fromLatin1(row.platform);
        // A platform without a probe, such as myspace, has no logged-in cookies of its own. It
        // borrows zhihu's, so that its outcome is not due to a missing cookie.
        const QString cookie = row.cookie ? *row.cookie
                                          : storedCookiesOf(platformLoginProbeFor(platform) ? platform : QStringLiteral("zhihu"));
        const Result<PlatformEntity> account
            = PlatformEntity::fromJson(accountJson(QStringLiteral("1"), platform, QStringLiteral("n"), false, cookie));
        ASSERT_TRUE(account.ok());
        EXPECT_EQ(awaitTask(checkPlatformLoginOutcome(account.value()), 20'000), row.outcome);
        // The boolean form is true only for loggedIn, so its false does not tell a logout from a
        // failed check.
        EXPECT_EQ(awaitTask(checkPlatformLogin(account.value()), 20'000), row.outcome == LoginCheckOutcome::loggedIn);
    }
    // With the sites stopped, the connection itself fails, which must not be taken for a logout
    // either.
    m_sites.stop();
    const Result<PlatformEntity> unreachable = PlatformEntity::fromJson(accountJson(QStringLiteral("2"), QStringLiteral("zhihu"), QStringLiteral("n")));
    EXPECT_EQ(awaitTask(checkPlatformLoginOutcome(unreachable.value()), 20'000), LoginCheckOutcome::couldNotCheck);
    for (const QByteArray& line : collector.datagrams())
        EXPECT_FALSE(line.contains("secret-")) << line.constData();
}

TEST_F(AccountsTest, checkPostsInvalidAccountsFirstLeavesUncheckableOnesAloneAndReloadsTheGivenQuery)
{
    m_sites.setMode("miaopai", FakeCreatorSites::Mode::refused);
    m_sites.setMode("douyin", FakeCreatorSites::Mode::malformed);
    seedAccounts({accountJson("11", "zhihu", "first"), accountJson("12", "miaopai", "second"),
                  accountJson("13", "douyin", "third", true), accountJson("14", "kuaishou", "fourth", true)});
    PlatformBloc bloc;
    bloc.add(platform_event::Initial {});
    ASSERT_TRUE(spinUntil([&] { return bloc.state().paginationResult.has_value(); }));
    m_backend.clearRequests();

    // The check covers the accounts already listed, which is why 11 and 12 are posted although
    // their names lack "th". The given query only shapes the reload, which then shows 13 and 14.
    bloc.add(platform_event::ValidateLoginStatus {0, platform_event::Pagination {0, 10, QString(), QStringLiteral("th"), QString()}});
    ASSERT_TRUE(spinUntil([&] { return listQueries().size() == 1 && itemIds(bloc.state()) == QStringList {"13", "14"}; }, 20'000));
    const auto posts = m_backend.requests("/api/v1/update-cookie");
    ASSERT_EQ(posts.size(), 1u);
    // Account 12 moves to the front as the only invalid one; 11 and 14 follow in list order.
    // Account 13 is left out because its site's answer could not be read.
    EXPECT_EQ(posts[0].json(), (Json {{"user_cookie_update_batch",
                                       {{{"id", "12"}, {"is_invalid", true}},
                                        {{"id", "11"}, {"is_invalid", false}},
                                        {{"id", "14"}, {"is_invalid", false}}}}}));
    // Two valid are 11 and 14, one invalid is 12, and one unchecked is 13.
    EXPECT_EQ(bloc.state().checkLoginStatusMsg, QStringLiteral("账号状态检查完成，有效 2 个，失效 1 个，1 个无法检查（平台未响应），状态未作更改"));
    EXPECT_FALSE(bloc.state().checkLoginStatus);
    EXPECT_EQ(listQueries().front(), "page=0&size=10&platform=&username=th&invalid=");
    // Each default is the opposite of the expected value, so a missing account or key fails the
    // test. Account 13 keeps its earlier true, while 14 changes from true to false.
    EXPECT_TRUE(storedAccount("12").value("is_invalid", false));
    EXPECT_TRUE(storedAccount("13").value("is_invalid", false));
    EXPECT_FALSE(storedAccount("14").value("is_invalid", true));
}

TEST_F(AccountsTest, accountsThatCouldNotBeCheckedAreCountedAndNoneCheckedIsAFailure)
{
    using O = LoginCheckOutcome;
    struct Row {
        const char* what;
        std::vector<O> outcomes; // of accounts 1, 2, 3
        const char* message;
        bool failed;
        std::size_t posts;
    };
    // One undecided account only adds a note to the message. When none could be checked, the run
    // counts as failed and nothing is posted.
    const Row rows[] = {
        {"every account checked", {O::loggedIn, O::loggedOut, O::loggedIn}, "账号状态检查完成，有效 2 个，失效 1 个", false, 1},
        {"one site silent", {O::loggedIn, O::couldNotCheck, O::loggedOut},
         "账号状态检查完成，有效 1 个，失效 1 个，1 个无法检查（平台未响应），状态未作更改", false, 1},
        {"every site silent", {O::couldNotCheck, O::couldNotCheck, O::couldNotCheck}, kCheckUnreachableMessage, true, 0},
    };
    seedNumberedAccounts(3);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<O> outcomes = row.outcomes;
        auto gate = std::make_shared<CheckGate>();
        // Opened before the bloc exists, so the gate holds nothing up here; the replaced check
        // serves only to pick the outcomes.
        gate->release();
        PlatformBloc bloc(gatedCheck(gate, [outcomes](const PlatformEntity& account) {
            // The ids start at 1, so account "1" takes entry 0; at() throws if an id has no
            // outcome in the row.
            return outcomes.at(std::size_t(account.id.toInt() - 1));
        }));
        QSignalSpy handled(&bloc, &PlatformBloc::eventHandled);
        bloc.add(platform_event::Initial {});
        ASSERT_TRUE(spinUntil([&] { return handled.count() == 1; }));
        m_backend.clearRequests();
        bloc.add(platform_event::ValidateLoginStatus {0});
        // The initial load was the first handled event, so the second is the end of the check. A
        // reload after it may add more, hence no exact count.
        ASSERT_TRUE(spinUntil([&] { return handled.count() >= 2; }, 20'000));
        EXPECT_FALSE(bloc.state().checkLoginStatus);
        EXPECT_EQ(bloc.state().checkLoginStatusMsg, QString::fromUtf8(row.message));
        EXPECT_EQ(bloc.state().checkLoginStatusFailed, row.failed);
        EXPECT_EQ(m_backend.requests("/api/v1/update-cookie").size(), row.posts);
    }
}

TEST_F(AccountsTest, aFaultOfThisMachinesKeyIsNoLogoutAndTheCheckWritesNothingBack)
{
    seedNumberedAccounts(3);
    PlatformBloc bloc;
    QSignalSpy handled(&bloc, &PlatformBloc::eventHandled);
    bloc.add(platform_event::Initial {});
    ASSERT_TRUE(spinUntil([&] { return handled.count() == 1; }));
    // Taken from the loaded list while the key is still good, so its cookies can be decrypted
    // until a row breaks the key.
    const Result<PlatformEntity> first = PlatformEntity::fromJson(bloc.state().paginationResult->items.at(0));
    ASSERT_TRUE(first.ok());
    const std::optional<UserProfile> signedIn = loadStoredUser();
    ASSERT_TRUE(signedIn);
    const QString goodPiece = AppConfig::instance().value(kCookieKeyPieceSetting);

    struct Row {
        const char* what;
        std::function<void()> breakKey;
    };
    const Row rows[] = {
        {"no key piece", [] { AppConfig::instance().set(QString::fromLatin1(kCookieKeyPieceSetting), QString()); }},
        {"a malformed key piece", [] { AppConfig::instance().set(QString::fromLatin1(kCookieKeyPieceSetting), QStringLiteral("3C9D1E7A5B2F4")); }},
        {"a key of another length",
         [&] {
             UserProfile other = *signedIn;
             // This uuid alone has 36 characters, already more than the 32 bytes of the usual key,
             // whatever piece is added to it.
             other.uuid = QStringLiteral("5b0e6a2c-4f1d-4c8e-9a57-6d3c2b1e0f11");
             ASSERT_TRUE(storeUser(other).ok());
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The setting and the stored user are shared by the rows, so both are put back first. The
        // check that follows must succeed, which ties the later key fault to breakKey alone.
        AppConfig::instance().set(QString::fromLatin1(kCookieKeyPieceSetting), goodPiece);
        ASSERT_TRUE(storeUser(*signedIn).ok());
        ASSERT_EQ(awaitTask(checkPlatformLoginOutcome(first.value()), 20'000), LoginCheckOutcome::loggedIn);
        row.breakKey();
        // Forgets the requests of the successful check above, so that the sites' list below shows
        // only what was sent with the broken key.
        m_sites.clearRequests();
        EXPECT_EQ(awaitTask(checkPlatformLoginOutcome(first.value()), 20'000), LoginCheckOutcome::keyFault);

        m_backend.clearRequests();
        handled.clear();
        bloc.add(platform_event::ValidateLoginStatus {0});
        // The check is the one event handled: it ends without a post to the back end, a request to
        // a site or a reload of the list.
        ASSERT_TRUE(spinUntil([&] { return handled.count() == 1; }, 20'000));
        EXPECT_FALSE(bloc.state().checkLoginStatus);
        EXPECT_TRUE(bloc.state().checkLoginStatusFailed);
        EXPECT_EQ(bloc.state().checkLoginStatusMsg, QString::fromUtf8(kCheckKeyFaultMessage));
        EXPECT_TRUE(m_backend.requests("/api/v1/update-cookie").empty());
        EXPECT_TRUE(m_sites.requests().empty());
        EXPECT_TRUE(listQueries().empty());
    }
    // The default is true, so a missing account would fail here instead of passing as still valid.
    for (const char* id : {"1", "2"})
        EXPECT_FALSE(storedAccount(QString::fromLatin1(id)).value("is_invalid", true)) << id;
}

TEST_F(AccountsTest, checkIsBusyUntilEveryAccountAnsweredAndARefusedPostSaysSo)
{
    seedNumberedAccounts(3);
    // The gate stays closed at first, which keeps the checks pending long enough for the busy
    // state to be seen.
    auto gate = std::make_shared<CheckGate>();
    PlatformBloc bloc(gatedCheck(gate, [](const PlatformEntity&) { return LoginCheckOutcome::loggedIn; }));
    bloc.add(platform_event::Initial {});
    ASSERT_TRUE(spinUntil([&] { return bloc.state().paginationResult.has_value(); }));
    m_backend.route("POST", "/api/v1/update-cookie", [](const backend::Call&) { return backend::Reply::fail(5, "busy"); });

    bloc.add(platform_event::ValidateLoginStatus {0});
    ASSERT_TRUE(spinUntil([&] { return bloc.state().checkLoginStatus; }));
    gate->release();
    ASSERT_TRUE(spinUntil([&] { return !bloc.state().checkLoginStatus; }));
    EXPECT_EQ(bloc.state().checkLoginStatusMsg, QStringLiteral("更新账号状态失败, 请重试~"));
    // The refused update was sent once and not repeated by the bloc; the message leaves trying
    // again to the user.
    EXPECT_EQ(m_backend.requests("/api/v1/update-cookie").size(), 1u);
}

TEST_F(AccountsTest, deleteReloadsTheGivenQueryOrWithoutOneThePageAtFiftyAndARefusalKeepsTheAccount)
{
    seedNumberedAccounts(31);
    PlatformBloc bloc;
    QSignalSpy handled(&bloc, &PlatformBloc::eventHandled);
    bloc.add(platform_event::DeletePlatform {"21", 2, platform_event::Pagination {2, 10, QString(), QStringLiteral("acc"), QString()}});
    ASSERT_TRUE(spinUntil([&] { return itemIds(bloc.state()).size() == 10; }));
    // Without 21, thirty accounts are left. Page 2 of size 10 skips the first twenty, 1 to 20, and
    // so runs from 22 to 31.
    EXPECT_EQ(itemIds(bloc.state()).front(), QStringLiteral("22"));
    EXPECT_EQ(itemIds(bloc.state()).back(), QStringLiteral("31"));
    EXPECT_EQ(listQueries().back(), "page=2&size=10&platform=&username=acc&invalid=");

    handled.clear();
    bloc.add(platform_event::DeletePlatform {"22", 0});
    // The delete's answer and the reload it starts each end a handler; both end before the
    // refused delete below, so its handler is the only one counted there.
    ASSERT_TRUE(spinUntil([&] { return handled.count() >= 2; }));
    ASSERT_EQ(listQueries().size(), 2u);
    EXPECT_EQ(listQueries().back(), "page=0&size=50&platform=null&username=null&invalid=null");

    const std::size_t before = listQueries().size();
    handled.clear();
    bloc.add(platform_event::DeletePlatform {"no-such-id", 0});
    ASSERT_TRUE(spinUntil([&] { return handled.count() >= 1; }));
    // Waits until requests have died down, so that a reload wrongly started by the refused delete
    // would show up in the count.
    ASSERT_TRUE(waitForNetworkQuiet());
    EXPECT_EQ(listQueries().size(), before);
}

} // namespace ltt::test
