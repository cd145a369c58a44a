/*
 * Walks a table of settings through startRefusal and checks which ones stop a release run. A
 * refusal is a text that begins with the name of the offending setting, and an empty text means
 * the run may start. Refused settings are then tried in the two test modes and with the
 * development variable set, where they must pass. The configuration and the environment belong to
 * the whole process, so the fixture and the loop clear them.
 */
#include "app/start_refusal.h"
#include "core/app_config.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

class StartRefusalTest : public ::testing::Test {
protected:
    void SetUp() override { qunsetenv(kDevelopmentVariable); }
    void TearDown() override
    {
        qunsetenv(kDevelopmentVariable);
        AppConfig::instance().clear();
    }
};

TEST_F(StartRefusalTest, aReleaseRunTakesOnlyAnHttpsOrLoopbackBackEndAndNoMovedCreatorSite)
{
    const struct {
        const char* env;
        const char* named; // "" when the run may start
    } rows[] = {
        {"BASE_URL=https://api.lantuotuo.example", ""},
        {"BASE_URL=http://127.0.0.1:8080", ""},
        {"BASE_URL=http://127.8.0.1:8080", ""},
        {"BASE_URL=http://localhost:8080", ""},
        {"BASE_URL=http://[::1]:8080", ""},
        {"BASE_URL=http://api.lantuotuo.example", "BASE_URL"},
        {"BASE_URL=http://127.0.0.1.example.com", "BASE_URL"},
        {"BASE_URL=ftp://api.lantuotuo.example", "BASE_URL"},
        {"BASE_URL=", "BASE_URL"},
        {"BASE_URL=https://api.lantuotuo.example\nCREATOR_SITES_URL=http://127.0.0.1:9", "CREATOR_SITES_URL"},
        {"BASE_URL=https://api.lantuotuo.example\nDOUYIN_CREATOR_ORIGIN=https://creator.elsewhere.example", "DOUYIN_CREATOR_ORIGIN"},
        {"BASE_URL=https://api.lantuotuo.example\nOBJECT_STORAGE_URL=http://127.0.0.1:9", "OBJECT_STORAGE_URL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.env);
        AppConfig::instance().clear();
        AppConfig::instance().loadText(QString::fromUtf8(row.env));
        const QString refusal = startRefusal(IntegrationMode::release);
        if (*row.named == '\0') {
            EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            continue;
        }
        EXPECT_TRUE(refusal.startsWith(QString::fromLatin1(row.named))) << refusal.toStdString();
        // Outside the release run the same settings are a developer's or a test's to choose.
        EXPECT_TRUE(startRefusal(IntegrationMode::unitTest).isEmpty());
        EXPECT_TRUE(startRefusal(IntegrationMode::integrationTest).isEmpty());
        qputenv(kDevelopmentVariable, "1");
        EXPECT_TRUE(startRefusal(IntegrationMode::release).isEmpty());
        // Removed again at once, or the next row's release run would start with the development
        // exemption.
        qunsetenv(kDevelopmentVariable);
    }
}

} // namespace
} // namespace ltt
