#pragma once

// Cuts a streamed UTF-8 body into the pieces that blank lines end. Bytes arrive in network
// chunks of any size: a multi-byte character or the two newlines of a separator may be split
// between chunks. The cost is linear in the body size whatever the chunking.

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

namespace ltt {

class StreamSplitter {
public:
    static constexpr QStringView kSeparator = u"\n\n";

    // An event larger than this ends the stream: the buffer holds one piece in the making, and a
    // peer that never sends a separator would otherwise grow it without end.
    static constexpr qsizetype kMaxPieceChars = 8 * 1024 * 1024;

    explicit StreamSplitter(qsizetype maxPieceChars = kMaxPieceChars);

    // Decodes `chunk` and appends every piece it completes, without its separator, to `pieces`.
    // Answers false once the body turned out to be malformed UTF-8: the pieces completed before
    // the first malformed byte are still appended, nothing is appended afterwards.
    bool feed(QByteArrayView chunk, QStringList& pieces);

    // Malformed UTF-8, or a piece past its bound (then `isOversized`).
    bool isMalformed() const { return m_malformed; }
    bool isOversized() const { return m_oversized; }
    // The decoded text after the last separator (never delivered as a piece).
    QString pending() const;

private:
    // A piece in the making longer than this is kept as a list of parts: growing one string
    // instead would copy what it holds at every reallocation and, past the allocator's mapping
    // threshold, fault in fresh pages for the whole text again.
    static constexpr qsizetype kPartChars = 32 * 1024;

    QString takePiece(qsizetype end);

    QStringDecoder m_decoder;
    QString m_buffer; // decoded text after the parts
    QStringList m_parts; // the earlier text of a long piece in the making, in order
    qsizetype m_partsChars = 0;
    qsizetype m_start = 0; // first character in m_buffer of the piece being collected
    bool m_malformed = false;
    bool m_oversized = false;
    qsizetype m_maxPieceChars;
};

} // namespace ltt
