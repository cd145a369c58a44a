#include "kit/painting.h"

#include <QImage>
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

} // namespace
} // namespace ltt
