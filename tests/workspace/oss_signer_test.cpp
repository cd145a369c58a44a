// The signature bytes of uploads and download addresses. The expected values were computed
// outside the program (openssl dgst -sha1 -hmac) from the documented string to sign.

#include "support/backend_test.h"
#include "workspace/object_storage_client.h"
#include "workspace/oss_signer.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

// 1704067200 in seconds since the epoch; the expiry times in the tests below are counted from it.
const QDateTime kNewYear(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());

// Valid for one hour from kNewYear, the time at which most tests sign.
StsCredentials credentials(const QString& token = QStringLiteral("TOKEN"))
{
    StsCredentials c;
    c.accessKeyId = QStringLiteral("AKID");
    c.accessKeySecret = QStringLiteral("secret");
    c.securityToken = token;
    c.expiration = kNewYear.addSecs(3600);
    return c;
}

// Builds the PUT for a body of 5 bytes, still unsigned. The credentials provider can stay empty
// because the tests sign the request themselves.
SignedRequest uploadRequest()
{
    ObjectStorageConfig config;
    config.bucket = QStringLiteral("b");
    config.endpoint = QStringLiteral("oss-cn-hangzhou.aliyuncs.com");
    ObjectStorageClient client(config, {});
    return client.putRequest(QStringLiteral("u/2024/01/123.png"), 5);
}

TEST(OssSigner, uploadSignatureMatchesTheKnownVector)
{
    SignedRequest request = uploadRequest();
    // Signing comes before the string is looked at, because it adds the date and token headers
    // that the string contains.
    OssSigner::signRequestHeaders(credentials(), request, QStringLiteral("b"), QStringLiteral("u/2024/01/123.png"), kNewYear);

    EXPECT_EQ(request.url, QStringLiteral("https://b.oss-cn-hangzhou.aliyuncs.com/u/2024/01/123.png"));
    // The second line is empty because the request has no Content-MD5; the line stays, or the
    // later ones would move up. The x-oss headers follow in sorted order, then bucket and key.
    // Content-Length is on the request but not in the string.
    EXPECT_EQ(OssSigner::stringToSign(request, QStringLiteral("b"), QStringLiteral("u/2024/01/123.png")),
              QStringLiteral("PUT\n"
                             "\n"
                             "image/png\n"
                             "Mon, 01 Jan 2024 00:00:00 GMT\n"
                             "x-oss-date:Mon, 01 Jan 2024 00:00:00 GMT\n"
                             "x-oss-forbid-overwrite:false\n"
                             "x-oss-object-acl:default\n"
                             "x-oss-security-token:TOKEN\n"
                             "x-oss-storage-class:Standard\n"
                             "/b/u/2024/01/123.png"));
    EXPECT_EQ(request.header(QStringLiteral("Authorization")), QStringLiteral("OSS AKID:6urGF6CvmX1MQcSeH8hiyclJe9k="));
    EXPECT_EQ(request.header(QStringLiteral("content-length")), QStringLiteral("5"));
}

// One request and the string it must give. The key is k.txt in each case.
struct StringToSignCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the others.
    const char* name;
    QString method;
    // Pairs in the order given, so a case can hand over names unsorted or in upper case.
    std::vector<std::pair<QString, QString>> headers;
    std::vector<std::pair<QString, QString>> query;
    QString bucket;
    QString expected;
};

class StringToSign : public ::testing::TestWithParam<StringToSignCase> {};

TEST_P(StringToSign, followsTheLineRules)
{
    const StringToSignCase& c = GetParam();
    SignedRequest request;
    request.method = c.method;
    request.headers = c.headers;
    request.query = c.query;
    EXPECT_EQ(OssSigner::stringToSign(request, c.bucket, QStringLiteral("k.txt")), c.expected);
}

// Without headers the lines for MD5, type and date stay empty, hence four line breaks after GET.
// Without a Date header the date line takes the value of x-oss-date. In the last case foo is
// dropped as it is not signed, acl comes before uploadId, and its empty value is written without
// "=", which gives "?acl&uploadId=9".
INSTANTIATE_TEST_SUITE_P(
    Cases, StringToSign,
    ::testing::Values(
        StringToSignCase {"noHeadersAtAll", "GET", {}, {}, "b", "GET\n\n\n\n/b/k.txt"},
        StringToSignCase {"contentMd5AndUpperCaseOssNamesAreLowered",
                          "PUT",
                          {{"Content-MD5", "md5"}, {"Content-Type", "text/plain"}, {"X-OSS-Meta-B", "2"}, {"x-oss-date", "D"}, {"x-oss-meta-a", "1"}},
                          {},
                          "b",
                          "PUT\nmd5\ntext/plain\nD\nx-oss-date:D\nx-oss-meta-a:1\nx-oss-meta-b:2\n/b/k.txt"},
        StringToSignCase {"withoutBucketTheResourceIsTheKey", "GET", {}, {}, "", "GET\n\n\n\n/k.txt"},
        StringToSignCase {"onlySignedSubResourcesSortedJoinTheResource",
                          "GET",
                          {},
                          {{"uploadId", "9"}, {"foo", "x"}, {"acl", ""}},
                          "b",
                          "GET\n\n\n\n/b/k.txt?acl&uploadId=9"}),
    [](const auto& info) { return std::string(info.param.name); });

