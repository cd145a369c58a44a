/*
 * Exercises the cloud storage service end to end: the capacity check, the credentials, the signed
 * PUT and the record that make up an upload, then signed addresses and the local copies of remote
 * pictures. Refusals are set on the back end's routes or caused by wrong credentials, and the
 * tests then check which later steps did not happen. What was really sent is read from the request
 * lists of the two servers, not from the service's own answers. Tests that change the user's
 * storage configuration do so before the call that depends on it.
 */
#include "cloud_storage_fixture.h"

#include "workspace/image_cache_downloader.h"
#include "workspace/image_cache_manager.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace ltt::workspace::test {
namespace {

using ltt::test::awaitTask;

const QString kUploadToken = QStringLiteral("/api/v1/aliyun-upload-token");

TEST_F(CloudStorageTest, uploadChecksCapacityThenPutsASignedObjectThenRecordsIt)
{
    // The dotted folder and the upper-case extension are there for the object key: its extension
    // must come from the file name alone and be lowered to .jpg.
    const QString path = writeFile(QStringLiteral("dir.with.dots/photo.JPG"), QByteArrayLiteral("hello"));

    const auto uploaded = awaitTask(m_service->uploadLocalFile(path));

    ASSERT_TRUE(uploaded) << (m_notices.empty() ? "" : m_notices.front().second.toStdString());
    EXPECT_EQ(backendPaths(), (std::vector<std::string> {"/api/v1/add-resource-check", "/api/v1/aliyun-upload-token",
                                                         "/api/v1/add-resource"}));
    EXPECT_EQ(m_backend.requests("/api/v1/add-resource-check").front().json(), (Json {{"size", 5}}));

    // The key is the user's id, four digits, two digits, and then a run of at least nine digits
    // (one or more followed by eight) before the extension. The original file name does not appear
    // in it.
    const QRegularExpression keyShape(QStringLiteral("^%1/\\d{4}/\\d{2}/\\d+\\d{8}\\.jpg$").arg(QLatin1String(backend::LocalBackend::kDemoUserId)));
    EXPECT_TRUE(keyShape.match(uploaded->objectKey).hasMatch()) << uploaded->objectKey.toStdString();
    EXPECT_EQ(m_storage.object(toStd(uploaded->objectKey)), std::optional<std::string>("hello"));
    const auto puts = m_storage.requests("PUT");
    ASSERT_EQ(puts.size(), 1u);
    // The fake's reason for refusing is printed on failure, since the status alone would not tell
    // a bad signature from other causes.
    EXPECT_EQ(puts[0].status, 200) << puts[0].refusal;
    EXPECT_EQ(puts[0].header("content-type"), "image/jpeg");

    // The record names the file by its own name; the local path never reaches the back end.
    const Json record = m_backend.requests("/api/v1/add-resource").front().json();
    EXPECT_EQ(record, (Json {{"filename", "photo.JPG"}, {"size", 5}, {"oss_key", toStd(uploaded->objectKey)}}));
    for (const auto& request : m_backend.requests())
        EXPECT_EQ(request.body.find(toStd(m_dir.path())), std::string::npos) << request.path;

    EXPECT_EQ(uploaded->url, QString::fromStdString(m_storage.origin()) + QLatin1Char('/') + uploaded->objectKey);
    EXPECT_EQ(uploaded->resourceId, QString::fromStdString(m_routes.resources(backend::LocalBackend::kDemoUserId).back()["id"]));
    EXPECT_TRUE(m_notices.empty());
}

TEST_F(CloudStorageTest, uploadReportsProgressUpToTheWholeFile)
{
    std::vector<double> fractions;
    const auto uploaded = awaitTask(m_service->uploadToCloudSpace(
        QStringLiteral("/x/a.png"), QByteArray(64 * 1024, 'x'), [&](const QString& path, double f) {
            EXPECT_EQ(path, QStringLiteral("/x/a.png"));
            fractions.push_back(f);
        }));
    ASSERT_TRUE(uploaded);
    ASSERT_FALSE(fractions.empty());
    // The largest fraction is compared, not the last one, so the test does not depend on the order
    // in which the reports arrive.
    EXPECT_DOUBLE_EQ(*std::max_element(fractions.begin(), fractions.end()), 1.0);
}

TEST_F(CloudStorageTest, credentialsAreFetchedOnceAndReusedWhileValid)
{
    ASSERT_TRUE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    ASSERT_TRUE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("b.png"), "2")));
    ASSERT_TRUE(awaitTask(m_service->getSignedObjectUrl(QStringLiteral("k.png"))).ok());
    // Two uploads and one signed address share a single credential request, so signing draws on
    // the same stored credentials as uploading.
    EXPECT_EQ(m_backend.requests(toStd(kUploadToken)).size(), 1u);
}

