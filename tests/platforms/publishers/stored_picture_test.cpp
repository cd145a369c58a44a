// A post's cover kept in the user's own cloud space, as the cover fields store it (the object key)
// or as the work's cover stores it (the address on the storage), is read by every publisher's
// picture reader through a signed address; the storage refuses anything unsigned.

#include "cloud_storage_fixture.h"
#include "core/service_registry.h"
#include "platforms/publishers/image_bytes.h"
#include "platforms/publishers/site_downloads.h"

#include <QCoreApplication>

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

} // namespace
} // namespace ltt::publishers
