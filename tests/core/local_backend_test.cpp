/*
 * Exercises the in-process back end from two sides: directly, through its state, tokens and
 * snapshot file, and over HTTP, through its routes. The snapshot tests compare what is on disk
 * with what is in memory, after a restart and under concurrent writers. The route tests use the
 * BackendTest fixture's running server, so their handlers run on a different thread from the test
 * body and anything both touch needs a lock.
 */
#include "core/api_client.h"
#include "support/backend_test.h"
#include "support/temp_data_dir.h"

#include <QFile>

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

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
    // A new instance knows the token and the changed power only through the file, so both must be
    // part of the snapshot.
    LocalBackend second;
    ASSERT_TRUE(second.useSnapshotFile(path));
    EXPECT_EQ(second.userForToken(token), LocalBackend::kDemoUserId);
    EXPECT_EQ(second.state()["users"][LocalBackend::kDemoUserId]["power"], 42.0);

    QFile broken(dir.file(QStringLiteral("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    std::string error;
    // A file that exists but cannot be parsed is refused with a reason, unlike an absent one,
    // which is accepted above.
    EXPECT_FALSE(LocalBackend().useSnapshotFile(broken.fileName().toStdString(), &error));
    EXPECT_NE(error.find("not a JSON object"), std::string::npos);
}

// Requests are served on several threads, each writing the snapshot after its change.
TEST(LocalBackend, snapshotsWrittenAtOnceAreNeverTornAndTheNewestStateWins)
{
    test::TempDataDir dir;
    const std::string path = dir.file(QStringLiteral("state.json")).toStdString();
    LocalBackend server;
    ASSERT_TRUE(server.useSnapshotFile(path));
    // Large enough that writes overlap.
    const std::string padding(256 * 1024, 'x');
    std::atomic<int> failedSaves {0};
    std::atomic<int> tornReads {0};
    std::atomic<bool> writing {true};
    // Reads the file over and over while the writers replace it. Parsing with exceptions off
    // yields a discarded value for broken text, which is what counts as torn; a file that is
    // absent or reads as empty is passed over.
    std::thread reader([&] {
        while (writing) {
            std::ifstream in(path);
            if (!in)
                continue;
            std::stringstream text;
            text << in.rdbuf();
            if (!text.str().empty() && backend::Json::parse(text.str(), nullptr, false).is_discarded())
                ++tornReads;
        }
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 6; ++w) {
        writers.emplace_back([&, w] {
            for (int i = 0; i < 15; ++i) {
                server.withState([&](backend::Json& state) {
                    // Each writer has its own key but all share the padding, whose suffix is
                    // unique to one pass: writer 2 on pass 5 appends 205. No two saved states are
                    // therefore alike, and a stale file shows up in the final comparison.
                    state["writer" + std::to_string(w)] = i;
                    state["padding"] = padding + std::to_string(w * 100 + i);
                });
                if (!server.saveSnapshot())
                    ++failedSaves;
            }
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    // Must come after the writers are joined and before the reader is, because the reader loops
    // until this flag drops.
    writing = false;
    reader.join();
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(tornReads, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // An older state written last would be whole JSON and so pass the torn check; only equality
    // with the memory state rules it out.
    EXPECT_EQ(backend::Json::parse(text.str(), nullptr, false), server.state());
}

using LocalBackendRoutes = test::BackendTest;

TEST_F(LocalBackendRoutes, tokenRoutesRefuseUnknownTokensAndOpenRoutesNameTheKnownUser)
{
    std::mutex mutex; // the handler runs on a server thread
    // The start value differs from both user ids expected below, so a handler that never ran
    // cannot pass for one that did.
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

    // A separate token is issued for the revocation, and the same request is made before and after
    // it, so the refusal can only come from revokeToken. The check that follows still uses
    // demoToken().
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
    // Uses a plain HTTP client because the answer is an HTML page and the test looks at its
    // status, header and raw body.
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
