// The entrance of the ability cards, read at chosen moments of a clock the test drives: the
// values of each interval, the start after the first frame, a card removed before it, and the
// grid's cards of one frame starting together without replaying on a rebuild.

#include "capability_fixture.h"

#include "virtual_humans/ui/capability_card.h"
#include "virtual_humans/ui/capability_grid.h"
#include "virtual_humans/ui/card_entry_animation.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace ltt::virtual_humans {
namespace {

// A clock that stands still until the test moves it.
struct HandClock {
    // Held through a shared pointer so that each clock() handed out reads the same number: moving
    // `*now` in the test moves the time of an animation that already exists.
    std::shared_ptr<qint64> now = std::make_shared<qint64>(1000);
    CardEntryAnimation::Clock clock() const
    {
        // Copies the pointer, not the HandClock, so the returned function stays valid on its own
        // and reads the current value at each call.
        return [now = now] { return *now; };
    }
};

TEST(CardEntryAnimationValues, eachValueMovesOnlyWithinItsPartOfThe250Milliseconds)
{
    struct Row {
        int ms;
        double slide;
        double scale;
        double opacity;
    };
    // Read by column: the slide has ended by 150 ms, the opacity holds 0 up to 25 ms and is 1 from
    // 175, the scale holds 0.95 up to 50 ms and is 1 from 200. At 25 ms, then, the slide alone has
    // moved.
    const std::vector<Row> rows = {
        {0, 30.0, 0.95, 0.0}, {25, -1, 0.95, 0.0}, {50, -1, 0.95, -1}, {150, 0.0, -1, -1},
        {175, 0.0, -1, 1.0},  {200, 0.0, 1.0, 1.0}, {250, 0.0, 1.0, 1.0},
    };
    for (const Row& r : rows) {
        const CardEntryValues v = cardEntryValuesAt(r.ms / 250.0);
        // -1: between its ends at that moment.
        const auto check = [&](double value, double expected, double from, double to, const char* name) {
            // No real expected value is negative, so the sign is enough to recognise the marker.
            // The other branch compares strictly, which fails a value resting at either end, and
            // uses min and max because the slide falls while the others rise.
            if (expected >= 0)
                EXPECT_NEAR(value, expected, 1e-9) << name << " at " << r.ms;
            else
                EXPECT_TRUE(value > std::min(from, to) && value < std::max(from, to)) << name << " at " << r.ms << ": " << value;
        };
        check(v.slide, r.slide, 30.0, 0.0, "slide");
        check(v.scale, r.scale, 0.95, 1.0, "scale");
        check(v.opacity, r.opacity, 0.0, 1.0, "opacity");
    }
    // Ease-out: half the slide's time covers far more than half its way.
    EXPECT_LT(cardEntryValuesAt(75 / 250.0).slide, 10.0);
}

class CardEntryAnimationTest : public test::CapabilityTest {};

TEST_F(CardEntryAnimationTest, playsOnceAfterTheFirstFrameThatDrewTheCardAtItsStartValues)
{
    HandClock hand;
    auto* card = host(new QWidget);
    // Hidden before the animation exists, so no frame can start it until show() below.
    card->hide();
    std::vector<CardEntryValues> applied;
    auto* entry = new CardEntryAnimation(card, [&](const CardEntryValues& v) { applied.push_back(v); }, {}, hand.clock());
    QSignalSpy started(entry, &CardEntryAnimation::started);
    QSignalSpy finished(entry, &CardEntryAnimation::finished);
    // The start values are applied inside the constructor, before any event runs.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], (CardEntryValues {30.0, 0.95, 0.0}));
    EXPECT_FALSE(entry->hasStarted());

    card->show();
    // Waits in real time for the first frame while the hand clock stands at 1000; the steps below
    // therefore read as 150, 200 and 250 ms after the start, however long the frame took.
    ASSERT_TRUE(started.wait(5000));
    *hand.now += 150;
    entry->tick();
    EXPECT_DOUBLE_EQ(entry->values().slide, 0.0);
    EXPECT_LT(entry->values().opacity, 1.0);
    *hand.now += 50;
    // At 200 ms the values are already at rest, but the run lasts until 250, and `finished` is
    // counted after that tick.
    entry->tick();
    EXPECT_EQ(entry->values(), CardEntryValues::atRest());
    *hand.now += 50;
    entry->tick();
    EXPECT_EQ(finished.count(), 1);
    card->repaint();
    test::spinUntil([] { return false; }, 50);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(applied.back(), CardEntryValues::atRest());
}

TEST_F(CardEntryAnimationTest, aCardRemovedBeforeItsFrameEndedPlaysAndReportsNothing)
{
    HandClock hand;
    int reports = 0;
    // Two moments of removal: before the card was ever painted, and after the paint but before the
    // queued start ran.
    for (const bool painted : {false, true}) {
        auto* card = host(new QWidget);
        auto* entry = new CardEntryAnimation(card, {}, {}, hand.clock());
        QObject::connect(entry, &CardEntryAnimation::started, [&] { ++reports; });
        if (painted)
            card->repaint(); // the frame is drawn; its callback is still queued
        delete card;
    }
    // A condition that is never true makes this a plain 100 ms of event loop, time enough for a
    // leftover callback to show itself.
    test::spinUntil([] { return false; }, 100);
    EXPECT_EQ(reports, 0);
}

TEST_F(CardEntryAnimationTest, theGridsCardsOfOneFrameStartTogetherAndARebuildDoesNotReplay)
{
    seedAbilities(3);
    auto holder = std::make_shared<SoftCapabilityCubit>();
    test::awaitDone(holder->selectVirtualHuman(QString::fromLatin1(kPersona), QStringLiteral("林晓")));
    HandClock hand;
    auto* grid = new CapabilityGrid(holder);
    // Set before the first setInputs so that the cards made from those inputs run on the hand
    // clock.
    grid->setEntryClock(hand.clock());
    grid->setInputs({});
    host(grid);
    ASSERT_EQ(grid->cards().size(), 3u);
    const auto entryOf = [](CapabilityCard* card) { return card->findChild<CardEntryAnimation*>(); };
    for (CapabilityCard* card : grid->cards())
        EXPECT_EQ(card->entryValues(), (CardEntryValues {30.0, 0.95, 0.0}));
    // Every card must have started before the clock moves, or the 100 ms below would not count in
    // full for it.
    ASSERT_TRUE(test::spinUntil([&] {
        for (CapabilityCard* card : grid->cards())
            if (!entryOf(card)->hasStarted())
                return false;
        return true;
    }));
    *hand.now += 100;
    std::vector<double> slides;
    for (CapabilityCard* card : grid->cards()) {
        entryOf(card)->tick();
        slides.push_back(card->entryValues().slide);
    }
    // At 100 ms the slide is still under way, so the equalities below cannot be met by three cards
    // that are simply at rest.
    EXPECT_GT(slides[0], 0.0);
    EXPECT_EQ(slides[0], slides[1]);
    EXPECT_EQ(slides[1], slides[2]);

    // Same inputs again: the cards now hold entries that have not started, and they show the rest
    // values at once instead of the start values.
    grid->setInputs({});
    test::spinUntil([] { return false; }, 100);
    ASSERT_EQ(grid->cards().size(), 3u);
    for (CapabilityCard* card : grid->cards()) {
        EXPECT_FALSE(entryOf(card)->hasStarted());
        EXPECT_EQ(card->entryValues(), CardEntryValues::atRest());
    }
}

} // namespace
} // namespace ltt::virtual_humans
