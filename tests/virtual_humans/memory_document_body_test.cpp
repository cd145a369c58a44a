/*
 * Checks that an upload body streamed from a file on disk equals, byte for byte, the body built in
 * memory from the same content. A file is written into a temporary folder and measured, and the
 * measure, the path and two ids make the body device, which is then opened and drained in small
 * reads. The measure has to be taken before the body is made, and a file altered after it turns
 * the read into an error.
 */
#include "virtual_humans/memory_upload.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace ltt::virtual_humans {
namespace {

QByteArray randomBytes(qsizetype size)
{
    // The fixed seed gives the same bytes on each run, so a failing size fails again in the same
    // way.
    std::mt19937 random(11);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random() & 0xFF);
    return bytes;
}

QString writeFile(const QTemporaryDir& folder, const QByteArray& bytes)
{
    // The name is not ASCII, so the body has to carry it encoded; the in-memory bodies below are
    // given the same name and must change with it.
    const QString path = folder.filePath(QStringLiteral("记忆.bin"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Reads as a network upload does, a little at a time, until the body says it ends.
QByteArray readAllInSmallPieces(QIODevice& body)
{
    QByteArray out;
    // 1000 does not divide 65536, so reads straddle the boundaries the sizes below aim at.
    char piece[1000];
    while (!body.atEnd()) {
        const qint64 read = body.read(piece, sizeof piece);
        // The marker goes after the bytes already read, so a test can tell a late failure by the
        // ending alone.
        if (read < 0)
            return out + "<error>";
        out.append(piece, read);
    }
    return out;
}

TEST(MemoryDocumentBody, theBodyReadFromTheFileIsTheEncodedBodyAtEverySize)
{
    // Empty, one byte, and sizes around the pieces the file is read in.
    for (const qsizetype size : {0, 1, 65535, 65536, 65537, 200000}) {
        QTemporaryDir folder;
        const QByteArray bytes = randomBytes(size);
        const QString path = writeFile(folder, bytes);
        const std::optional<MemoryFileMeasure> measure = measureMemoryFile(path);
        ASSERT_TRUE(measure);
        EXPECT_EQ(measure->size, size);
        MemoryDocumentBody body(path, *measure, QStringLiteral("res-1"), QStringLiteral("vh-1"));
        ASSERT_TRUE(body.open());
        const QByteArray expected = memoryDocumentBody(QStringLiteral("res-1"), QStringLiteral("vh-1"), QStringLiteral("记忆.bin"), bytes);
        EXPECT_EQ(body.length(), expected.size()) << size;
        EXPECT_TRUE(readAllInSmallPieces(body) == expected) << size;
    }
}

TEST(MemoryDocumentBody, aFileThatChangedSinceItWasMeasuredEndsTheBodyWithAnError)
{
    QTemporaryDir folder;
    const QString path = writeFile(folder, randomBytes(100000));
    const std::optional<MemoryFileMeasure> measure = measureMemoryFile(path);
    ASSERT_TRUE(measure);
    // The measure still says 100000 bytes: the first round is cut short, the second is longer than
    // measured. Opening succeeds both times and the error comes from reading.
    for (const qint64 newSize : {qint64(50000), qint64(150000)}) {
        QFile::resize(path, newSize);
        MemoryDocumentBody body(path, *measure, QStringLiteral("res-1"), QStringLiteral("vh-1"));
        ASSERT_TRUE(body.open());
        EXPECT_TRUE(readAllInSmallPieces(body).endsWith("<error>")) << newSize;
    }
}

TEST(MemoryDocumentBody, anOpeningThroughTheDeviceReadsTheFileAndAnOpeningForWritingIsRefused)
{
    // A sender that holds the body as a plain device opens it by the device's own call.
    QTemporaryDir folder;
    const QByteArray bytes = randomBytes(70000);
    const QString path = writeFile(folder, bytes);
    const std::optional<MemoryFileMeasure> measure = measureMemoryFile(path);
    ASSERT_TRUE(measure);
    const QByteArray expected = memoryDocumentBody(QStringLiteral("res-1"), QStringLiteral("vh-1"), QStringLiteral("记忆.bin"), bytes);
    MemoryDocumentBody body(path, *measure, QStringLiteral("res-1"), QStringLiteral("vh-1"));
    QIODevice& device = body;
    // The refusal must leave the device closed, or the read-only opening that follows would not
    // start afresh.
    EXPECT_FALSE(device.open(QIODevice::ReadWrite));
    EXPECT_FALSE(device.isOpen());
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    EXPECT_TRUE(readAllInSmallPieces(device) == expected);
}

TEST(MemoryDocumentBody, anUnreadableFileHasNoMeasure)
{
    QTemporaryDir folder;
    EXPECT_FALSE(measureMemoryFile(folder.filePath(QStringLiteral("missing.txt"))));
}

} // namespace
} // namespace ltt::virtual_humans
