#include "tools/diff/ui/line_number_glyphs.h"

#include "tools/diff/ui/diff_compare_metrics.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace ltt::diff {
namespace {

// Paints `number` ending at x = 60 on a baseline at y = 20, as glyphs or as text.
QImage painted(const QFont& font, int number, LineNumberGlyphs* glyphs)
{
    QImage image(80, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(0x33, 0x66, 0x99));
    const QPointF end(60.25, 20);
    if (glyphs) {
        painter.drawGlyphRun(end, glyphs->rightAligned(number));
    } else {
        const QString text = QString::number(number);
        painter.drawText(end - QPointF(QFontMetricsF(font).horizontalAdvance(text), 0), text);
    }
    return image;
}

TEST(LineNumberGlyphs, aNumberLooksAndSitsAsTheSameNumberDrawnAsText)
{
    QFont code = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    code.setPixelSize(DiffCompareMetrics::kCodeFontSize);
    QFont sans(QStringLiteral("Noto Sans CJK SC"));
    sans.setPixelSize(17);
    for (const QFont& font : {code, sans}) {
        LineNumberGlyphs glyphs(font);
        ASSERT_TRUE(glyphs.isValid()) << font.key().toStdString();
        // One glyph run serves every number in turn, longer and shorter than the last.
        for (const int number : {1, 10, 9, 4711, 88, 10000, 0, 305})
            EXPECT_EQ(painted(font, number, &glyphs), painted(font, number, nullptr))
                << font.key().toStdString() << " number " << number;
    }
}

} // namespace
} // namespace ltt::diff
