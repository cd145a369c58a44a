#include "cookie_fixture.h"

#include "local-backend/account_routes.h"
#include "local-backend/local_backend.h"
#include "platforms/cookie_cipher.h"

#include <httplib.h>

namespace ltt::test {

using namespace ltt::platforms;

namespace {

Json postJson(httplib::Client& client, const char* path, const Json& body)
{
    const auto answer = client.Post(path, body.dump(), "application/json");
    if (!answer)
        return nullptr;
    return Json::parse(answer->body, nullptr, false);
}

} // namespace

// The local back end's users must be able to bind accounts: their uuids make a key the cipher takes.
TEST_F(CookieStoreTest, demoUserAndNewSignUpsOfTheLocalBackEndCanEncryptCookies)
{
    backend::LocalBackend local;
    ASSERT_GT(local.start(), 0);
    httplib::Client client("127.0.0.1", local.port());
    const std::string email = "cookie.owner@example.com";
    ASSERT_EQ(postJson(client, "/api/v1/email-send-code", {{"email", email}}).value("code", -1), 0);
    const Json signedUp = postJson(client, "/api/v1/email-register",
                                   {{"email", email},
                                    {"code", backend::AccountRoutes::mailedCode(local, email)},
                                    {"password", "secret1"}});
    ASSERT_EQ(signedUp.value("code", -1), 0) << signedUp.dump();

    const std::string uuids[] = {backend::LocalBackend::kDemoUserId, signedUp["data"].value("uuid", std::string())};
    for (const std::string& uuid : uuids) {
        SCOPED_TRACE(uuid);
        EXPECT_EQ(uuid.size(), 19u);
        EXPECT_EQ(uuid.find_first_not_of("0123456789"), std::string::npos);
        signIn(QString::fromStdString(uuid));
        const Result<QString> stored = encryptCookies(QStringLiteral(R"([{"name":"a","value":"1"}])"));
        ASSERT_TRUE(stored.ok()) << stored.error().message.toStdString();
        EXPECT_EQ(buildCookieHeader(stored.value()), QStringLiteral("a=1"));
    }
}

// Public picture addresses are the storage domain, "/" and the key: the users read from the state
// and those who sign up while the back end runs all get the domain, or no picture can be shown.
TEST(LocalBackendUsersTest, theStorageDomainReachesStoredUsersAndEveryLaterSignUp)
{
    backend::LocalBackend local;
    local.setStorageDomain("http://127.0.0.1:4567");
    ASSERT_GT(local.start(), 0);
    httplib::Client client("127.0.0.1", local.port());
    const std::string email = "new.writer@example.com";
    ASSERT_EQ(postJson(client, "/api/v1/email-send-code", {{"email", email}}).value("code", -1), 0);
    const Json signedUp = postJson(client, "/api/v1/email-register",
                                   {{"email", email},
                                    {"code", backend::AccountRoutes::mailedCode(local, email)},
                                    {"password", "secret1"}});
    ASSERT_EQ(signedUp.value("code", -1), 0) << signedUp.dump();
    const std::string ids[] = {backend::LocalBackend::kDemoUserId, signedUp["data"].value("uuid", std::string())};
    for (const std::string& id : ids) {
        const Json profile = local.userProfile(id);
        EXPECT_EQ(profile["configs"].value("aliyun_domain", std::string()), "http://127.0.0.1:4567") << id;
    }
}

} // namespace ltt::test
