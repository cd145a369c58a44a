#include "core/api_client.h"
#include "support/backend_test.h"
#include "support/temp_data_dir.h"

#include <QFile>

#include <httplib.h>

#include <gtest/gtest.h>

#include <mutex>

namespace ltt {
namespace {

using backend::Call;
using backend::LocalBackend;
using backend::Reply;

TEST(LocalBackend, theStateSurvivesARestartThroughItsSnapshotFile)
{
    test::TempDataDir dir;
    const std::string path = dir.file(QStringLiteral("state.json")).toStdString();
    std::string token;
    {
        LocalBackend first;
        ASSERT_TRUE(first.useSnapshotFile(path)); // absent: the seeded state, written on change
        first.setPower(LocalBackend::kDemoUserId, 42.0);
        token = first.issueToken(LocalBackend::kDemoUserId);
        ASSERT_TRUE(first.saveSnapshot());
    }
    LocalBackend second;
    ASSERT_TRUE(second.useSnapshotFile(path));
    EXPECT_EQ(second.userForToken(token), LocalBackend::kDemoUserId);
    EXPECT_EQ(second.state()["users"][LocalBackend::kDemoUserId]["power"], 42.0);

    QFile broken(dir.file(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    std::string error;
    EXPECT_FALSE(LocalBackend().useSnapshotFile(broken.fileName().toStdString(), &error));
    EXPECT_NE(error.find("not a JSON object"), std::string::npos);
}

using LocalBackendRoutes = test::BackendTest;

TEST_F(LocalBackendRoutes, tokenRoutesRefuseUnknownTokensAndOpenRoutesNameTheKnownUser)
{
    std::mutex mutex; // the handler runs on a server thread
    std::string seenUser = "unset";
    m_backend.route("POST", "/api/v1/open", [&](const Call& call) {
        std::lock_guard lock(mutex);
        seenUser = call.userId;
        return Reply::ok(call.body);
    }, backend::Access::Open);
    const auto seen = [&] {
        std::lock_guard lock(mutex);
        return seenUser;
    };

    const auto open = test::awaitTask(tokenApiClient(QString()).post(QStringLiteral("/api/v1/open"), Json {{"a", 1}}));
    ASSERT_TRUE(open.ok());
    EXPECT_EQ(open->data, (Json {{"a", 1}}));
    EXPECT_EQ(seen(), "");
    ASSERT_TRUE(test::awaitTask(tokenApiClient(demoToken()).post(QStringLiteral("/api/v1/open"))).ok());
    EXPECT_EQ(seen(), LocalBackend::kDemoUserId);

    const QString fresh = QString::fromStdString(m_backend.issueToken(LocalBackend::kDemoUserId));
    EXPECT_TRUE(test::awaitTask(tokenApiClient(fresh).get(QStringLiteral("/api/v1/get-user"))).ok());
    m_backend.revokeToken(fresh.toStdString());
    EXPECT_TRUE(test::awaitTask(tokenApiClient(fresh).get(QStringLiteral("/api/v1/get-user"))).error().isUnauthorized());

    const auto missing = test::awaitTask(tokenApiClient(demoToken()).get(QStringLiteral("/api/v1/no-such-thing")));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().code, ErrorCode::Internal);
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("no such endpoint")));
}

TEST_F(LocalBackendRoutes, theLocalHelpPageSaysHowToSignIn)
{
    httplib::Client client("127.0.0.1", m_backend.port());
    const auto page = client.Get("/local/help");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    EXPECT_NE(page->body.find("demo@lantuotuo.local"), std::string::npos);
    EXPECT_NE(page->body.find(m_backend.baseUrl() + "/local/account"), std::string::npos);
}

} // namespace
} // namespace ltt
