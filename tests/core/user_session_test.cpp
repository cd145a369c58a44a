/*
 * Checks how the signed-in user is stored, published, used for API calls and removed. The profile
 * lives as JSON in key-value storage, and the functions under test meet there: storing and signing
 * out change it, the client takes its token from it, and fetching the current user must leave it
 * alone. Tests therefore compare the stored profile before and after a call, for failing calls
 * too.
 */
#include "core/api_client.h"
#include "core/key_value_storage.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "core/user_session.h"
#include "support/backend_test.h"
#include "support/udp_collector.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

using UserSessionTest = test::BackendTest;

TEST_F(UserSessionTest, loadStoredUserReadsOnlyAReadableProfile)
{
    KeyValueStorage store;
    const QString key = QString::fromLatin1(kStoredUserKey);
    ASSERT_TRUE(store.remove(key).ok());
    EXPECT_EQ(loadStoredUser(), std::nullopt);

    // The first is not JSON at all; the other two are valid JSON but not objects. All of them read
    // as no user.
    for (const char* garbage : {"{not json", "[1,2]", "\"text\""}) {
        ASSERT_TRUE(store.set(key, QString::fromLatin1(garbage)).ok());
        EXPECT_EQ(loadStoredUser(), std::nullopt) << garbage;
    }

    ASSERT_TRUE(store.set(key, QStringLiteral(R"({"uuid":"u-1","username":"小岚","token":"t-1","total_capacity":5.9})")).ok());
    const auto user = loadStoredUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->uuid, QStringLiteral("u-1"));
    EXPECT_EQ(user->username, QStringLiteral("小岚"));
    EXPECT_EQ(user->token, QStringLiteral("t-1"));
    // The fraction is cut off, not rounded: 5.9 becomes 5.
    EXPECT_EQ(user->totalCapacity, 5);
}

TEST_F(UserSessionTest, storingAndSigningOutPublishTheProfile)
{
    QList<std::optional<UserProfile>> published;
    QObject context;
    UserProfileNotifier::instance().subscribe(&context, [&](const std::optional<UserProfile>& p) { published << p; });

    UserProfile profile;
    profile.uuid = QStringLiteral("u-2");
    profile.token = QStringLiteral("t-2");
    ASSERT_TRUE(storeUser(profile).ok());
    EXPECT_EQ(loadStoredUser(), profile);

    ASSERT_TRUE(AuthService().signOut().ok());
    EXPECT_EQ(loadStoredUser(), std::nullopt);
    // The key itself is gone, not merely emptied.
    EXPECT_FALSE(KeyValueStorage().get(QString::fromLatin1(kStoredUserKey)).ok());
    // One entry for storing and one for signing out; subscribing alone publishes nothing.
    EXPECT_EQ(published, (QList<std::optional<UserProfile>> {profile, std::nullopt}));
}

TEST_F(UserSessionTest, signedInClientCarriesTheStoredTokenOrAnswersNotSignedIn)
{
    ASSERT_TRUE(clearStoredUser().ok());
    const ApiError notSignedIn(ErrorCode::UserUnauthorized, QStringLiteral("用户未登录"));
    // With no stored user this is an error result, so callers have to check it before using the
    // client.
    EXPECT_EQ(signedInClient().error(), notSignedIn);

    UserProfile profile;
    profile.uuid = QStringLiteral("u-3");
    ASSERT_TRUE(storeUser(profile).ok());
    EXPECT_EQ(signedInClient().error(), notSignedIn); // a stored user without a token

    profile.token = QStringLiteral("t-3");
    ASSERT_TRUE(storeUser(profile).ok());
    const Result<TokenApiClient> client = signedInClient();
    ASSERT_TRUE(client.ok());
    EXPECT_EQ(client->token(), QStringLiteral("t-3"));
}

TEST_F(UserSessionTest, fetchCurrentUserAnswersTheProfileAndKeepsTheStoredOne)
{
    signInDemoUser();
    // Taken before the fetch, to show afterwards that the stored profile is unchanged.
    const auto stored = loadStoredUser();
    const auto fetched = test::awaitTask(AuthService().fetchCurrentUser());
    ASSERT_TRUE(fetched.ok()) << fetched.error().message.toStdString();
    EXPECT_EQ(fetched->uuid, QString::fromLatin1(backend::LocalBackend::kDemoUserId));
    ASSERT_TRUE(fetched->currentWorkspace());
    EXPECT_EQ(fetched->currentWorkspace()->id, QString::fromLatin1(backend::LocalBackend::kDemoWorkspaceId));
    EXPECT_TRUE(fetched->token.isEmpty()); // the answer carries no token ...
    EXPECT_EQ(loadStoredUser(), stored);   // ... and the stored one keeps it
}

TEST_F(UserSessionTest, fetchCurrentUserMapsARefusedConnectionToUnauthorizedAndLogsIt)
{
    signInDemoUser();
    const auto stored = loadStoredUser();
    m_backend.stop();
    // Has to exist before the call, or the log line could be missed.
    test::UdpCollector collector;
    const auto fetched = test::awaitTask(AuthService().fetchCurrentUser());
    ASSERT_FALSE(fetched.ok());
    // The caller sees the code of a missing login although no server answered; the cause is
    // reported in the log.
    EXPECT_EQ(fetched.error().code, ErrorCode::UserUnauthorized);
    bool logged = false;
    for (const QByteArray& line : collector.datagrams(150))
        logged = logged || line.contains("getCurrentUserProfile error: ");
    EXPECT_TRUE(logged);
    EXPECT_EQ(loadStoredUser(), stored);
}

TEST_F(UserSessionTest, anExpiredLoginNeitherClearsNorOverwritesTheStoredUser)
{
    UserProfile profile;
    // The backend doesn't accept this token, so the fetch is answered as unauthorized.
    profile.token = QStringLiteral("revoked");
    ASSERT_TRUE(storeUser(profile).ok());
    const auto fetched = test::awaitTask(AuthService().fetchCurrentUser());
    ASSERT_FALSE(fetched.ok());
    EXPECT_TRUE(fetched.error().isUnauthorized());
    // An expired login is only reported; removing the user is left to sign-out.
    EXPECT_EQ(loadStoredUser(), profile);
}

TEST_F(UserSessionTest, relaunchAfterSignOutClearsTheUserThenRelaunches)
{
    signInDemoUser();
    // Starts out as a present profile, so the final check for nullopt passes only if the handler
    // ran and found the storage already cleared.
    std::optional<UserProfile> storedAtRelaunch = UserProfile {};
    int relaunches = 0;
    setRelaunchHandler([&] {
        ++relaunches;
        storedAtRelaunch = loadStoredUser();
    });
    EXPECT_TRUE(relaunchAfterSignOut().ok());
    // The handler refers to locals of this test, so it is taken out before they go away.
    setRelaunchHandler({});
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(storedAtRelaunch, std::nullopt);
}

} // namespace
} // namespace ltt
