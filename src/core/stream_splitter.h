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

    StreamSplitter();

    // Decodes `chunk` and appends every piece it completes, without its separator, to `pieces`.
    // Answers false once the body turned out to be malformed UTF-8: the pieces completed before
    // the first malformed byte are still appended, nothing is appended afterwards.
    bool feed(QByteArrayView chunk, QStringList& pieces);

    bool isMalformed() const { return m_malformed; }
    // The decoded text after the last separator (never delivered as a piece).
    QString pending() const { return m_buffer.mid(m_start); }

private:
    QStringDecoder m_decoder;
    QString m_buffer;
    qsizetype m_start = 0; // first character of the piece being collected
    bool m_malformed = false;
};

} // namespace ltt
