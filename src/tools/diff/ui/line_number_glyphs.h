#pragma once

// Line numbers drawn as glyphs of a font's own face. A number drawn as text is shaped to be
// measured and shaped again to be drawn; a gutter of short lines spent as much on its numbers as
// the pane spent laying out its lines. Digits need no shaping: each is one glyph of the face.

#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <array>

class QFont;

namespace ltt::diff {

class LineNumberGlyphs {
public:
    explicit LineNumberGlyphs(const QFont& font);

    // False where the face lacks a digit: the numbers are then drawn as text.
    [[nodiscard]] bool isValid() const { return m_valid; }
    // The font these glyphs were made for (QFont::key).
    [[nodiscard]] const QString& fontKey() const { return m_fontKey; }
    // `number`'s glyphs on the baseline y = 0, ending at x = 0, where the same number drawn as
    // text at x = -its advance ends. The run is reused by the next call.
    [[nodiscard]] const QGlyphRun& rightAligned(int number);

private:
    QString m_fontKey;
    QRawFont m_face;
    std::array<quint32, 10> m_digits {};
    std::array<qreal, 10> m_advances {};
    QGlyphRun m_run;
    QList<quint32> m_indexes;
    QList<QPointF> m_positions;
    bool m_valid = false;
};

} // namespace ltt::diff
