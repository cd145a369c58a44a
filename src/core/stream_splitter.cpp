#include "core/stream_splitter.h"

namespace ltt {

StreamSplitter::StreamSplitter() : m_decoder(QStringDecoder::Utf8) {}

bool StreamSplitter::feed(QByteArrayView chunk, QStringList& pieces)
{
    if (m_malformed)
        return false;
    QString text = m_decoder.decode(chunk);
    if (m_decoder.hasError()) {
        m_malformed = true;
        // The decoder replaced the malformed bytes with U+FFFD; keep what came before the first
        // replacement (a genuine U+FFFD earlier in the chunk only cuts the broken body shorter).
        const qsizetype bad = text.indexOf(QChar::ReplacementCharacter);
        text.truncate(bad < 0 ? 0 : bad);
    }

    // A separator may straddle the previous chunk and this one: look one character back.
    qsizetype from = std::max(m_start, m_buffer.size() - 1);
    m_buffer.append(text);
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
    return !m_malformed;
}

} // namespace ltt
