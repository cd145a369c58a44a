/*
 * Checks the arithmetic behind covers against worked numbers: a frame laid out under the 3:4 crop
 * window, drags of that frame, the cover's place in the phone previews, and the times and labels
 * of the frame strip. A layout from layoutCropFrame() is the start for the rest: cropSourceRect()
 * reads the window off it in the frame's own pixels, and dragCropFrame() gives a moved layout or
 * nothing. Expected lengths are rounded, so they are compared within a tolerance.
 */
#include "publish/cover_geometry.h"

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

struct CropCase {
    QSize natural;
    bool portrait;
    // Frame pixels per shown unit. A landscape frame of 1080 pixels shown 400 high has 1080 / 400
    // = 2.7, which makes 1920 pixels 711.1 wide.
    double rate;
    QSizeF shown;
    // The frame's top left corner in the crop area, negative where the frame sticks out: 711.1
    // centred in a width of 500 starts at -105.6.
    QPointF position;
    // The window's corner in frame pixels. With its left edge at 100, (100 + 105.6) × 2.7 gives
    // 555.
    double cropX, cropY;
    QRectF source;
};

class CropLayoutTest : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropLayoutTest, theCropWindowStartsCentredOnTheFrame)
{
    const CropCase& c = GetParam();
    const CropLayout layout = layoutCropFrame(c.natural, CoverMetrics::kCropAreaWidth);
    EXPECT_EQ(layout.portrait, c.portrait);
    EXPECT_NEAR(layout.rate, c.rate, 0.01);
    EXPECT_NEAR(layout.shown.width(), c.shown.width(), 0.1);
    EXPECT_NEAR(layout.shown.height(), c.shown.height(), 0.1);
    EXPECT_NEAR(layout.imagePosition.x(), c.position.x(), 0.1);
    EXPECT_NEAR(layout.imagePosition.y(), c.position.y(), 0.1);
    EXPECT_NEAR(layout.cropX, c.cropX, 0.5);
    EXPECT_NEAR(layout.cropY, c.cropY, 0.5);
    const QRectF source = cropSourceRect(layout);
    EXPECT_NEAR(source.x(), c.source.x(), 0.5);
    EXPECT_NEAR(source.y(), c.source.y(), 0.5);
    EXPECT_NEAR(source.width(), c.source.width(), 0.5);
    EXPECT_NEAR(source.height(), c.source.height(), 0.5);
}

INSTANTIATE_TEST_SUITE_P(Frames, CropLayoutTest,
                         ::testing::Values(
                             // landscape: 400 high, window over the middle 810 × 1080
                             CropCase {{1920, 1080}, false, 2.7, {711.1, 400}, {-105.6, 0}, 555, 0, {555, 0, 810, 1080}},
                             // portrait: 300 wide, window over the middle 1080 × 1440
                             CropCase {{1080, 1920}, true, 3.6, {300, 533.3}, {100, -66.7}, 0, 240, {0, 240, 1080, 1440}},
                             // a square counts as landscape
                             CropCase {{800, 800}, false, 2.0, {400, 400}, {50, 0}, 100, 0, {100, 0, 600, 800}},
                             // a portrait frame wider than 3:4 cannot fill the window: cropY is negative
                             CropCase {{900, 1000}, true, 3.0, {300, 333.3}, {100, 33.3}, 0, -100, {0, -100, 900, 1200}}));

// `delta` is in shown units but `crop` is in frame pixels. Dragging 1080 × 1920 by -65.6 takes y
// from -66.67 to -132.27, and 132.27 × 3.6 gives 476.2.
struct DragCase {
    QSize natural;
    QPointF delta;
    bool taken;
    double crop; // cropX for landscape, cropY for portrait, after the drag
};

class CropDragTest : public ::testing::TestWithParam<DragCase> {};