TEST_F(CloudStorageTest, expiredCredentialsAreReplacedBeforeTheNextRequest)
{
    backend::CloudSpaceRoutes::Credentials expired;
    // A date long past makes each fetched set stale on arrival. Nothing can be reused, and the two
    // uploads lead to two fetches, where valid credentials would need one.
    expired.expiration = "2020-01-01T00:00:00Z";
    m_routes.setCredentials(expired);
    ASSERT_TRUE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    ASSERT_TRUE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("b.png"), "2")));
    EXPECT_EQ(m_backend.requests(toStd(kUploadToken)).size(), 2u);
}

// The capacity check comes before everything else, so its refusal must leave both the storage and
// the record route without a request.
TEST_F(CloudStorageTest, refusedCapacityCheckShowsItsMessageAndStoresNothing)
{
    m_routes.refuse("add-resource-check", "容量不足");
    EXPECT_FALSE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("云空间容量不足，无法上传文件")});
    EXPECT_TRUE(m_storage.requests().empty());
    EXPECT_TRUE(m_backend.requests("/api/v1/add-resource").empty());
}

// The record is the last step: the object has already been put when the back end refuses. The
// upload still counts as failed, and the server's text follows the fixed beginning of the notice.
TEST_F(CloudStorageTest, refusedRecordShowsTheServersMessage)
{
    m_routes.refuse("add-resource", "记录失败");
    EXPECT_FALSE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("上传文件失败: 记录失败")});
}

TEST_F(CloudStorageTest, refusedCredentialsShowTheirMessageOnceAndPutNothing)
{
    m_routes.refuse("aliyun-upload-token", "no");
    EXPECT_FALSE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    // The server's own text, "no", is not shown. The list holds exactly one entry, so the failure
    // is not announced a second time by the upload that was waiting for the credentials.
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("获取上传凭证失败，请重启应用后重试")});
    EXPECT_TRUE(m_storage.requests().empty());
}