// HTTP drops the blanks around a header value on the wire, so the service signs the value
// without them; a signature over the blanks is refused. The string is the one an independent
// storage library gives for this request, the signature openssl's over it.
TEST(OssSigner, headerValuesAreSignedWithoutTheirSurroundingBlanks)
{
    SignedRequest request;
    request.method = QStringLiteral("PUT");
    request.headers = {{QStringLiteral("Content-MD5"), QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg==")},
                       {QStringLiteral("Content-Type"), QStringLiteral("image/png")},
                       {QStringLiteral("x-oss-meta-author"), QStringLiteral(" zhang ")},
                       {QStringLiteral("x-oss-object-acl"), QStringLiteral("private")}};
    StsCredentials keys = credentials(QStringLiteral("tok"));
    keys.accessKeySecret = QStringLiteral("secret");
    const QString bucket = QStringLiteral("ltt-bucket");
    // Holds Chinese characters, a blank and a plus, which go into the string to sign as they are,
    // not percent-encoded.
    const QString key = QStringLiteral("users/123/文档 副本+1.png");
    OssSigner::signRequestHeaders(keys, request, bucket, key, QDateTime(QDate(2026, 2, 3), QTime(4, 5, 6), QTimeZone::utc()));

    // The request had no date and no token before signing, so the x-oss-date and
    // x-oss-security-token lines come from headers that signing added. The author's value " zhang
    // " appears as "zhang".
    EXPECT_EQ(OssSigner::stringToSign(request, bucket, key).toStdString(),
              QStringList({"PUT", "1B2M2Y8AsgTpgAmY7PhCfg==", "image/png", "Tue, 03 Feb 2026 04:05:06 GMT",
                           "x-oss-date:Tue, 03 Feb 2026 04:05:06 GMT", "x-oss-meta-author:zhang", "x-oss-object-acl:private",
                           "x-oss-security-token:tok", "/ltt-bucket/users/123/文档 副本+1.png"})
                  .join(QLatin1Char('\n'))
                  .toStdString());
    EXPECT_EQ(request.header(QStringLiteral("Authorization")).value_or(QString()).toStdString(), "OSS AKID:OAnZACirIMF8x9yri7bN2Drww7s=");

    // The content lines travel as headers too.
    request.setHeader(QStringLiteral("Content-Type"), QStringLiteral("\timage/png "));
    // Both headers are replaced with padded values after signing, so just the string is checked
    // from here on. It must begin with the same three lines as before, with the tab and the blanks
    // gone.
    request.setHeader(QStringLiteral("Content-MD5"), QStringLiteral(" 1B2M2Y8AsgTpgAmY7PhCfg=="));
    EXPECT_TRUE(OssSigner::stringToSign(request, bucket, key).startsWith(QStringLiteral("PUT\n1B2M2Y8AsgTpgAmY7PhCfg==\nimage/png\n")));
}

TEST(OssSigner, httpDateIsEnglishUtc)
{
    // 08:05:09 at eight hours east of UTC is 00:05:09 GMT on the same day.
    const QDateTime beijing(QDate(2024, 7, 4), QTime(8, 5, 9), QTimeZone(8 * 3600));
    EXPECT_EQ(OssSigner::httpDate(beijing), QStringLiteral("Thu, 04 Jul 2024 00:05:09 GMT"));
}

TEST(OssSigner, signedAddressPutsItsParametersInOrderAndEncodesPlus)
{
    // The token holds "+"; the signature of this vector holds "/", "+" and "=".
    const QString url = OssSigner::signedObjectUrl(credentials(QStringLiteral("TO+KEN")), QStringLiteral("https://b.e.com"),
                                                   QStringLiteral("b"), QStringLiteral("u/2024/01/123.png"), 1704067800);
    // The token is signed as it is, with a plain "+"; the encoding belongs to the address only.
    // The number is the moment of expiry in epoch seconds, kNewYear plus 600, and stands where an
    // upload has its date.
    EXPECT_EQ(OssSigner::urlStringToSign(QStringLiteral("b"), QStringLiteral("u/2024/01/123.png"), QStringLiteral("TO+KEN"), 1704067800),
              QStringLiteral("GET\n\n\n1704067800\n/b/u/2024/01/123.png?security-token=TO+KEN"));
    // A bare "+" in a query may be read as a blank, so it becomes %2B in both the token and the
    // signature. The "/" and "=" of the Base64 signature become %2F and %3D.
    EXPECT_EQ(url, QStringLiteral("https://b.e.com/u/2024/01/123.png?OSSAccessKeyId=AKID&Expires=1704067800"
                                  "&Signature=ErqI%2F0sx5NZ%2B9bWMVNcsPLOoRC8%3D&security-token=TO%2BKEN"));
}

TEST(OssSigner, signedAddressExpiresAfterTheGivenSeconds)
{
    // The last argument is the client's clock. Held at kNewYear, it makes the expiry exact:
    // 1704067200 + 600 = 1704067800.
    auto client = std::make_shared<ObjectStorageClient>(
        ObjectStorageConfig {QStringLiteral("b"), QStringLiteral("e.com"), {}},
        []() -> QCoro::Task<Result<StsCredentials>> { co_return credentials(); }, [] { return kNewYear; });
    const Result<QString> url = ltt::test::awaitTask(client->signObjectUrl(QStringLiteral("k.png"), 600));
    ASSERT_TRUE(url.ok());
    // Section 1 is the second parameter, so this also relies on Expires following the access key
    // id.
    EXPECT_EQ(QUrl(url.value()).query(QUrl::FullyEncoded).section(QLatin1Char('&'), 1, 1),
              QStringLiteral("Expires=%1").arg(kNewYear.toSecsSinceEpoch() + 600));
}

TEST(OssSigner, contentTypeComesFromTheExtension)
{
    // The case of the extension does not matter, and an unknown or missing one gives the general
    // binary type. In "u.d/noext" the dot belongs to the folder, so the file has no extension.
    const std::pair<const char*, const char*> cases[] = {
        {"u/a.png", "image/png"},  {"u/a.JPG", "image/jpeg"}, {"u/a.webp", "image/webp"},
        {"u/a.pdf", "application/pdf"}, {"u/a.xyz", "application/octet-stream"}, {"u/noext", "application/octet-stream"},
        {"u.d/noext", "application/octet-stream"},
    };
    for (const auto& [key, type] : cases)
        EXPECT_EQ(OssSigner::mimeTypeForKey(QString::fromLatin1(key)), QString::fromLatin1(type)) << key;
}

TEST(OssSigner, anObjectAddressIsTheKeyBelowTheDomainAndReadsBackAsTheKey)
{
    // In the second row the domain loses its outer blanks and closing slashes, the key its leading
    // slashes, and one slash joins them: ".../files" and "u/a.png". A domain with nothing left
    // after that trimming gives no address. The third row shows that the address keeps Chinese
    // characters and blanks unencoded.
    const struct {
        const char* base;
        const char* key;
        std::optional<QString> address;
        const char* prefix; // the domain's path, which objectKeyOf strips to read the key back
        const char* keyReadBack;
    } rows[] = {
        {"https://cdn.example.com", "u/a.png", QStringLiteral("https://cdn.example.com/u/a.png"), "", "u/a.png"},
        {" https://cdn.example.com/files// ", "//u/a.png", QStringLiteral("https://cdn.example.com/files/u/a.png"), "/files/", "u/a.png"},
        {"https://cdn.example.com/", "u/中 文.png", QStringLiteral("https://cdn.example.com/u/中 文.png"), "", "u/中 文.png"},
        {"", "u/a.png", std::nullopt, "", ""},
        {" / ", "u/a.png", std::nullopt, "", ""},
    };
    for (const auto& row : rows) {
        const std::optional<QString> address = OssSigner::objectAddressOf(QString::fromUtf8(row.base), QString::fromUtf8(row.key));
        EXPECT_EQ(address, row.address) << row.base;
        // Rows without an address have nothing to read back; their last two fields are not used.
        if (address)
            EXPECT_EQ(OssSigner::objectKeyOf(*address, QString::fromUtf8(row.prefix)), QString::fromUtf8(row.keyReadBack)) << row.base;
    }
}

TEST(StsCredentials, expireAfterTheirDateAndWithoutOne)
{
    StsCredentials c = credentials();
    EXPECT_FALSE(c.isExpired(kNewYear));
    EXPECT_TRUE(c.isExpired(kNewYear.addSecs(3601)));
    // The second argument is a margin in seconds: 3590 + 60 goes past 3600, so the credentials
    // already count as expired ten seconds before their date.
    EXPECT_TRUE(c.isExpired(kNewYear.addSecs(3590), 60));
    // Credentials with no readable date count as expired rather than as valid for ever.
    c.expiration = QDateTime();
    EXPECT_TRUE(c.isExpired(kNewYear));

    const auto read = StsCredentials::fromJson(
        Json {{"AccessKeyId", "id"}, {"AccessKeySecret", "s"}, {"SecurityToken", "t"}, {"Expiration", "2024-01-01T01:00:00Z"}});
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->expiration, kNewYear.addSecs(3600));
    EXPECT_FALSE(StsCredentials::fromJson(Json {{"AccessKeyId", "id"}}).ok());
}

} // namespace
} // namespace ltt::workspace
