/*
 * Holds ScrollBarStyle to a style sheet as its reference. For a row of cases two scroll bars get
 * the same state through setUp(), one styled by the sheet and one by the style, and then their
 * pixels, size hints, thickness and pointer hit areas are compared. A change to the style's
 * geometry or colours has to keep them equal.
 */
#include "shell/scroll_bar_style.h"

#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QScrollBar>
#include <QStyleOptionSlider>

#include <gtest/gtest.h>

namespace ltt {
namespace {

// The style sheet the scroll bars were drawn from before the style drew them, with its handle
// colours filled in.
QString referenceSheet(const QColor& handle, const QColor& hovered)
{
    // HexArgb keeps the alpha, which a plain name() would drop: black with alpha 61 becomes
    // #3d000000. Without it the reference handles would be opaque.
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
               "QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"
               "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 28px; margin: 0 1px; }"
               "QScrollBar::handle:horizontal { background: %1; border-radius: 3px; min-width: 28px; margin: 1px 0; }"
               "QScrollBar::handle:hover { background: %2; }"
               "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
               "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
        .arg(handle.name(QColor::HexArgb), hovered.name(QColor::HexArgb));
}

// The range starts at 0, so value has to lie between 0 and maximum; page sets the handle's share
// of the length.
struct BarCase {
    Qt::Orientation orientation;
    QSize size;
    int maximum;
    int page;
    int value;
    bool hovered;
};

// The range has to be set before the value: a new bar ends at 99, and setValue(406) would be cut
// down to that.
void setUp(QScrollBar& bar, const BarCase& c)
{
    bar.setOrientation(c.orientation);
    bar.setRange(0, c.maximum);
    bar.setPageStep(c.page);
    bar.setValue(c.value);
    bar.resize(c.size);
    bar.ensurePolished();
    if (c.hovered) {
        // Over the handle's middle.
        QStyleOptionSlider option;
        // The widget's own way of filling this option is protected, and initFrom() covers just the
        // general part, so the slider fields are copied by hand.
        option.initFrom(&bar);
        option.orientation = bar.orientation();
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.pageStep = bar.pageStep();
        option.sliderPosition = bar.sliderPosition();
        option.sliderValue = bar.value();
        option.upsideDown = false;
        // Asks the bar's own style where its handle is, so the pointer lands on the handle under
        // the sheet and under the style alike.
        const QPoint at = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).center();
        // Both steps are needed: the attribute makes the style option report the mouse as over the
        // widget, and the event tells the bar which of its parts is under it.
        bar.setAttribute(Qt::WA_UnderMouse);
        QHoverEvent move(QEvent::HoverMove, QPointF(at), QPointF(at), QPointF(at));
        QApplication::sendEvent(&bar, &move);
    }
}

QImage rendered(QScrollBar& bar)
{
    // A clear image, and a render without the window background, leave only what the style
    // painted, with its transparency.
    QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The slim bars look, measure and answer the pointer as they did when a style sheet drew them:
// thin and wide, short and long, at the start, the middle and the end, hovered or not.
TEST(ScrollBarStyle, drawsTheBarsTheStyleSheetDrew)
{
    const QColor handle(0, 0, 0, 61), hovered(0, 0, 0, 97);
    // A widget does not take ownership of its style, so this one is declared outside the loop and
    // outlives the bars.
    ScrollBarStyle style;
    style.setHandleColors(handle, hovered);
    const QString sheet = referenceSheet(handle, hovered);
    // Some cases sit at limits. A 60 px bar with a page of 20 in 100000 would get a handle far
    // below one pixel, so the 28 px minimum decides; a 20 px bar is shorter than that minimum; and
    // a maximum of 0 leaves nothing to scroll.
    const BarCase cases[] = {
        {Qt::Vertical, {10, 188}, 812, 188, 0, false},
        {Qt::Vertical, {10, 188}, 812, 188, 406, true},
        {Qt::Vertical, {10, 60}, 100000, 20, 100000, false},
        {Qt::Vertical, {10, 500}, 10, 490, 5, true},
        {Qt::Vertical, {20, 100}, 100, 50, 100, false},
        {Qt::Vertical, {20, 100}, 100, 50, 0, true},
        {Qt::Vertical, {10, 20}, 100, 10, 50, false},
        {Qt::Horizontal, {288, 10}, 512, 288, 200, false},
        {Qt::Horizontal, {288, 10}, 512, 288, 512, true},
        {Qt::Horizontal, {120, 24}, 40, 80, 20, false},
        {Qt::Horizontal, {60, 10}, 0, 10, 0, false},
    };
    for (const BarCase& c : cases) {
        const std::string name = std::string(c.orientation == Qt::Vertical ? "vertical " : "horizontal ")
                                 + std::to_string(c.size.width()) + "x" + std::to_string(c.size.height()) + " at "
                                 + std::to_string(c.value) + (c.hovered ? " hovered" : "");
        QScrollBar reference;
        reference.setStyleSheet(sheet);
        setUp(reference, c);
        QScrollBar bar;
        bar.setStyle(&style);
        setUp(bar, c);
        EXPECT_EQ(rendered(bar), rendered(reference)) << name;
        EXPECT_EQ(bar.sizeHint(), reference.sizeHint()) << name;
        EXPECT_EQ(bar.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar),
                  reference.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &reference))
            << name;
        // One option serves both bars, so a difference in the answer can come only from the style.
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = c.orientation;
        option.minimum = 0;
        option.maximum = c.maximum;
        option.pageStep = c.page;
        option.sliderPosition = c.value;
        option.sliderValue = c.value;
        option.rect = QRect(QPoint(), c.size);
        for (int x = 0; x < c.size.width(); x += 3) {
            for (int y = 0; y < c.size.height(); y += 3) {
                const auto hit = [&](QScrollBar& b) {
                    return b.style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, QPoint(x, y), &b);
                };
                // Checked on a 3 px grid. ASSERT stops at the first differing point, which would
                // otherwise repeat for a whole area.
                ASSERT_EQ(hit(bar), hit(reference)) << name << " at " << x << "," << y;
            }
        }
    }
}

} // namespace
} // namespace ltt
