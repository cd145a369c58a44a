#include "tools/diff/ui/line_number_glyphs.h"

#include <QFont>
#include <QFontMetricsF>

namespace ltt::diff {

LineNumberGlyphs::LineNumberGlyphs(const QFont& font) : m_fontKey(font.key()), m_face(QRawFont::fromFont(font))
{
    if (!m_face.isValid())
        return;
    const QList<quint32> digits = m_face.glyphIndexesForString(QStringLiteral("0123456789"));
    if (digits.size() != 10 || digits.contains(0u))
        return;
    // The advances text is laid out with, hinted as the font asks: the raw face's own may differ
    // by a fraction of a pixel, which would move the numbers off where text puts them.
    const QFontMetricsF metrics(font);
    for (int digit = 0; digit < 10; ++digit) {
        m_digits[std::size_t(digit)] = digits[digit];
        m_advances[std::size_t(digit)] = metrics.horizontalAdvance(QChar(u'0' + digit));
    }
    m_run.setRawFont(m_face);
    m_valid = true;
}

const QGlyphRun& LineNumberGlyphs::rightAligned(int number)
{
    std::array<std::size_t, 10> digits {};
    std::size_t count = 0;
    unsigned value = number < 0 ? 0u : unsigned(number);
    do {
        digits[count++] = value % 10;
        value /= 10;
    } while (value != 0);
    m_indexes.resize(qsizetype(count));
    m_positions.resize(qsizetype(count));
    qreal x = 0;
    // The lowest digit first, from the right edge leftwards.
    for (std::size_t at = 0; at < count; ++at) {
        const std::size_t digit = digits[at];
        x -= m_advances[digit];
        const auto slot = qsizetype(count - 1 - at);
        m_indexes[slot] = m_digits[digit];
        m_positions[slot] = QPointF(x, 0);
    }
    m_run.setGlyphIndexes(m_indexes);
    m_run.setPositions(m_positions);
    return m_run;
}

} // namespace ltt::diff