TEST_P(CropDragTest, aDragMovesTheFrameOnlyWithinItsLimits)
{
    const DragCase& c = GetParam();
    const CropLayout start = layoutCropFrame(c.natural, CoverMetrics::kCropAreaWidth);
    const std::optional<CropLayout> moved = dragCropFrame(start, CoverMetrics::kCropAreaWidth, c.delta);
    // A drag past the limit is refused as a whole, not cut down to the limit. No layout comes back
    // then, so `crop` is not read in those rows.
    ASSERT_EQ(moved.has_value(), c.taken);
    if (moved) {
        EXPECT_NEAR(start.portrait ? moved->cropY : moved->cropX, c.crop, 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, CropDragTest,
                         ::testing::Values(
                             // landscape x may go from −312.1 to 101 (start −105.6)
                             DragCase {{1920, 1080}, {205.556, 0}, true, 0},    // x = 100: the left edges meet
                             DragCase {{1920, 1080}, {206.5, 0}, true, -2.55},  // a gap under 1 unit is allowed
                             DragCase {{1920, 1080}, {207.6, 0}, false, 0},
                             DragCase {{1920, 1080}, {-206.5, 0}, true, 1112.55}, // x = −312.06
                             DragCase {{1920, 1080}, {-207.5, 0}, false, 0},
                             // portrait y may go from −132.3 up to, not including, −1 (start −66.7)
                             DragCase {{1080, 1920}, {0, -65.6}, true, 476.2},
                             DragCase {{1080, 1920}, {0, -66.6}, false, 0},
                             DragCase {{1080, 1920}, {0, 65.0}, true, 6.0},
                             DragCase {{1080, 1920}, {0, 65.7}, false, 0},
                             DragCase {{900, 1000}, {0, 1}, false, 0}));

TEST(PlacementPreviewTest, theCoverBoxSitsWhereEachPhoneScreenShowsACover)
{
    // Both cover boxes keep the 3:4 shape of the crop window: 74.07 × 98.77 here and 50.62 × 67.49
    // below.
    const PlacementPreviewGeometry discovery = placementPreviewGeometry(PlacementPreview::discovery);
    EXPECT_NEAR(discovery.width, 206.17, 0.01);
    EXPECT_NEAR(discovery.coverBox.x(), 28.40, 0.01);
    EXPECT_NEAR(discovery.coverBox.y(), 67.90, 0.01);
    EXPECT_NEAR(discovery.coverBox.width(), 74.07, 0.01);
    EXPECT_NEAR(discovery.coverBox.height(), 98.77, 0.01);

    const PlacementPreviewGeometry personal = placementPreviewGeometry(PlacementPreview::personal);
    EXPECT_NEAR(personal.width, 202.47, 0.01);
    EXPECT_NEAR(personal.coverBox.x(), 27.16, 0.01);
    EXPECT_NEAR(personal.coverBox.y(), 176.54, 0.01);
    EXPECT_NEAR(personal.coverBox.width(), 50.62, 0.01);
    EXPECT_NEAR(personal.coverBox.height(), 67.49, 0.01);
}

// The step is an eighth of the duration rounded down: 1 for 10 s, 2 for 20.4 s and 0 for 7 s. Nine
// times count up from 0 by that step and the tenth is the whole duration, so the last gap may be
// wider, as from 16 to 20.
TEST(FrameStripTest, stripTimesStepByTheWholeEighthAndEndAtTheWholeDuration)
{
    EXPECT_EQ(stripFrameTimes(10.0), (std::vector<int> {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}));
    EXPECT_EQ(stripFrameTimes(20.4), (std::vector<int> {0, 2, 4, 6, 8, 10, 12, 14, 16, 20}));
    EXPECT_EQ(stripFrameTimes(7.0), (std::vector<int> {0, 0, 0, 0, 0, 0, 0, 0, 0, 7}));
}

TEST(FrameStripTest, theLabelShowsTheWholeSecondUnderTheMarker)
{
    struct Row {
        double duration, x;
        QString label;
    };
    // The strip is 360 wide, so x = 180 in 125 s is 62.5 s, cut to 62 and shown as "01:02".
    // Minutes run on past 59 without an hour part: 3725 s is "62:05". At x = 359 of 7 s, 6.98 is
    // cut to 6, not rounded up.
    for (const Row& row : {Row {125, 180, "01:02"}, Row {125, 360, "02:05"}, Row {125, 0, "00:00"},
                           Row {3725.5, 360, "62:05"}, Row {7, 359, "00:06"}})
        EXPECT_EQ(stripTimeLabel(stripSecond(row.duration, row.x)), row.label) << row.duration << " at " << row.x;
}

} // namespace
} // namespace ltt::publish
