/*
 * Checks the turning outline around streamed text: its timing, when it ticks, what it repaints and
 * its colours. The timing tests use a fake timer source, so a tick happens only when the test
 * advances the clock, and the outline's position must follow from that clock. The painting tests
 * also run the event loop, because Qt delivers repaints from there. The theme is shared by the
 * whole process, so tests that switch it set it back to light at the end.
 */
#include "kit/theme.h"
#include "studio/streaming/fake_streaming_timers.h"
#include "studio/streaming/streaming_chunk_source.h"
#include "studio/streaming/ui/streaming_text_frame.h"
#include "studio/streaming/ui/streaming_text_view.h"
#include "support/test_paths.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ltt::studio {
namespace {

const std::vector<QColor> kLightRing = {QColor(0xFFB6C1), QColor(0xFFD700), QColor(0x98FB98), QColor(0xAFEEEE),
                                        QColor(0xADD8E6), QColor(0xFFEFD5), QColor(0xF0E68C)};
const std::vector<QColor> kDarkRing = {QColor(0x8A2BE2), QColor(0x9370DB), QColor(0x7B68EE), QColor(0x6A5ACD),
                                       QColor(0x483D8B), QColor(0x4682B4), QColor(0x5F9EA0)};

// Straight-line distance in RGB, at most about 441 between two colours. The start value lies above
// that, so the first colour of the palette replaces it.
double distanceToNearest(const QColor& pixel, const std::vector<QColor>& palette)
{
    double best = 1e9;
    for (const QColor& c : palette)
        best = std::min(best, std::hypot(std::hypot(pixel.red() - c.red(), pixel.green() - c.green()), pixel.blue() - c.blue()));
    return best;
}

TEST(StreamingTextFrame, theOutlineTurnsFromZeroToOneInThreeSecondsThenAgainFromZeroNeverBackwards)
{
    auto timers = std::make_shared<test::FakeStreamingTimers>();
    StreamingTextFrame frame(new QWidget, false, 0, timers);
    frame.show();
    std::vector<std::pair<qint64, double>> values;
    // Records the clock beside the value at each tick, so that each value can be checked against
    // its own moment.
    QObject::connect(&frame, &StreamingTextFrame::ticked, &frame, [&] { values.emplace_back(timers->now(), frame.value()); });
    EXPECT_EQ(frame.value(), 0.0);
    timers->advance(6000);
    ASSERT_GT(values.size(), 300u); // a repaint per tick, started without being asked
    int restarts = 0;
    for (std::size_t i = 1; i < values.size(); ++i) {
        const auto [at, value] = values[i];
        // One turn takes 3000 ms: a tick at 4500 ms must give 1500 / 3000 = 0.5.
        EXPECT_DOUBLE_EQ(value, double(at % 3000) / 3000) << at;
        if (value < values[i - 1].second) {
            ++restarts;
            EXPECT_LT(value, 0.01) << at;
        }
    }
    // The value drops at the first tick from 3000 ms on and again at 6000 ms, where 6000 % 3000 is
    // 0. The second needs a tick exactly at the end of the advance.
    EXPECT_EQ(restarts, 2);
    // Moves to the middle of the current turn: from 6000 ms it advances 1500, and 7500 % 3000 is
    // half of 3000.
    timers->advance(1500 - timers->now() % 3000);
    EXPECT_DOUBLE_EQ(frame.value(), 0.5);
}

TEST(StreamingTextFrame, itsTurningStopsWhenItIsReleased)
{
    auto timers = std::make_shared<test::FakeStreamingTimers>();
    auto* frame = new StreamingTextFrame(new QWidget, std::nullopt, 0, timers);
    frame->show();
    timers->advance(100);
    // A single wait is pending at a time, each tick asking for the next.
    EXPECT_EQ(timers->pendingCount(), 1u);
    delete frame;
    // Deleting the frame must cancel its wait, or the timer would later call into a frame that no
    // longer exists.
    EXPECT_EQ(timers->pendingCount(), 0u);
}

// A run's frame stays in a page the user has left: it must not repaint 60 times a second there.
TEST(StreamingTextFrame, itTicksOnlyWhileShownAndGoesOnWhereTheClockSaysWhenShownAgain)
{
    auto timers = std::make_shared<test::FakeStreamingTimers>();
    QWidget page;
    // The frame is a child of the page, so it is shown and hidden with it and is not told
    // directly.
    auto* frame = new StreamingTextFrame(new QWidget, false, 0, timers, &page);
    int ticks = 0;
    QObject::connect(frame, &StreamingTextFrame::ticked, frame, [&] { ++ticks; });
    timers->advance(100);
    EXPECT_EQ(ticks, 0) << "never shown yet";
    EXPECT_EQ(timers->pendingCount(), 0u);
    page.show();
    timers->advance(100);
    EXPECT_GT(ticks, 0);
    page.hide();
    EXPECT_EQ(timers->pendingCount(), 0u);
    const int hiddenAt = ticks;
    timers->advance(1000);
    EXPECT_EQ(ticks, hiddenAt);
    page.show();
    timers->advance(16);
    EXPECT_EQ(ticks, hiddenAt + 1);
    // The clock stands at 100 + 100 + 1000 + 16 = 1216 ms, so the value is about 0.405. Counting
    // only the time on screen would give a much smaller one.
    EXPECT_DOUBLE_EQ(frame->value(), double(timers->now() % 3000) / 3000);
}

// Counts the paint events sent to one widget. It returns false for each event, so the widget still
// paints as usual.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The frame holds a creation's text, thousands of lines of it: the outline's turn must not paint
// that again at every tick.
TEST(StreamingTextFrame, aTickPaintsTheOutlineAgainButNotWhatLiesWithin)
{
    auto timers = std::make_shared<test::FakeStreamingTimers>();
    auto* child = new QWidget;
    auto* column = new QVBoxLayout(child);
    // The margins keep the inner widget 20 px away from the edge of the child, clear of the area
    // the outline repaints.
    column->setContentsMargins(20, 20, 20, 20);
    auto* within = new QWidget(child);
    column->addWidget(within);
    StreamingTextFrame frame(child, false, 0, timers);
    frame.resize(360, 160);
    frame.show();
    // Lets the first full paint pass before the counters are attached, since that one does reach
    // the inner widget.
    QApplication::processEvents();
    PaintCounter framePaints(&frame);
    PaintCounter withinPaints(within);
    for (int tick = 0; tick < 10; ++tick) {
        timers->advance(16);
        // Qt merges repaints that wait for the event loop, so it runs after each tick. Ten ticks
        // in a row might otherwise give a single paint.
        QApplication::processEvents();
    }
    EXPECT_GE(framePaints.paints, 10);
    EXPECT_EQ(withinPaints.paints, 0);
}

TEST(StreamingTextFrame, paintsTheOutlineInTheColoursOfItsTheme)
{
    for (const bool dark : {false, true}) {
        ThemeController::instance().setBrightness(dark ? Brightness::dark : Brightness::light, false);
        auto timers = std::make_shared<test::FakeStreamingTimers>();
        // With no explicit choice of dark or light, the frame takes its brightness from the theme
        // set above.
        StreamingTextFrame frame(new StreamingTextView(std::make_shared<StreamingChunkSource>(), [] {},
                                                       StreamingTextVariant::longText, timers),
                                 std::nullopt, 0, timers);
        EXPECT_EQ(frame.isDark(), dark);
        frame.resize(360, 160);
        const QImage image = frame.grab().toImage();
        const std::vector<QColor>& own = dark ? kDarkRing : kLightRing;
        const std::vector<QColor>& other = dark ? kLightRing : kDarkRing;
        double nearestOwn = 1e9;
        // The outline's top edge: 1.5 px into the box, which lies 16 px in; the card begins 4 px further.
        for (int x = 40; x < 320; ++x) {
            const QColor pixel = image.pixelColor(x, 17);
            nearestOwn = std::min(nearestOwn, distanceToNearest(pixel, own));
            // Each sampled pixel must be far from the other theme's ring, while being close to a
            // colour of its own is asked of the best pixel only, as the outline blends between its
            // colours.
            EXPECT_GT(distanceToNearest(pixel, other), 40) << dark << " at " << x;
        }
        EXPECT_LT(nearestOwn, 12) << dark;
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

// Screenshots for a person to look at: the frame around text with reasoning, a piece on display.
TEST(StreamingTextGallery, frameWithReasoningAndTextInBothThemes)
{
    QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
    for (const bool dark : {false, true}) {
        ThemeController::instance().setBrightness(dark ? Brightness::dark : Brightness::light, false);
        auto timers = std::make_shared<test::FakeStreamingTimers>();
        auto source = std::make_shared<StreamingChunkSource>();
        source->addPiece(QStringLiteral("<details><summary>Thinking...</summary>用户想要一篇关于春日出游的短文，"
                                        "先列出三处景点，再按时间顺序写。</details>"));
        source->addPiece(QStringLiteral("春风拂面的周末，最适合走出家门。\n\n第一站是湖边的柳堤，"));
        const QString last = QStringLiteral("垂柳刚抽出新芽，");
        source->addPiece(last);
        auto* view = new StreamingTextView(source, [] {}, StreamingTextVariant::longText, timers);
        StreamingTextFrame frame(view, std::nullopt, 0, timers);
        frame.resize(560, 300);
        frame.show();
        // Steps by 1 ms and stops while the last piece is on display. One large advance would run
        // through its pause as well, and the picture would miss it. The limit of 10 seconds ends
        // the loop if the piece doesn't come up.
        for (int ms = 0; ms < 10'000 && view->currentChunk() != last; ++ms)
            timers->advance(1);
        QApplication::processEvents();
        const QString name = dark ? QStringLiteral("streaming-text-dark.png") : QStringLiteral("streaming-text-light.png");
        EXPECT_TRUE(frame.grab().save(ltt::test::buildPath(QStringLiteral("gallery/") + name)));
    }
    ThemeController::instance().setBrightness(Brightness::light, false);
}

} // namespace
} // namespace ltt::studio
