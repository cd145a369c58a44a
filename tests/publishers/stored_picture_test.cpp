// A post's cover kept in the user's own cloud space, as the cover fields store it (the object key)
// or as the work's cover stores it (the address on the storage), is read by every publisher's
// picture reader through a signed address; the storage refuses anything unsigned.

#include "cloud_storage_fixture.h"
#include "core/service_registry.h"
#include "platforms/raw_site_server.h"
#include "publishers/image_bytes.h"
#include "publishers/site_downloads.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

namespace ltt::publishers {
namespace {

class StoredPictureTest : public workspace::test::RegisteredCloudStorageTest {};

TEST_F(StoredPictureTest, aCoverInTheUsersOwnStorageIsReadThroughASignedAddress)
{
    const std::string key = "7301946285513042689/2026/12/cover.jpg";
    const std::string bytes = "\xFF\xD8\xFF the cover";
    ASSERT_TRUE(m_storage.putObject(key, bytes));
    const QString objectKey = QString::fromStdString(key);
    const QString address = QString::fromStdString(m_storage.origin()) + QLatin1Char('/') + objectKey;
    for (const QString& source : {objectKey, address}) {
        SCOPED_TRACE(source.toStdString());
        const std::optional<QByteArray> fetched = QCoro::waitFor(fetchImageBytes(source));
        EXPECT_EQ(fetched, std::optional<QByteArray>(QByteArray::fromStdString(bytes))) << "the Douyin and Baijiahao reader";
        std::optional<QByteArray> read;
        try {
            read = QCoro::waitFor(readPictureBytes(source, source.startsWith(QLatin1String("http")), QStringLiteral("not found")));
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the reader raised: " << error.what();
        }
        EXPECT_EQ(read, std::optional<QByteArray>(QByteArray::fromStdString(bytes))) << "the Kuaishou and WeChat Channels reader";
    }
}

// A post names its pictures; a host that stalls or sends without end, a device or a huge file costs
// the publish that picture, not the run's memory or its time.
TEST(PictureReaders, aPictureFromAnAddressOrAFileIsBoundedInTimeAndSize)
{
    ltt::test::RawSiteServer trickling;
    trickling.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", QByteArray(4096, 'x')));
    trickling.setTrickle(std::chrono::milliseconds(10));
    ltt::test::RawSiteServer endless;
    endless.setAnswer("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n" + QByteArray(3 * 1024 * 1024, 'z'));
    ltt::test::RawSiteServer fitting;
    fitting.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", QByteArray(1000, 'p')));
    QTemporaryDir folder;
    const QString large = folder.filePath(QStringLiteral("large.png"));
    const QString small = folder.filePath(QStringLiteral("small.png"));
    for (const auto& [path, size] : {std::pair {large, 3 * 1024 * 1024}, std::pair {small, 1000}}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'f'));
    }

    const workspace::PictureLimits limits {.deadline = std::chrono::milliseconds(400), .maxBytes = 1024 * 1024};
    const struct {
        const char* name;
        QString source;
        std::optional<QByteArray> bytes;
    } rows[] = {
        {"an address that trickles", trickling.origin() + QStringLiteral("/p.png"), std::nullopt},
        {"an address past the bound", endless.origin() + QStringLiteral("/p.png"), std::nullopt},
        {"a file past the bound", large, std::nullopt},
        {"a folder", folder.path(), std::nullopt},
        {"a device without end", QStringLiteral("/dev/zero"), std::nullopt},
        {"an address within the bound", fitting.origin() + QStringLiteral("/p.png"), QByteArray(1000, 'p')},
        {"a file within the bound", small, QByteArray(1000, 'f')},
    };
    for (const auto& row : rows)
        EXPECT_EQ(QCoro::waitFor(fetchImageBytes(row.source, limits)), row.bytes) << row.name;

    // The Kuaishou and WeChat Channels reader keeps a file to the same default bound and kind.
    EXPECT_EQ(QCoro::waitFor(readPictureBytes(QStringLiteral("/dev/zero"), false, QStringLiteral("not found"))), std::nullopt);
    EXPECT_EQ(QCoro::waitFor(readPictureBytes(small, false, QStringLiteral("not found"))), std::optional<QByteArray>(QByteArray(1000, 'f')));
}

} // namespace
} // namespace ltt::publishers