TEST_F(CloudStorageTest, putRefusedByTheStorageIsReportedAndNotRecorded)
{
    backend::CloudSpaceRoutes::Credentials wrongSecret;
    // Only the secret differs from the one the fake storage knows, so the request is complete but
    // its signature does not match. The HTTP status and the storage's error code both have to
    // reach the notice.
    wrongSecret.accessKeySecret = "not-the-secret";
    m_routes.setCredentials(wrongSecret);
    EXPECT_FALSE(awaitTask(m_service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    EXPECT_EQ(noticeTexts(), std::vector<QString> {QStringLiteral("上传文件失败: HTTP 403 SignatureDoesNotMatch")});
    EXPECT_TRUE(m_backend.requests("/api/v1/add-resource").empty());
}

TEST_F(CloudStorageTest, withoutStorageConfigurationNothingIsPutAndTheErrorIsLogged)
{
    setUserConfigs(Json());
    // Made after the configuration was emptied, so nothing this service holds can date from the
    // demo configuration.
    const auto service = makeService();
    EXPECT_FALSE(awaitTask(service->uploadToCloudSpace(QStringLiteral("a.png"), "1")));
    EXPECT_TRUE(m_storage.requests().empty());
    bool logged = false;
    // The log is read from the datagrams the collector received. A line that matches keeps the
    // flag set whatever follows it.
    for (const QByteArray& line : m_collector.datagrams())
        logged = logged || QString::fromUtf8(line).contains(QStringLiteral("用户或用户配置为空，无法初始化 Aliyun OSS "));
    EXPECT_TRUE(logged);
    EXPECT_FALSE(awaitTask(service->getSignedObjectUrl(QStringLiteral("k.png"))).ok());
}

TEST_F(CloudStorageTest, objectKeyNeedsASignedInUser)
{
    ASSERT_TRUE(clearStoredUser().ok());
    // Without a user there is no id to begin the key with, and the answer is an empty string.
    EXPECT_EQ(m_service->buildObjectKey(QStringLiteral("/a/b.png")), QString());
}

TEST_F(CloudStorageTest, signedAddressIsAcceptedByTheStorage)
{
    m_storage.putObject("u/2024/01/pic.png", "PNGDATA");
    const Result<QString> url = awaitTask(m_service->getSignedObjectUrl(QStringLiteral("u/2024/01/pic.png")));
    ASSERT_TRUE(url.ok());
    // The plus sign of the token must be percent-encoded, because a bare plus in a query can be
    // read as a space. The slash and the equals sign stay as they are, so local+security/token=
    // becomes local%2Bsecurity/token=.
    EXPECT_TRUE(url->contains(QStringLiteral("security-token=local%2Bsecurity/token=")));
    const Result<QByteArray> body = awaitTask(ImageCacheDownloader::fetch(QUrl(url.value())));
    ASSERT_TRUE(body.ok()) << body.error().message.toStdString() << " " << m_storage.requests().back().refusal;
    EXPECT_EQ(body.value(), QByteArrayLiteral("PNGDATA"));
}

// --- local copies of remote pictures -------------------------------------------------------

QString cacheName(const QString& address, const QString& extension)
{
    // Works out the cached file's name independently of the service: the MD5 of the address as
    // UTF-8, in hex, then a dot and the extension. The address goes in exactly as written, so two
    // spellings of one picture get two names.
    return QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Md5).toHex()) + QLatin1Char('.') + extension;
}

TEST_F(CloudStorageTest, onlyOwnStorageAddressesAreSigned)
{
    // A second storage with another bucket and other keys plays the foreign host. Both hold
    // u/pic.png with different contents, so the bytes that come back tell which server answered.
    ltt::test::FakeObjectStorage outside("elsewhere", "x", "y", "z");
    ASSERT_GT(outside.start(), 0);
    outside.putPublic("u/pic.png", "OUTSIDE");
    m_storage.putObject("u/pic.png", "OWN");
    const std::string ownPort = std::to_string(m_storage.port());
    // The configured domain is localhost with the fake's own port, a second way to reach the same
    // server besides its origin. This lets the test tell recognition by domain from recognition by
    // origin.
    setUserConfigs(demoConfigs("http://localhost:" + ownPort));
    const auto service = makeService();

    struct Case {
        QString address;
        QByteArray expected;
        bool signedRequest;
    } cases[] = {
        {QStringLiteral("u/pic.png"), "OWN", true},                                                     // bare object key
        {QStringLiteral("/u/pic.png"), "OWN", true},                                                    // ... written from the root
        {QString::fromStdString(m_storage.origin() + "/u/pic.png"), "OWN", true},                        // the storage origin
        {QString::fromStdString("http://localhost:" + ownPort + "/u/pic.png"), "OWN", true},            // the storage domain
        {QString::fromStdString(outside.origin() + "/u/pic.png"), "OUTSIDE", false},                    // anybody else
    };
    for (const Case& c : cases) {
        const Result<QString> file = awaitTask(service->cacheRemoteImage(c.address));
        ASSERT_TRUE(file.ok()) << c.address.toStdString() << ": " << file.error().message.toStdString();
        QFile cached(file.value());
        ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
        EXPECT_EQ(cached.readAll(), c.expected) << c.address.toStdString();
    }
    // Whatever spelling was used, a request that reached the user's own storage must have carried
    // a signature.
    for (const auto& request : m_storage.requests())
        EXPECT_NE(request.rawQuery.find("Signature="), std::string::npos);
    ASSERT_EQ(outside.requests().size(), 1u);
    // An empty query shows that neither a signature nor the security token was sent to the foreign
    // host.
    EXPECT_EQ(outside.requests().front().rawQuery, "");
}

