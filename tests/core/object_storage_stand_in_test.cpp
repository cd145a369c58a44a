/*
 * Runs the local object store over HTTP and checks who may read or write and how keys become
 * files. The fixture ties the store to a LocalBackend, whose CloudSpaceRoutes hand out the key id,
 * secret and token that put and get sign with. The store checks requests against that same source,
 * so changing the credentials in the back end changes what it accepts. Putting an object directly
 * through the store, without HTTP, needs no signature.
 */
#include "local-backend/cloud_space_routes.h"
#include "local-backend/local_backend.h"
#include "local-backend/object_storage_stand_in.h"
#include "support/temp_data_dir.h"

#include <httplib.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageAuthenticationCode>
#include <QUrl>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>

namespace ltt {
namespace {

using backend::CloudSpaceRoutes;
using backend::LocalBackend;
using backend::ObjectStorageStandIn;

constexpr const char* kBucket = "local-bucket";

// Gives the Base64 form of an HMAC-SHA1. Qt's hash takes the message first and the key second, the
// reverse of this function's parameters.
std::string sign(const std::string& secret, const std::string& text)
{
    return QMessageAuthenticationCode::hash(QByteArray::fromStdString(text), QByteArray::fromStdString(secret), QCryptographicHash::Sha1)
        .toBase64()
        .toStdString();
}

// Encodes slashes and percent signs as well, so a key travels as one path segment: "100%41"
// becomes "100%2541". A Base64 signature needs this too, since a bare plus sign in a query can be
// read as a space.
std::string encoded(const std::string& text)
{
    return QUrl::toPercentEncoding(QString::fromStdString(text)).toStdString();
}

// Formats in UTC whatever the local zone is; a time of 0 gives "Thu, 01 Jan 1970 00:00:00 GMT", 29
// characters, well within the buffer.
std::string httpDate(std::time_t when)
{
    std::tm utc {};
    gmtime_r(&when, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return text;
}

// The storage of `make run`: objects in a folder, accepting what the local back end hands out.
class ObjectStorageStandInTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder sits one level below the temporary directory, so a key that climbed out of it
        // would land where the test can look for it.
        m_folder = std::filesystem::path(m_dir.path().toStdString()) / "storage";
        ASSERT_TRUE(m_storage.useFolder(m_folder));
        m_storage.setAccountSource(ObjectStorageStandIn::handedOutBy(m_backend));
        ASSERT_GT(m_storage.start(), 0);
    }

    // Signs the verb, an empty checksum line, the type, the date, the x-oss headers in
    // alphabetical order and the resource. The resource holds the raw key although the path sends
    // it encoded. The secret is a parameter so that a wrong one can be paired with a valid id and
    // token.
    httplib::Result put(const std::string& key, const std::string& body, const std::string& secret)
    {
        const auto handedOut = CloudSpaceRoutes(m_backend).credentials();
        const std::string date = httpDate(std::time(nullptr));
        const std::string type = "application/octet-stream";
        const std::string toSign = "PUT\n\n" + type + "\n" + date + "\nx-oss-date:" + date + "\nx-oss-security-token:"
            + handedOut.securityToken + "\n/" + kBucket + "/" + key;
        httplib::Headers headers {{"x-oss-date", date},
                                  {"x-oss-security-token", handedOut.securityToken},
                                  {"Authorization", "OSS " + handedOut.accessKeyId + ":" + sign(secret, toSign)}};
        return client().Put("/" + encoded(key), headers, body, type);
    }

    // Carries the signature in the query and not in headers. The expiry time takes the place of
    // the date in the signed text, and the token is signed raw but sent encoded.
    httplib::Result get(const std::string& key, long long expires, const std::string& secret)
    {
        const auto handedOut = CloudSpaceRoutes(m_backend).credentials();
        const std::string token = handedOut.securityToken;
        const std::string toSign = "GET\n\n\n" + std::to_string(expires) + "\n/" + kBucket + "/" + key + "?security-token=" + token;
        return client().Get("/" + encoded(key) + "?OSSAccessKeyId=" + encoded(handedOut.accessKeyId)
                            + "&Expires=" + std::to_string(expires) + "&Signature=" + encoded(sign(secret, toSign))
                            + "&security-token=" + encoded(token));
    }

    httplib::Client client() const { return httplib::Client("127.0.0.1", m_storage.port()); }
    std::string secret() { return CloudSpaceRoutes(m_backend).credentials().accessKeySecret; }
    // Expiry times are whole seconds since the Unix epoch, so adding 60 means one minute from now.
    static long long inAMinute()
    {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() + 60;
    }

