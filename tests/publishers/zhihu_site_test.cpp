#include "zhihu_fixture.h"

#include "desktop/run_to_end.h"

namespace ltt::test {

// The string to sign is compared on its own before the signature, so a failure shows whether the
// layout or the HMAC is off. The date appears twice, as the date line and as x-oss-date, and both
// must hold the same value.
TEST(ZhihuOssSignatureTest, theAuthorizationMatchesAnIndependentlyComputedVector)
{
    // echo -n "<the string>" | openssl dgst -sha1 -hmac "secret-key" -binary | base64
    const QString date = QStringLiteral("Wed, 16 Dec 2026 05:00:00 GMT");
    const QString toSign = zhihuOssStringToSign(QStringLiteral("image/png"), date, QStringLiteral("token-1"), QStringLiteral("v2-abc"));
    EXPECT_EQ(toSign, QStringLiteral("PUT\n\nimage/png\n") + date + QStringLiteral("\nx-oss-date:") + date
                          + QStringLiteral("\nx-oss-security-token:token-1\n"
                                           "x-oss-user-agent:aliyun-sdk-js/6.8.0 Chrome 120.0.0.0 on OS X 10.15.7 64-bit\n"
                                           "/zhihu-pics/v2-abc"));
    EXPECT_EQ(ossSignature(toSign, QStringLiteral("secret-key")), QStringLiteral("87DtBpfttJBgGF+aoUZeljm2cCx="));
    // The values travel as headers, which lose their surrounding blanks on the wire.
    EXPECT_EQ(zhihuOssStringToSign(QStringLiteral(" image/png"), date + QLatin1Char(' '), QStringLiteral(" token-1\t"), QStringLiteral("v2-abc"))
                  .toStdString(),
              toSign.toStdString());
}

// The query and the fragment are cut off before the extension is read, so
// "c.jpeg?x-oss-process=resize" gives image/jpeg. Local cache paths work like addresses.
TEST(ZhihuOssSignatureTest, theContentTypeIsTheLowerCaseExtensionOfTheAddress)
{
    const std::vector<std::pair<const char*, const char*>> rows {
        {"https://pics.test/a/b.PNG", "image/png"},
        {"https://pics.test/c.jpeg?x-oss-process=resize", "image/jpeg"},
        {"/tmp/cache/d.webp#frag", "image/webp"},
    };
    for (const auto& [address, type] : rows)
        EXPECT_EQ(zhihuImageContentType(QString::fromLatin1(address)), QString::fromLatin1(type)) << address;
}

// The conversion's own header type does not promise the order of sending, so the original list is
// used to restore it. A header that list does not have, such as X-Extra, goes to the end and is
// not lost.
TEST(ZhihuHeadersTest, theConversionsHeadersGoBackInWireOrder)
{
    const SiteHeaders order {{QStringLiteral("Accept"), QStringLiteral("/")},
                             {QStringLiteral("User-Agent"), QStringLiteral("UA")},
                             {QStringLiteral("Cookie"), QStringLiteral("z_c0=1")}};
    convert::SiteHeaders handed = convertHeaders(order);
    handed.insert(QStringLiteral("X-Extra"), QStringLiteral("1"));
    SiteHeaders expected = order;
    expected.append({QStringLiteral("X-Extra"), QStringLiteral("1")});
    EXPECT_EQ(orderedSiteHeaders(handed, order), expected);
}

TEST_F(ZhihuPublishTest, aPictureTheServiceKnowsIsNotPutAgainButStillReportedStored)
{
    const QString address = picture(QStringLiteral("known.jpg"), kPngBytes + "known");
    const SiteHeaders headers = zhihuHeadersFor(account());
    // Makes the bytes known to the service, and must succeed for the second upload to take the
    // short way.
    const SiteResponse first = runToEnd(uploadZhihuImage(address, headers, options().imageCache));
    EXPECT_EQ(jsonString(*parseJson(first.body), "status"), QStringLiteral("success"));
    // Leaves only the second upload's requests for the comparison below.
    m_sites.clearRequests();

    const SiteResponse again = runToEnd(uploadZhihuImage(address, headers, options().imageCache));
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(jsonString(*parseJson(again.body), "status"), QStringLiteral("success"));
    std::vector<std::string> asked;
    for (const auto& r : m_sites.requests("zhihu")) {
        asked.push_back(r.method + " " + r.host + r.path);
        if (r.path.ends_with("/uploading_status"))
            EXPECT_EQ(r.body, R"({"upload_result":"success"})");
    }
    const std::string image = "/images/" + imageIdOf(kPngBytes + "known");
    // No request goes to the picture store, but the upload is still reported as a success before
    // the status is read.
    EXPECT_EQ(asked, (std::vector<std::string> {"POST api.zhihu.com/images", "PUT api.zhihu.com" + image + "/uploading_status",
                                                "GET api.zhihu.com" + image}));
    EXPECT_TRUE(refused().empty()) << refused().front().refusal;
}

TEST_F(ZhihuPublishTest, theFirstUploadPutsTheSignedPictureAndKeepsTheStoreHeadersToItsOwnRequest)
{
    const QByteArray bytes = kPngBytes + "fresh";
    const QString address = picture(QStringLiteral("fresh.png"), bytes);
    const SiteResponse done = runToEnd(uploadZhihuImage(address, zhihuHeadersFor(account()), options().imageCache));
    EXPECT_EQ(jsonString(*parseJson(done.body), "status"), QStringLiteral("success"));
    EXPECT_TRUE(refused().empty()) << refused().front().refusal;
    const std::string key = imageIdOf(bytes);
    EXPECT_EQ(m_sites.zhihu().picture(key), bytes.toStdString());
    // The signature and the security token belong to the store's host alone. Sending them to the
    // API requests, or the API's JSON content type to the store, would fail here.
    for (const auto& r : m_sites.requests("zhihu")) {
        const bool put = r.host == backend::ZhihuSiteStandIn::kPictureHost;
        EXPECT_EQ(r.hasHeader("authorization"), put) << r.path;
        EXPECT_EQ(r.hasHeader("x-oss-security-token"), put) << r.path;
        EXPECT_EQ(r.header("content-type"), put ? "image/png" : "application/json") << r.path;
    }
}

// Reading stops at a fixed number of tries, so a picture that never gets ready cannot hold up the
// run forever. The caller then gets the last answer, still "processing", and no error.
TEST_F(ZhihuPublishTest, aPictureThatStaysProcessingIsRead41TimesAndTheLastAnswerIsTaken)
{
    m_sites.zhihu().setImagesStayProcessing(true);
    const QByteArray bytes = kPngBytes + "slow";
    const QString address = picture(QStringLiteral("slow.png"), bytes);
    const SiteResponse last = runToEnd(uploadZhihuImage(address, zhihuHeadersFor(account()), options().imageCache));
    EXPECT_EQ(jsonString(*parseJson(last.body), "status"), QStringLiteral("processing"));
    EXPECT_EQ(m_sites.zhihu().statusReads(imageIdOf(bytes)),
              kZhihuImageStatusReads);
}

} // namespace ltt::test