TEST_F(CloudStorageTest, ownAddressUnderADomainPrefixSignsTheKeyAfterThePrefix)
{
    // The domain has a path of its own and a trailing slash. Both belong to the prefix, so files/
    // must not turn up in the key.
    setUserConfigs(demoConfigs("https://cdn.example.com/files/"));
    EXPECT_EQ(m_service->ownObjectKey(QStringLiteral("https://cdn.example.com/files/u/a.png")), QStringLiteral("u/a.png"));
    // The form with the bucket in front of the endpoint is recognised too, even while a separate
    // domain is configured.
    EXPECT_EQ(m_service->ownObjectKey(QStringLiteral("https://local-bucket.127.0.0.1/u/a.png")), QStringLiteral("u/a.png"));
    // The key is the decoded path: %25 in the address stands for a plain percent sign in the
    // object's name.
    EXPECT_EQ(m_service->ownObjectKey(QStringLiteral("https://cdn.example.com/files/u/100%25.png")), QStringLiteral("u/100%.png"));
    EXPECT_EQ(m_service->ownObjectKey(QStringLiteral("/u/a.png")), QStringLiteral("u/a.png"));
    // This host begins with the configured one but goes on after it. A host counts as the user's
    // own only when it matches as a whole.
    EXPECT_EQ(m_service->ownObjectKey(QStringLiteral("https://cdn.example.com.evil.test/u/a.png")), std::nullopt);
    EXPECT_EQ(m_service->ownObjectKey(QStringLiteral("https://other.example.com/files/u/a.png")), std::nullopt);
}

TEST_F(CloudStorageTest, aPublicAddressIsTheStorageDomainOneSlashAndTheKeyAndNoneWithoutADomain)
{
    // Spaces around the domain, slashes at its end and slashes before the key are removed, and one
    // slash joins the two. A domain of nothing but spaces counts as none.
    const struct {
        const char* domain;
        const char* key;
        std::optional<QString> expected;
    } rows[] = {
        {"https://cdn.example.com", "u/a.png", QStringLiteral("https://cdn.example.com/u/a.png")},
        {" https://cdn.example.com/files// ", "//u/a.png", QStringLiteral("https://cdn.example.com/files/u/a.png")},
        {"", "u/a.png", std::nullopt},
        {"  ", "u/a.png", std::nullopt},
    };
    for (const auto& row : rows) {
        setUserConfigs(demoConfigs(row.domain));
        EXPECT_EQ(m_service->publicObjectAddress(QString::fromUtf8(row.key)), row.expected) << row.domain;
    }
}

TEST_F(CloudStorageTest, failedDownloadIsNotCachedAndALaterSuccessIs)
{
    ltt::test::FakeObjectStorage outside("elsewhere", "x", "y", "z");
    ASSERT_GT(outside.start(), 0);
    outside.putPublic("pic.webp", "", 503);
    const QString address = QString::fromStdString(outside.origin() + "/pic.webp");
    // Worked out before the first download, so that the test can look for the file after the
    // failure as well as after the success.
    const QString expectedFile = m_service->imageCacheFolder() + QLatin1Char('/') + cacheName(address, QStringLiteral("webp"));

    const Result<QString> failed = awaitTask(m_service->cacheRemoteImage(address));
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.error().message.contains(QStringLiteral("Status code: 503")));
    EXPECT_FALSE(QFileInfo::exists(expectedFile));

    // The same address now succeeds. Had the failed download left a file behind, the next call
    // would answer that file and never fetch the picture.
    outside.putPublic("pic.webp", "WEBP");
    const Result<QString> file = awaitTask(m_service->cacheRemoteImage(address));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file.value(), expectedFile);
    // Cached now: the third call answers the file without a request.
    ASSERT_TRUE(awaitTask(m_service->cacheRemoteImage(address)).ok());
    // The two requests are the 503 and the download after it.
    EXPECT_EQ(outside.requests().size(), 2u);
}

