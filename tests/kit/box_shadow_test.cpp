#include "kit/painting.h"

#include <QImage>
#include <QPainter>
#include <QSize>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// A shadow is drawn for every box size a card takes while it grows on selection: each is put
// together from the blur of its corners instead of blurring the whole box again.
TEST(BoxShadow, aShadowPutTogetherFromItsCornersIsTheShadowBlurredWhole)
{
    const QSize sizes[] = {{612, 97}, {600, 80}, {49, 300}, {37, 37}, {38, 200}, {12, 9}, {1, 1}};
    const struct {
        double radius;
        double blur;
    } shapes[] = {{12, 6}, {6, 20}, {0, 6}, {7.5, 4.5}, {16, 2}};
    const QColor colours[] = {QColor(0, 0, 0), QColor(0x3B, 0x82, 0xF6, 90)};
    for (const QSize size : sizes) {
        for (const auto& shape : shapes) {
            for (const QColor& colour : colours) {
                const QImage whole = blurredBoxShadow(size, shape.radius, shape.blur, colour);
                EXPECT_EQ(boxShadow(size, shape.radius, shape.blur, colour), whole)
                    << size.width() << "x" << size.height() << " radius " << shape.radius << " blur " << shape.blur
                    << " colour " << colour.name(QColor::HexArgb).toStdString();
            }
        }
    }
}

// The largest difference of one channel between two images of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// A large rounded box (a card, a panel, the board's frame) is put together from a drawing of its
// corners; it looks as drawRoundedRect draws it whole, wherever the painter has moved, and on
// opaque, translucent and empty backgrounds. Within 2 in 255 of a channel: the border is laid over
// the fill before they meet the background, which rounds a translucent pair apart by that much.
TEST(RoundedBox, aBoxPutTogetherFromItsCornersLooksAsDrawnWhole)
{
    const struct {
        QRectF rect;
        double radius;
        QColor fill;
        QColor border;
        double width;
    } boxes[] = {
        {{0.5, 0.5, 1199, 799}, 12, QColor(0xFA, 0xFA, 0xFC), QColor(0x80, 0x80, 0x90, 64), 1},
        {{0, 0, 320, 120}, 12, QColor(0x3B, 0x82, 0xF6, 20), QColor(0x3B, 0x82, 0xF6, 51), 1},
        {{0.5, 0.5, 280, 61}, 8, QColor(255, 255, 255), QColor(0, 0, 0, 30), 1},
        {{1, 1, 200, 90}, 6, QColor(), QColor(0xE5, 0xE7, 0xEB), 2},
        {{0, 0, 400, 44}, 10, QColor(0x11, 0x18, 0x27, 200), QColor(), 0},
        {{0.5, 0.5, 90, 300}, 16, QColor(0xF3, 0xF4, 0xF6), QColor(0xD1, 0xD5, 0xDB), 1.5},
        {{0, 0, 160, 60}, 0, QColor(0xF0, 0xFD, 0xF4), QColor(0x22, 0xC5, 0x5E, 80), 1},
    };
    const QColor backgrounds[] = {QColor(0xFF, 0xFF, 0xFF), QColor(0x1F, 0x29, 0x37, 128), Qt::transparent};
    const QPointF moves[] = {{0, 0}, {13, 7}, {0.5, 0.5}};
    for (const auto& box : boxes) {
        for (const QColor& background : backgrounds) {
            for (const QPointF move : moves) {
                const QSize size = (box.rect.size() + QSizeF(30, 30)).toSize();
                QImage whole(size, QImage::Format_ARGB32_Premultiplied), together = whole;
                whole.fill(background);
                together.fill(background);
                const auto paint = [&](QImage& image, bool helper) {
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    p.translate(move);
                    if (helper) {
                        drawRoundedBox(p, box.rect, box.radius, box.fill, box.border, box.width);
                        return;
                    }
                    p.setPen(box.width > 0 && box.border.isValid() ? QPen(box.border, box.width) : QPen(Qt::NoPen));
                    p.setBrush(box.fill.isValid() ? QBrush(box.fill) : QBrush(Qt::NoBrush));
                    p.drawRoundedRect(box.rect, box.radius, box.radius);
                };
                paint(whole, false);
                // Twice: the second is drawn from what the first kept.
                for (int round = 0; round < 2; ++round) {
                    together.fill(background);
                    paint(together, true);
                    EXPECT_LE(largestDifference(whole, together), 2)
                        << box.rect.width() << "x" << box.rect.height() << " radius " << box.radius << " background "
                        << background.name(QColor::HexArgb).toStdString() << " moved " << move.x() << "," << move.y();
                }
            }
        }
    }
}

// A card's decoration: its fill on the box, its border within it.
TEST(RoundedBox, aDecorationPutTogetherFromItsCornersLooksAsDrawnWhole)
{
    BoxDecoration decoration;
    decoration.fill = QColor(0xFF, 0xFF, 0xFF, 235);
    decoration.radius = 12;
    decoration.borderColor = QColor(0x3B, 0x82, 0xF6, 102);
    decoration.borderWidth = 1.5;
    const QRectF box(14, 9, 360, 96);
    for (const QColor& background : {QColor(0xF3, 0xF4, 0xF6), QColor(Qt::transparent)}) {
        QImage whole(400, 120, QImage::Format_ARGB32_Premultiplied), together = whole;
        whole.fill(background);
        together.fill(background);
        {
            QPainter p(&whole);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(decoration.fill);
            p.drawRoundedRect(box, 12, 12);
            p.setPen(QPen(decoration.borderColor, 1.5));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 11.25, 11.25);
        }
        {
            QPainter p(&together);
            paintBoxDecoration(p, box, decoration);
        }
        EXPECT_LE(largestDifference(whole, together), 2) << background.name(QColor::HexArgb).toStdString();
    }
}

} // namespace
} // namespace ltt
