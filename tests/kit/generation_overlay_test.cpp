// The generation countdown, moved on by hand.

#include "kit/generation_progress_overlay.h"
#include "kit/overlay.h"
#include "kit/theme.h"
#include "publish/controls/control_test_support.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include "support/hand_ticker.h"

namespace ltt {
namespace {

using ltt::test::HandTicker;

// Tests the overlay that counts down while something is generated, with time moved by hand so that
// no test waits on a real clock. The fixture puts a page in the host window, lays the overlay over
// it and counts the timeout callbacks. Each tick takes one second off, and the callback fires on
// the tick after zero is reached. The overlay deletes its ticker when it dies, so the fixture only
// watches the ticker through a QPointer and a second overlay needs a new one.
struct CountdownFixture : testing::Test {
    publish::test::HostWindow window;
    int timeouts = 0;
    QPointer<HandTicker> ticker = new HandTicker();

    GenerationProgressOverlay* show(int seconds)
    {
        GenerationProgressSettings settings;
        settings.title = QStringLiteral("生成中...");
        settings.expectedSeconds = seconds;
        settings.onTimeout = [this] { ++timeouts; };
        window.host(new QWidget());
        auto* overlay = new GenerationProgressOverlay(settings, ticker.data());
        overlay->showOver(&window);
        return overlay;
    }
};

TEST_F(CountdownFixture, countsDownFromTwoMinutesTurnsRedBelowThirtyAndTimesOutOnTheTickAfterZero)
{
    GenerationProgressOverlay* overlay = show(120);
    EXPECT_EQ(overlay->countdownText(), QStringLiteral("预计还需要 02:00"));
    EXPECT_EQ(overlay->geometry(), window.rect());
    EXPECT_EQ(overlay->cardRect().size(), QSize(250, 160));
    ticker->tick(55);
    EXPECT_EQ(overlay->countdownText(), QStringLiteral("预计还需要 01:05"));
    // 55 and 35 ticks leave 30 of the 120 seconds, the last value still in orange; the next tick
    // gives 29 and turns it red.
    ticker->tick(35);
    EXPECT_EQ(overlay->remainingSeconds(), 30);
    EXPECT_EQ(overlay->currentCountdownColor(), QColor(0xFF9500));
    ticker->tick();
    EXPECT_EQ(overlay->currentCountdownColor(), QColor(0xE53935));
    ticker->tick(29);
    EXPECT_EQ(overlay->countdownText(), QStringLiteral("预计还需要 00:00"));
    EXPECT_EQ(timeouts, 0);
    ticker->tick(); // the 121st
    EXPECT_EQ(timeouts, 1);
    // The ticker has to stop with the timeout, or further ticks could report it again.
    EXPECT_FALSE(ticker->running);
    EXPECT_EQ(overlay->countdownText(), QStringLiteral("预计还需要 00:00"));
}

TEST_F(CountdownFixture, zeroSecondsTimesOutOnTheFirstTickAndRemovalNeverDoes)
{
    GenerationProgressOverlay* overlay = show(0);
    EXPECT_EQ(timeouts, 0);
    ticker->tick();
    EXPECT_EQ(timeouts, 1);
    delete overlay;
    EXPECT_TRUE(ticker.isNull());

    // The first ticker died with its overlay, so the pointer is null here and the second overlay
    // needs its own.
    ticker = new HandTicker();
    GenerationProgressOverlay* second = show(5);
    // Removing takes the overlay off the layer without deleting it, which is why the test deletes
    // it next.
    Overlay::of(&window)->remove(second);
    delete second;
    EXPECT_EQ(timeouts, 1);
}

TEST_F(CountdownFixture, theLayerTakesTheClicksMeantForThePage)
{
    int pressed = 0;
    auto* button = window.host(new QPushButton(QStringLiteral("页面按钮")));
    QObject::connect(button, &QPushButton::clicked, [&pressed] { ++pressed; });
    show(120);
    publish::test::clickAt(&window, button->mapTo(&window, button->rect().center()));
    EXPECT_EQ(pressed, 0);
}

TEST_F(CountdownFixture, theOwnersSeamShowsOneFullWindowEntryAndASecondHideDoesNothing)
{
    window.host(new QWidget());
    GenerationOverlayEntry entry = showGenerationOverlay(&window, QStringLiteral("生成中..."), [this] { ++timeouts; },
                                                         ticker.data());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(Overlay::of(&window)->contains(entry.data()));
    EXPECT_EQ(entry->geometry(), window.rect());
    EXPECT_EQ(entry->countdownText(), QStringLiteral("预计还需要 02:00"));
    // Five seconds are left, so the hide comes before the timeout and the count must stay at zero.
    ticker->tick(115);
    hideGenerationOverlay(entry);
    EXPECT_TRUE(entry.isNull());
    EXPECT_TRUE(ticker.isNull());
    // The entry has become null by now, so this call checks that hiding accepts a null entry.
    hideGenerationOverlay(entry);
    EXPECT_TRUE(Overlay::of(&window)->entries().empty());
    EXPECT_EQ(timeouts, 0);
}

TEST(CountdownFormatTest, minutesAndSecondsAndTheColours)
{
    EXPECT_EQ(formatCountdown(120), QStringLiteral("02:00"));
    EXPECT_EQ(formatCountdown(65), QStringLiteral("01:05"));
    EXPECT_EQ(formatCountdown(0), QStringLiteral("00:00"));
    // With the flag set, the switch still falls between 30 and 29, but both colours are other ones
    // than the overlay shows above.
    EXPECT_EQ(countdownColor(29, true), QColor(0xE57373));
    EXPECT_EQ(countdownColor(30, true), withAlpha(QColor(0xFF9500), 0.90));
}

} // namespace
} // namespace ltt
