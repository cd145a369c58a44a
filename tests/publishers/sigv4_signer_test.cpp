/*
 * These tests check AWS Signature Version 4 signing layer by layer: the derived signing key first,
 * then the Authorization text for fixed requests, and last the complete header list for a request
 * with a body and a session token. The first two tests compare against fixed hex values, so a
 * change in sorting, letter case, encoding or scope shows up as a different signature. The last
 * one checks which headers are added and signed, and leaves the signature value open. Time is
 * passed in as an argument, which keeps the results repeatable.
 */
#include "publishers/sigv4_signer.h"

#include <gtest/gtest.h>

namespace ltt::test {

using namespace ltt::publishers;

namespace {

const SigV4Key kExampleKey {QStringLiteral("AKIDEXAMPLE"), QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"), {},
                            QStringLiteral("us-east-1"), QStringLiteral("service")};
// SHA-256 of an empty payload in hex. A request without a body still signs a payload hash, and
// this is the one it has to use.
const QString kEmptyHash = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

} // namespace

TEST(SigV4SignerTest, derivesTheSigningKeyOfThePublishedExample)
{
    // The key comes from chained HMAC-SHA256 steps over day, region and service, so the date here
    // is the eight-digit day and not the full timestamp. A key is therefore bound to one day, one
    // region and one service.
    const QByteArray key = sigV4SigningKey(QStringLiteral("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"), QStringLiteral("20150830"),
                                           QStringLiteral("us-east-1"), QStringLiteral("iam"));
    EXPECT_EQ(key.toHex(), QByteArray("c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9"));
}

TEST(SigV4SignerTest, signsThePublicTestVectors)
{
    struct Vector {
        const char* name;
        const char* method;
        // A list of pairs keeps the order in which the parameters were written. One vector gives
        // Param2 before Param1, and its signature only matches when they are sorted by name before
        // signing.
        QList<QPair<QString, QString>> query;
        platforms::SiteHeaders extraHeaders;
        SigV4Key key;
        const char* signature;
    };
    // The service is part of both the derived key and the credential scope, so the IAM request at
    // the end needs its own copy of the key.
    SigV4Key iam = kExampleKey;
    iam.service = QStringLiteral("iam");
    const std::vector<Vector> vectors {
        {"get-vanilla", "GET", {}, {}, kExampleKey, "5fa00fa31553b73ebf1942676e86291e8372ff2a2260956d9b8aae1d763fbf31"},
        {"post-vanilla", "POST", {}, {}, kExampleKey, "5da7c1a2acd57cee7505fc6676e4e544621c30862966e37dddb68e92efbe5d6b"},
        {"get-vanilla-query-order-key-case", "GET", {{QStringLiteral("Param2"), QStringLiteral("value2")}, {QStringLiteral("Param1"), QStringLiteral("value1")}},
         {}, kExampleKey, "b97d918cfa904a5beff61c982a1b6f458b799221646efd99d3219ec94cdf2500"},
    };
    for (const Vector& vector : vectors) {
        const platforms::SiteHeaders headers {{QStringLiteral("Host"), QStringLiteral("example.amazonaws.com")},
                                              {QStringLiteral("X-Amz-Date"), QStringLiteral("20150830T123600Z")}};
        const QString authorization = sigV4Authorization(QString::fromLatin1(vector.method), QStringLiteral("/"),
                                                         sigV4CanonicalQuery(vector.query), headers, kEmptyHash, vector.key,
                                                         QStringLiteral("20150830T123600Z"));
        // The scope takes only the day, 20150830, from the timestamp 20150830T123600Z. Header
        // names are expected in lower case and joined by semicolons, although they are passed in
        // as Host and X-Amz-Date.
        EXPECT_EQ(authorization, QStringLiteral("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/service/aws4_request, "
                                                "SignedHeaders=host;x-amz-date, Signature=")
                      + QLatin1String(vector.signature))
            << vector.name;
    }

    // The documentation's IAM request: a query, a content type with a parameter, another service.
    const platforms::SiteHeaders headers {{QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded; charset=utf-8")},
                                          {QStringLiteral("Host"), QStringLiteral("iam.amazonaws.com")},
                                          {QStringLiteral("X-Amz-Date"), QStringLiteral("20150830T123600Z")}};
    const QString query = sigV4CanonicalQuery({{QStringLiteral("Action"), QStringLiteral("ListUsers")}, {QStringLiteral("Version"), QStringLiteral("2010-05-08")}});
    // The content type is signed too and sorts before host. Its value contains a semicolon and a
    // space, which must enter the signature unchanged.
    EXPECT_EQ(sigV4Authorization(QStringLiteral("GET"), QStringLiteral("/"), query, headers, kEmptyHash, iam, QStringLiteral("20150830T123600Z")),
              QStringLiteral("AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/iam/aws4_request, "
                             "SignedHeaders=content-type;host;x-amz-date, "
                             "Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7"));
}

TEST(SigV4SignerTest, theSignedHeadersCarryTheTokenTheDateAndThePayloadHash)
{
    SigV4Key key = kExampleKey;
    // A session token has to be sent as a header of its own and be covered by the signature, which
    // the last two checks establish.
    key.sessionToken = QStringLiteral("session-1");
    // The trailing Z makes this a UTC time. The date header must show the same moment in the
    // compact form, 20240501T080000Z.
    const QDateTime now = QDateTime::fromString(QStringLiteral("2024-05-01T08:00:00Z"), Qt::ISODate);
    const platforms::SiteHeaders headers = signV4Headers(QStringLiteral("POST"), QStringLiteral("vod.example"), QString(), QString(),
                                                        {{QStringLiteral("Referer"), QStringLiteral("r")}}, "body", key, now);
    EXPECT_EQ(headers.front(), (QPair<QString, QString> {QStringLiteral("Host"), QStringLiteral("vod.example")}));
    EXPECT_EQ(platforms::headerValue(headers, u"X-Amz-Date"), QStringLiteral("20240501T080000Z"));
    EXPECT_EQ(platforms::headerValue(headers, u"X-Amz-Content-Sha256"), sha256Hex("body"));
    EXPECT_EQ(platforms::headerValue(headers, u"X-Amz-Security-Token"), QStringLiteral("session-1"));
    // The caller's Referer is signed along with the added headers. The comma at the end of the
    // expected text closes the list, so a further signed header after the token would fail the
    // check.
    EXPECT_TRUE(platforms::headerValue(headers, u"Authorization")
                    .contains(QStringLiteral("SignedHeaders=host;referer;x-amz-content-sha256;x-amz-date;x-amz-security-token,")));
}

} // namespace ltt::test