TEST_F(CloudStorageTest, unsignedFetchOfAnOwnAddressIsRefusedByTheStorage)
{
    m_storage.putObject("u/pic.png", "OWN");
    // The false turns signing off, although the address is one the service would otherwise sign.
    // The empty query below confirms that nothing was added.
    const Result<QString> file = awaitTask(m_service->cacheRemoteImage(QString::fromStdString(m_storage.origin() + "/u/pic.png"), false));
    EXPECT_FALSE(file.ok());
    ASSERT_EQ(m_storage.requests().size(), 1u);
    EXPECT_EQ(m_storage.requests().front().rawQuery, "");
}

TEST(CloudStorageImageExtension, keepsKnownPictureExtensionsAsWritten)
{
    // The query and the fragment are cut off before the extension is read, and the last dot
    // decides, so a.b.gif gives gif. An extension outside the known ones, such as svg, and a
    // missing one both become png.
    const std::pair<const char*, const char*> cases[] = {
        {"https://a.com/x/pic.webp", "webp"}, {"https://a.com/pic.JPG?x=1", "JPG"}, {"https://a.com/pic.svg", "png"},
        {"https://a.com/pic", "png"},         {"u/2024/a.b.gif", "gif"},           {"https://a.com/pic.jpeg#f", "jpeg"},
    };
    for (const auto& [address, extension] : cases)
        EXPECT_EQ(CloudStorageService::imageExtension(QString::fromLatin1(address)), QString::fromLatin1(extension)) << address;
}

// --- the image cache manager of the screens --------------------------------------------------

TEST_F(CloudStorageTest, cacheManagerFetchesObjectKeysSignedAndKeepsTheirExtension)
{
    m_storage.putObject("u/2024/01/report.pdf", "%PDF");
    const auto manager = m_service->getImageCacheManager();
    // Callers share one manager, as repeated calls answer the same object.
    EXPECT_EQ(manager, m_service->getImageCacheManager());
    const Result<QString> file = awaitTask(manager->getSingleFile(QStringLiteral("u/2024/01/report.pdf")));
    ASSERT_TRUE(file.ok()) << file.error().message.toStdString();
    // The manager keeps pdf as it is, where imageExtension would replace an extension it does not
    // know with png.
    EXPECT_TRUE(file->endsWith(QStringLiteral(".pdf")));
    EXPECT_TRUE(file->startsWith(m_service->imageCacheFolder()));
    ASSERT_TRUE(awaitTask(manager->getSingleFile(QStringLiteral("u/2024/01/report.pdf"))).ok());
    EXPECT_EQ(m_storage.requests().size(), 1u);
}

TEST_F(CloudStorageTest, cacheManagerFailureNamesTheAddressWithoutItsSignature)
{
    // No such object was stored, so the signed request gets a 404. A signed address gives access
    // to whoever holds it, so the message may name the address only without its query.
    const Result<QString> file = awaitTask(m_service->getImageCacheManager()->getSingleFile(QStringLiteral("u/missing.png")));
    ASSERT_FALSE(file.ok());
    EXPECT_TRUE(file.error().message.startsWith(QStringLiteral("Failed to load file: ")));
    EXPECT_TRUE(file.error().message.endsWith(QStringLiteral(", Status code: 404")));
    EXPECT_FALSE(file.error().message.contains(QStringLiteral("Signature")));
    EXPECT_FALSE(file.error().message.contains(QStringLiteral("security")));
}

} // namespace
} // namespace ltt::workspace::test
