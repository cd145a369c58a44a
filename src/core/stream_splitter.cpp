#include "core/stream_splitter.h"

#include <utility>

namespace ltt {

StreamSplitter::StreamSplitter(qsizetype maxPieceChars) : m_decoder(QStringDecoder::Utf8), m_maxPieceChars(maxPieceChars) {}

bool StreamSplitter::feed(QByteArrayView chunk, QStringList& pieces)
{
    if (m_malformed)
        return false;
    // A separator may straddle the previous chunk and this one: look one character back, into
    // the last part when the buffer was just moved there.
    const bool partEndsWithNewline = m_buffer.isEmpty() && !m_parts.isEmpty() && m_parts.last().endsWith(u'\n');
    qsizetype from = std::max(m_start, m_buffer.size() - 1);
    // Decoded straight into the buffer: no string per chunk.
    const qsizetype old = m_buffer.size();
    if (m_buffer.isEmpty() && !m_parts.isEmpty())
        m_buffer.reserve(kPartChars + m_decoder.requiredSpace(chunk.size()));
    m_buffer.resize(old + m_decoder.requiredSpace(chunk.size()));
    QChar* end = m_decoder.appendToBuffer(m_buffer.data() + old, chunk);
    m_buffer.resize(end - m_buffer.constData());
    if (m_decoder.hasError()) {
        m_malformed = true;
        // The decoder replaced the malformed bytes with U+FFFD; keep what came before the first
        // replacement (a genuine U+FFFD earlier in the chunk only cuts the broken body shorter).
        const qsizetype bad = m_buffer.indexOf(QChar::ReplacementCharacter, old);
        m_buffer.truncate(bad < 0 ? old : bad);
    }

    if (partEndsWithNewline && m_buffer.startsWith(u'\n')) {
        m_parts.last().chop(1);
        --m_partsChars;
        pieces.append(takePiece(0));
        m_start = 1;
        from = 1;
    }
    qsizetype cut;
    while ((cut = m_buffer.indexOf(kSeparator, from)) >= 0) {
        pieces.append(takePiece(cut));
        m_start = cut + kSeparator.size();
        from = m_start;
    }
    // Drop the delivered text once per chunk, so the buffer never holds more than one piece
    // in the making.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    if (m_buffer.size() >= kPartChars) {
        m_partsChars += m_buffer.size();
        m_parts.append(std::exchange(m_buffer, QString()));
    }
    if (!m_malformed && m_partsChars + m_buffer.size() > m_maxPieceChars) {
        m_malformed = true;
        m_oversized = true;
        m_buffer.clear();
        m_parts.clear();
        m_partsChars = 0;
    }
    return !m_malformed;
}

QString StreamSplitter::takePiece(qsizetype end)
{
    if (m_parts.isEmpty())
        return m_buffer.mid(m_start, end - m_start);
    QString piece;
    piece.reserve(m_partsChars + end);
    for (const QString& part : std::as_const(m_parts))
        piece.append(part);
    piece.append(QStringView(m_buffer).first(end));
    m_parts.clear();
    m_partsChars = 0;
    return piece;
}

QString StreamSplitter::pending() const
{
    return m_parts.join(QString()).append(QStringView(m_buffer).sliced(m_start));
}

} // namespace ltt
