/*
 * Awaits checkAppVersion against a local back end and compares the whole VersionCheckResult, so a
 * change in a single field is noticed. The first test replaces the back end's answer with its own
 * routes; the others use the default answer or stop the server before asking.
 */
#include "core/version_check.h"
#include "core/app_config.h"
#include "support/backend_test.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

using backend::Call;
using backend::Reply;

using VersionCheckTest = test::BackendTest;

TEST_F(VersionCheckTest, theAnswerIsReadWithDefaultsAndAFailureMeansNoUpdate)
{
    struct Row {
        const char* name;
        Reply reply;
        VersionCheckResult expected;
    };
    // An answer without latest_version gives an empty version, while a failed envelope or an
    // unreadable body gives the application's own version and no update.
    const std::vector<Row> rows = {
        {"only need_update", Reply::ok(backend::Json {{"need_update", true}}), {QString(), true, QString(), false}},
        {"everything", Reply::ok(backend::Json {{"latest_version", "9.1.0"}, {"need_update", true}, {"update_url", "http://127.0.0.1/u"}, {"force_update", true}}),
         {QStringLiteral("9.1.0"), true, QStringLiteral("http://127.0.0.1/u"), true}},
        {"failed envelope", Reply::fail(1, "no"), {applicationVersion(), false, QString(), false}},
        {"unreadable", Reply::text(502, "Bad Gateway"), {applicationVersion(), false, QString(), false}},
    };
    for (const Row& row : rows) {
        // The path is routed anew for each row, and the handler keeps its own copy of the reply.
        m_backend.route("POST", "/api/v1/check-version", [reply = row.reply](const Call&) { return reply; },
                        backend::Access::Open);
        EXPECT_EQ(test::awaitTask(checkAppVersion()), row.expected) << row.name;
    }
    const auto requests = m_backend.requests("/api/v1/check-version");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().json(), (backend::Json {{"version", applicationVersion().toStdString()}, {"platform", "windows"}}));
}

TEST_F(VersionCheckTest, theLocalBackEndNeverAsksForAnUpdateByDefault)
{
    EXPECT_EQ(test::awaitTask(checkAppVersion()), (VersionCheckResult {applicationVersion(), false, QString(), false}));
}

TEST_F(VersionCheckTest, aServerThatIsDownMeansNoUpdate)
{
    // With the server stopped the request gets no answer at all, and the result equals that of a
    // failed envelope.
    m_backend.stop();
    EXPECT_EQ(test::awaitTask(checkAppVersion()), (VersionCheckResult {applicationVersion(), false, QString(), false}));
}

} // namespace
} // namespace ltt
