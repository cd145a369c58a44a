/*
 * Checks that the splitter cuts a UTF-8 byte stream into pieces at blank lines, and that the
 * result doesn't depend on how the bytes were grouped into chunks. Text without a closing
 * separator stays pending. Malformed bytes or an event past the size bound make feed answer false,
 * and it goes on doing so. Most tests look at the collected pieces, the answer of feed and the
 * pending text together.
 */
#include "core/stream_splitter.h"

#include <gtest/gtest.h>

namespace ltt {
namespace {

// The cuts are ascending byte offsets. For ten bytes and {3, 7} the chunks are 0-3, 3-7 and 7-10;
// two equal cuts give an empty chunk. The tail is not returned.
QStringList splitInChunks(const QByteArray& body, const std::vector<qsizetype>& cuts, bool* wellFormed = nullptr)
{
    StreamSplitter splitter;
    QStringList pieces;
    qsizetype from = 0;
    bool ok = true;
    for (qsizetype cut : cuts) {
        // feed stands left of &&, so it is called even after an earlier chunk has failed.
        ok = splitter.feed(QByteArrayView(body).sliced(from, cut - from), pieces) && ok;
        from = cut;
    }
    ok = splitter.feed(QByteArrayView(body).sliced(from), pieces) && ok;
    if (wellFormed)
        *wellFormed = ok;
    return pieces;
}

TEST(StreamSplitter, everyWayOfCuttingTheBodyGivesTheSamePieces)
{
    // Three-byte and four-byte characters, an empty piece between two separators, a tail.
    const QByteArray body = QStringLiteral("中a\n\nb\n\n\n\n𝄞 end\n\nc").toUtf8();
    // The four newlines are two separators with an empty piece between them; the final "c" is
    // missing because it is still pending.
    const QStringList expected = {QStringLiteral("中a"), QStringLiteral("b"), QString(), QStringLiteral("𝄞 end")};
    // Both offsets run from 0 to the full size, which includes empty chunks and the whole body in
    // one go.
    for (qsizetype first = 0; first <= body.size(); ++first) {
        for (qsizetype second = first; second <= body.size(); ++second) {
            bool ok = false;
            EXPECT_EQ(splitInChunks(body, {first, second}, &ok), expected) << first << "," << second;
            EXPECT_TRUE(ok);
        }
    }
    std::vector<qsizetype> everyByte;
    for (qsizetype i = 1; i < body.size(); ++i)
        everyByte.push_back(i);
    EXPECT_EQ(splitInChunks(body, everyByte), expected);
}

TEST(StreamSplitter, theTextAfterTheLastSeparatorStaysPending)
{
    StreamSplitter splitter;
    QStringList pieces;
    ASSERT_TRUE(splitter.feed("data: 1\n\ndata: 2\n", pieces));
    EXPECT_EQ(pieces, QStringList {QStringLiteral("data: 1")});
    // A single newline is only half a separator, so it is kept in case the next chunk brings the
    // other half.
    EXPECT_EQ(splitter.pending(), QStringLiteral("data: 2\n"));
}

TEST(StreamSplitter, malformedUtf8KeepsThePiecesBeforeItAndStopsThere)
{
    bool ok = true;
    const QByteArray body("one\n\ntwo\n\n\xff\xfe three\n\nfour\n\n");
    // The cut at 7 falls inside "two", so the second chunk both completes a good piece and brings
    // the bad bytes.
    EXPECT_EQ(splitInChunks(body, {7}, &ok), (QStringList {QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_FALSE(ok);

    StreamSplitter splitter;
    QStringList pieces;
    // c3 opens a two-byte character, but 28 is a plain "(" and can't continue it.
    EXPECT_FALSE(splitter.feed("\xc3\x28\n\n", pieces));
    // Once malformed, the splitter refuses valid input as well.
    EXPECT_FALSE(splitter.feed("later\n\n", pieces));
    EXPECT_TRUE(pieces.isEmpty());
    EXPECT_TRUE(splitter.isMalformed());
}

TEST(StreamSplitter, anEventPastItsBoundEndsTheStreamButManySmallOnesDoNot)
{
    // The bound applies to one event: each block below is 13 bytes of text and 2 of separator, 15
    // in all and under 16.
    StreamSplitter splitter(16);
    QStringList pieces;
    // Far more than the bound in all, never more than it in one event.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(splitter.feed("data: 0123456\n\n", pieces));
    EXPECT_EQ(pieces.size(), 100);
    EXPECT_TRUE(splitter.feed("data: 01234", pieces));
    // 11 bytes are pending and 11 more arrive, which makes 22 and passes the bound before any
    // separator is seen.
    EXPECT_FALSE(splitter.feed("56789abcdef", pieces));
    EXPECT_TRUE(splitter.isOversized());
    EXPECT_TRUE(splitter.pending().isEmpty());
    // A separator can't rescue the oversized event.
    EXPECT_FALSE(splitter.feed("\n\n", pieces));
    EXPECT_EQ(pieces.size(), 100);
}

TEST(StreamSplitter, longPiecesComeWholeHoweverTheChunksFall)
{
    // Pieces far longer than a network chunk, a separator whose newlines fall in two chunks right
    // after a long run of text, and a long tail that stays pending.
    const QString first = QString(32767, u'a');
    const QString second = QString(100000, u'中') + QStringLiteral("end");
    const QString tail = QString(70000, u'b') + u'\n';
    const QByteArray body = (first + QStringLiteral("\n\n") + second + QStringLiteral("\n\n\n\n") + tail).toUtf8();
    for (const qsizetype chunk : {qsizetype(1000), qsizetype(4096), qsizetype(32768), qsizetype(32769), qsizetype(65535)}) {
        StreamSplitter splitter;
        QStringList pieces;
        for (qsizetype from = 0; from < body.size(); from += chunk)
            ASSERT_TRUE(splitter.feed(QByteArrayView(body).sliced(from, std::min(chunk, body.size() - from)), pieces));
        EXPECT_EQ(pieces, (QStringList {first, second, QString()})) << chunk;
        EXPECT_EQ(splitter.pending(), tail) << chunk;
    }
}

TEST(StreamSplitter, aLongPieceInManyChunksPastItsBoundEndsTheStream)
{
    StreamSplitter splitter(100000);
    QStringList pieces;
    const QByteArray chunk(4096, 'x');
    int accepted = 0;
    while (splitter.feed(chunk, pieces))
        ++accepted;
    // 24 chunks make 98304 bytes and still fit; the 25th would make 102400.
    EXPECT_EQ(accepted, 100000 / 4096);
    EXPECT_TRUE(splitter.isOversized());
    EXPECT_TRUE(splitter.pending().isEmpty());
    EXPECT_TRUE(pieces.isEmpty());
}

} // namespace
} // namespace ltt