    // Members are destroyed in reverse order: the store goes first, then the back end it takes its
    // accounts from, and the directory with the files last.
    test::TempDataDir m_dir;
    std::filesystem::path m_folder;
    LocalBackend m_backend;
    ObjectStorageStandIn m_storage {kBucket};
};

// Cuts out the text between the Code tags; the 6 is the length of the opening tag. With that tag
// at 0 and the closing one at 18, the 12 characters of "AccessDenied" remain. An answer without
// the tag gives an empty string.
std::string refusalOf(const httplib::Result& result)
{
    if (!result)
        return "no answer";
    const auto start = result->body.find("<Code>");
    const auto end = result->body.find("</Code>");
    return start == std::string::npos ? std::string() : result->body.substr(start + 6, end - start - 6);
}

TEST_F(ObjectStorageStandInTest, acceptsOnlyRequestsSignedWithTheHandedOutSecret)
{
    const auto refusedPut = put("u/2024/report.pdf", "%PDF", "not-the-secret");
    ASSERT_TRUE(refusedPut);
    EXPECT_EQ(refusedPut->status, 403);
    EXPECT_EQ(refusalOf(refusedPut), "SignatureDoesNotMatch");
    EXPECT_EQ(m_storage.object("u/2024/report.pdf"), std::nullopt);

    const auto acceptedPut = put("u/2024/report.pdf", "%PDF", secret());
    ASSERT_TRUE(acceptedPut);
    EXPECT_EQ(acceptedPut->status, 200) << acceptedPut->body;
    EXPECT_EQ(m_storage.object("u/2024/report.pdf"), std::optional<std::string>("%PDF"));

    struct Case {
        const char* what;
        long long expires;
        std::string secret;
        int status;
        std::string answer; // the body, or the refusal's code
    };
    // Taking 120 from a time one minute ahead gives one minute ago. That request is signed
    // correctly, so its refusal has a code different from the one for a bad signature.
    const Case cases[] = {
        {"signed", inAMinute(), secret(), 200, "%PDF"},
        {"signed with another secret", inAMinute(), "not-the-secret", 403, "SignatureDoesNotMatch"},
        {"past its expiry", inAMinute() - 120, secret(), 403, "AccessDenied"},
    };
    for (const Case& c : cases) {
        const auto answer = get("u/2024/report.pdf", c.expires, c.secret);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, c.status) << c.what;
        EXPECT_EQ(c.status == 200 ? answer->body : refusalOf(answer), c.answer) << c.what;
    }

    // Credentials the back end now says have expired no longer open anything.
    CloudSpaceRoutes::Credentials expired = CloudSpaceRoutes(m_backend).credentials();
    // The id, secret and token stay as they were, so the signatures still match and the date alone
    // causes the refusals below.
    expired.expiration = "2020-01-01T00:00:00Z";
    CloudSpaceRoutes(m_backend).setCredentials(expired);
    EXPECT_EQ(refusalOf(get("u/2024/report.pdf", inAMinute(), secret())), "SecurityTokenExpired");
    EXPECT_EQ(refusalOf(put("u/2024/other.pdf", "x", secret())), "SecurityTokenExpired");
}

TEST_F(ObjectStorageStandInTest, keepsEveryKeyAsOneFileInsideItsFolder)
{
    for (const std::string key : {"../escape", "..", "a/../../b", "/abs/path", ".hidden"}) {
        ASSERT_TRUE(m_storage.putObject(key, "bytes of " + key)) << key;
        EXPECT_EQ(m_storage.object(key), std::optional<std::string>("bytes of " + key)) << key;
    }
    // These two go through the server, which must decode the path exactly once: a second pass
    // would turn "100%41" into "100A".
    for (const std::string key : {"../over-http", "100%41"}) {
        const auto acceptedPut = put(key, "up", secret());
        ASSERT_TRUE(acceptedPut);
        EXPECT_EQ(acceptedPut->status, 200) << key << " " << acceptedPut->body;
    }

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
        ++files;
    }
    // Five direct keys and two sent over HTTP make seven files, so no two keys share a file and
    // nothing else is left in the folder.
    EXPECT_EQ(files, 7);
    EXPECT_FALSE(std::filesystem::exists(m_folder.parent_path() / "escape"));
    EXPECT_FALSE(m_storage.putObject("", "nothing"));
    // Common file systems limit a name to 255 bytes, so a key of 300 cannot be kept as one file
    // and has to be refused.
    EXPECT_FALSE(m_storage.putObject(std::string(300, 'k'), "too long a name"));

    // Another stand-in on the same folder serves what the first one stored (a restart).
    ObjectStorageStandIn restarted(kBucket);
    ASSERT_TRUE(restarted.useFolder(m_folder));
    EXPECT_EQ(restarted.object("../over-http"), std::optional<std::string>("up"));
    EXPECT_EQ(restarted.object("100%41"), std::optional<std::string>("up"));
}

} // namespace
} // namespace ltt
