#include "core/stream_splitter.h"

namespace ltt {

StreamSplitter::StreamSplitter(qsizetype maxPieceChars) : m_decoder(QStringDecoder::Utf8), m_maxPieceChars(maxPieceChars) {}

bool StreamSplitter::feed(QByteArrayView chunk, QStringList& pieces)
{
    if (m_malformed)
        return false;
    // A separator may straddle the previous chunk and this one: look one character back.
    qsizetype from = std::max(m_start, m_buffer.size() - 1);
    // Decoded straight into the buffer: no string per chunk.
    const qsizetype old = m_buffer.size();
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

    qsizetype cut;
    while ((cut = m_buffer.indexOf(kSeparator, from)) >= 0) {
        pieces.append(m_buffer.mid(m_start, cut - m_start));
        m_start = cut + kSeparator.size();
        from = m_start;
    }
    // Drop the delivered text once per chunk, so the buffer never holds more than one piece
    // in the making.
    if (m_start > 0) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    if (!m_malformed && m_buffer.size() > m_maxPieceChars) {
        m_malformed = true;
        m_oversized = true;
        m_buffer.clear();
    }
    return !m_malformed;
}

} // namespace ltt
