// The signed headers of an upload stay with the storage origin they were signed for.

#include "core/app_config.h"
#include "platforms/raw_site_server.h"
#include "support/backend_test.h"
#include "workspace/object_storage_client.h"

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

// A 307 asks the client to repeat the same method and body at the new address, so following it
// would carry the signed PUT to the other server.
TEST(ObjectStorageRedirect, aSignedPutIsNotSentOnToAnotherOrigin)
{
    AppConfig::instance().loadText(QString());
    ltt::test::RawSiteServer elsewhere;
    elsewhere.setAnswer(ltt::test::RawSiteServer::answer(200, QByteArray(), QByteArray()));
    ltt::test::RawSiteServer storage;
    storage.setAnswer(ltt::test::RawSiteServer::answer(307, "Location: " + elsewhere.origin().toUtf8() + "/stolen\r\n", QByteArray()));

    ObjectStorageConfig config;
    config.bucket = QStringLiteral("bucket");
    config.endpoint = QStringLiteral("oss-cn-test.example");
    // Sends the requests to the local server while bucket and endpoint keep their usual form.
    config.originOverride = storage.origin();
    auto client = std::make_shared<ObjectStorageClient>(config, []() -> QCoro::Task<Result<StsCredentials>> {
        StsCredentials credentials;
        credentials.accessKeyId = QStringLiteral("STS.key-id");
        credentials.accessKeySecret = QStringLiteral("key-secret");
        credentials.securityToken = QStringLiteral("security-token-5");
        // An hour ahead, so the credentials are not expired when the upload is signed.
        credentials.expiration = QDateTime::currentDateTimeUtc().addSecs(3600);
        co_return credentials;
    });

    const Result<QUrl> stored = ltt::test::awaitTask(client->putObject(QByteArrayLiteral("picture bytes"), QStringLiteral("u/2026/01/a.png")));
    ASSERT_FALSE(stored.ok());
    EXPECT_TRUE(stored.error().message.contains(QStringLiteral("another origin"))) << stored.error().message.toStdString();
    // Exactly one request: the refused redirect does not lead to a second try.
    ASSERT_EQ(storage.requests().size(), 1);
    // The token did reach the storage, so the silence of the other server is not due to an upload
    // that was never sent.
    EXPECT_TRUE(storage.requests()[0].contains("security-token-5"));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

} // namespace
} // namespace ltt::workspace
