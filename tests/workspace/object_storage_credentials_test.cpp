/*
 * Checks how storage credentials are read from JSON: which members are required, which message a
 * refusal gives, and how the expiration is understood. The reading returns a Result, so a test
 * looks either at the fields or at the error text. The two tests split the input between them: one
 * varies the expiration, which never makes the reading fail, the other breaks one required member
 * at a time.
 */
#include "workspace/object_storage_credentials.h"

#include "support/json_members.h"

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

// Turns both outcomes into text, so input that is read by mistake shows up as "(read)" in the
// failed comparison.
std::string credentialsFailure(const Json& json)
{
    const Result<StsCredentials> read = StsCredentials::fromJson(json);
    return read.ok() ? std::string("(read)") : read.error().message.toStdString();
}

TEST(StsCredentialsReading, theThreeTextsAndAnIsoExpirationReadAsSentAndAnyOtherExpirationAsNone)
{
    const Result<StsCredentials> full = StsCredentials::fromJson(Json::parse(
        R"({"AccessKeyId":"STS.id","AccessKeySecret":"s3cr3t","SecurityToken":"tok","Expiration":"2026-12-01T08:00:00Z"})"));
    ASSERT_TRUE(full.ok()) << full.error().message.toStdString();
    EXPECT_EQ(full->accessKeyId, QStringLiteral("STS.id"));
    EXPECT_EQ(full->accessKeySecret, QStringLiteral("s3cr3t"));
    EXPECT_EQ(full->securityToken, QStringLiteral("tok"));
    EXPECT_EQ(full->expiration, QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(full->expiration.timeSpec(), Qt::UTC);

    const struct {
        // Raw JSON text: "null" sets the member to a JSON null, while a null pointer leaves the
        // member out.
        const char* expiration; // JSON of "Expiration", or none
        // An invalid date stands for an expiration that is read as none.
        QDateTime read;
    } rows[] = {
        {R"("2026-12-01T08:00:00.250Z")", QDateTime(QDate(2026, 12, 1), QTime(8, 0, 0, 250), Qt::UTC)},
        {R"("2026-12-01T16:00:00+08:00")", QDateTime(QDate(2026, 12, 1), QTime(8, 0), Qt::UTC)},
        {R"("2026-12-01T08:00:00")", QDateTime(QDate(2026, 12, 1), QTime(8, 0))},
        {R"("2026-12-01")", QDateTime(QDate(2026, 12, 1), QTime(0, 0))},
        {R"("tomorrow")", QDateTime()},
        {R"("")", QDateTime()},
        {"1767225600", QDateTime()},
        {"null", QDateTime()},
        {"{}", QDateTime()},
        {nullptr, QDateTime()},
    };
    for (const auto& row : rows) {
        // An empty token is accepted here, unlike an empty key id or secret.
        Json json = Json::parse(R"({"AccessKeyId":"i","AccessKeySecret":"s","SecurityToken":""})");
        if (row.expiration)
            json["Expiration"] = Json::parse(row.expiration);
        const Result<StsCredentials> read = StsCredentials::fromJson(json);
        ASSERT_TRUE(read.ok()) << json.dump() << ": " << read.error().message.toStdString();
        EXPECT_EQ(read->securityToken, QString()) << json.dump();
        EXPECT_EQ(read->expiration.isValid(), row.read.isValid()) << json.dump();
        if (row.read.isValid()) {
            // QDateTime compares moments, so 16:00 at +08:00 equals 08:00 UTC. A text without an
            // offset is expected as local time.
            EXPECT_EQ(read->expiration, row.read) << json.dump();
        }
    }
}

TEST(StsCredentialsReading, anEmptyOrMissingKeyIdOrSecretOrAMissingTokenFailsInOneMessage)
{
    EXPECT_EQ(credentialsFailure(Json::array()), "the credentials are not an object");
    EXPECT_EQ(credentialsFailure(Json()), "the credentials are not an object");
    EXPECT_EQ(credentialsFailure(Json("x")), "the credentials are not an object");
    const char* const lacking = "the credentials lack a key id, secret or token";
    EXPECT_EQ(credentialsFailure(Json::object()), lacking);
    const Json gone = ltt::test::gone();
    const std::vector<std::pair<const char*, Json>> rows {
        {"AccessKeyId", gone}, {"AccessKeyId", ""},  {"AccessKeyId", 7},       {"AccessKeyId", nullptr},
        {"AccessKeySecret", gone}, {"AccessKeySecret", ""}, {"AccessKeySecret", Json::array()},
        {"SecurityToken", gone}, {"SecurityToken", nullptr}, {"SecurityToken", 1},
    };
    // Complete but for its expiration, a number, which is no reason to fail. Each row changes one
    // member, so the failure comes from that member.
    const Json full = Json::parse(R"({"AccessKeyId":"i","AccessKeySecret":"s","SecurityToken":"t","Expiration":5})");
    for (const auto& [key, value] : rows) {
        const Json json = ltt::test::withMembers(full, {{key, value}});
        EXPECT_EQ(credentialsFailure(json), lacking) << json.dump();
    }
}

} // namespace
} // namespace ltt::workspace
