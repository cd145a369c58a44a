/*
 * Drives StreamingTextView through a stream of text pieces with fake timers, so that pauses can be
 * checked to the millisecond. A test fills a StreamingChunkSource, builds the view over it with
 * makeView, shows it and then moves the shared timers forward with advance. The outcome is read
 * from the view's getters, from the spy and the list of shown texts, and from the completion
 * count. The order of addPiece, show, end and advance is part of each case, as it decides which
 * pause is running when something arrives.
 */
#include "app/log_capture.h"
#include "studio/streaming/fake_streaming_timers.h"
#include "studio/streaming/streaming_chunk_source.h"
#include "studio/streaming/ui/streaming_text_view.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace ltt::studio {
namespace {

// The details tag is never closed, so the r after the summary must count as reasoning while the
// tag is still open. At 5 ms a unit this piece holds its dots for 200 ms.
const QString kOpenReasoning = QStringLiteral("<details><summary>Thinking...</summary>r"); // 40 units

class StreamingTextViewTest : public ::testing::Test {
protected:
    // The spy and the recorder are attached before the caller can show the view, so rebuilds
    // caused by show() are counted too. An earlier view is not deleted here; a test that builds a
    // second one deletes the first itself. Each call replaces the spy, while shown and completions
    // carry on from the view before.
    StreamingTextView* makeView(StreamingTextVariant variant = StreamingTextVariant::longText,
                                std::function<void()> mark = {})
    {
        if (!mark)
            mark = [this] { ++completions; };
        view = new StreamingTextView(source, std::move(mark), variant, timers);
        view->resize(480, 240);
        rebuilds = std::make_unique<QSignalSpy>(view.data(), &StreamingTextView::rebuilt);
        QObject::connect(view.data(), &StreamingTextView::rebuilt, view.data(), [this] { shown << view->shownContent(); });
        return view;
    }
    // A test or a completion callback may have deleted the view already; the QPointer is then null
    // and this delete does nothing.
    void TearDown() override { delete view.data(); }

    std::shared_ptr<StreamingChunkSource> source = std::make_shared<StreamingChunkSource>();
    std::shared_ptr<test::FakeStreamingTimers> timers = std::make_shared<test::FakeStreamingTimers>();
    QPointer<StreamingTextView> view;
    std::unique_ptr<QSignalSpy> rebuilds;
    QStringList shown; // what the card showed at each rebuild
    int completions = 0;
};

TEST_F(StreamingTextViewTest, typesEachPieceWithDotsForItsLengthDropsEmptyOnesAndSetsReasoningApart)
{
    source->addPiece(QStringLiteral("ab"));
    source->addPiece(QString());
    source->addPiece(kOpenReasoning);
    makeView()->show();
    EXPECT_EQ(view->shownContent(), QStringLiteral("ab..."));
    EXPECT_FALSE(view->showsReasoning());
    // Two units at 5 ms each make a pause of 10 ms, so 9 ms must change nothing.
    timers->advance(9);
    EXPECT_EQ(view->shownContent(), QStringLiteral("ab..."));
    timers->advance(1);
    // The empty piece takes no pause: the reasoning piece follows at once, its closing tag missing.
    EXPECT_EQ(view->shownContent(), QStringLiteral("ab..."));
    EXPECT_TRUE(view->showsReasoning());
    EXPECT_EQ(view->shownReasoning(), QStringLiteral("r"));
    timers->advance(199);
    EXPECT_EQ(view->currentChunk(), kOpenReasoning);
    timers->advance(1);
    EXPECT_EQ(view->shownContent(), QStringLiteral("ab"));
    EXPECT_EQ(view->shownReasoning(), QStringLiteral("r"));
    EXPECT_EQ(rebuilds->count(), 4); // two per piece
    // The source was never ended, so running out of pieces does not count as completion.
    EXPECT_EQ(completions, 0);
}

TEST_F(StreamingTextViewTest, aPieceHoldsItsDotsForItsLengthAtTheVariantsPace)
{
    struct Row {
        StreamingTextVariant variant;
        int units;
        int holdMs;
    };
    // longText holds 5 ms a unit (40 units, 200 ms), completion 20 ms a unit (50 units, 1000 ms).
    // Each row checks the last millisecond of the pause and the one that ends it.
    const Row rows[] = {{StreamingTextVariant::longText, 2, 10},
                        {StreamingTextVariant::longText, 40, 200},
                        {StreamingTextVariant::completion, 50, 1000}};
    for (const Row& row : rows) {
        // A fresh source keeps the pieces of the previous row out of this one.
        source = std::make_shared<StreamingChunkSource>();
        delete view.data();
        source->addPiece(QString(row.units, QLatin1Char('x')));
        source->addPiece(QStringLiteral("y"));
        makeView(row.variant)->show();
        timers->advance(row.holdMs - 1);
        EXPECT_TRUE(view->shownContent().endsWith(QStringLiteral("x..."))) << row.units;
        timers->advance(1);
        EXPECT_TRUE(view->shownContent().endsWith(QStringLiteral("xy..."))) << row.units;
    }
}

TEST_F(StreamingTextViewTest, piecesArrivingDuringAPauseFollowInOrderEachShownOnce)
{
    makeView()->show();
    source->addPiece(QStringLiteral("a"));
    timers->advance(100); // the idle poll picks it up
    source->addPiece(QStringLiteral("b"));
    source->addPiece(QStringLiteral("c"));
    source->end();
    // The piece a came up at 100 ms and holds for 5, so b follows at 105 and c at 110; the
    // completion is due at 115, when c has had its pause.
    timers->advance(5);
    EXPECT_EQ(completions, 0);
    timers->advance(10);
    const QStringList expected = {QStringLiteral("a..."), QStringLiteral("a"),   QStringLiteral("ab..."),
                                  QStringLiteral("ab"),   QStringLiteral("abc..."), QStringLiteral("abc")};
    // The end's own rebuild comes while "a" is on display.
    QStringList pieces = shown;
    pieces.removeAt(1);
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(completions, 1);
}

TEST_F(StreamingTextViewTest, theFlagIsSetOnlyAfterTheEndAndTheLastPause)
{
    source->addPiece(QStringLiteral("ab"));
    source->end();
    makeView()->show();
    // The stream was over before the view existed, yet the 10 ms pause of ab still has to pass.
    timers->advance(9);
    EXPECT_EQ(completions, 0);
    timers->advance(1);
    EXPECT_EQ(completions, 1);
    timers->advance(1000);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(view->isStreamDone());
}

TEST_F(StreamingTextViewTest, anEndWithoutPiecesSetsTheFlagWithinOneIdleStepAndShowsNothing)
{
    makeView()->show();
    source->addPiece(QString());
    source->addPiece(QString());
    // The idle wait began with show() and is due at 100 ms. The end at 30 ms redraws at once but
    // does not shorten that wait: 30 + 69 is 99, and the completion comes 1 ms later.
    timers->advance(30);
    source->end();
    EXPECT_EQ(rebuilds->count(), 1); // the end's; empty pieces none
    timers->advance(69);
    EXPECT_EQ(completions, 0);
    timers->advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(view->shownContent(), QString());
    EXPECT_FALSE(view->showsReasoning());
}

TEST_F(StreamingTextViewTest, aLongTextErrorNeitherEndsNorFlagsButACompletionErrorEndsAfterTheQueuedPieces)
{
    test::LogCapture log;
    makeView(StreamingTextVariant::longText)->show();
    source->addError(QStringLiteral("boom"));
    timers->advance(1000);
    EXPECT_FALSE(view->isStreamDone());
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(log.text().contains(QStringLiteral("boom")));

    delete view.data();
    source = std::make_shared<StreamingChunkSource>();
    source->addPiece(QStringLiteral("ab"));
    makeView(StreamingTextVariant::completion)->show();
    // At 20 ms a unit ab holds until 40 ms. The error marks the stream as done immediately, but
    // the completion waits for that pause.
    source->addError(QStringLiteral("boom"));
    EXPECT_TRUE(view->isStreamDone());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error in completion stream: boom")));
    timers->advance(39);
    EXPECT_EQ(completions, 0);
    timers->advance(1);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(view->shownContent(), QStringLiteral("ab"));
}

TEST_F(StreamingTextViewTest, aViewReleasedBeforeTheEndNeverSetsTheFlagNorRebuildsAfterWaking)
{
    source->addPiece(QStringLiteral("ab"));
    makeView()->show();
    const int before = rebuilds->count();
    delete view.data();
    // Deleting the view in mid-pause must withdraw its wait, or the next advance would call into a
    // destroyed view.
    EXPECT_EQ(timers->pendingCount(), 0u);
    source->addPiece(QStringLiteral("cd"));
    source->end();
    timers->advance(1000);
    EXPECT_EQ(rebuilds->count(), before);
    EXPECT_EQ(completions, 0);
}

TEST_F(StreamingTextViewTest, aViewMadeAfterTwoPiecesShowsBothThenTheNextEachOnce)
{
    source->addPiece(QStringLiteral("一"));
    source->addPiece(QStringLiteral("二"));
    makeView()->show();
    // One unit each, so both pauses are over after 5 + 5 ms and the view is idle when the third
    // piece arrives.
    timers->advance(10);
    source->addPiece(QStringLiteral("三"));
    source->end();
    timers->advance(200);
    EXPECT_EQ(view->contentText(), QStringLiteral("一二三"));
    // The rebuild caused by end() comes while no dots are on display, so filtering on the dots
    // leaves one entry for each piece.
    EXPECT_EQ(shown.filter(QStringLiteral("...")),
              (QStringList {QStringLiteral("一..."), QStringLiteral("一二..."), QStringLiteral("一二三...")}));
    EXPECT_EQ(completions, 1);
}

TEST_F(StreamingTextViewTest, failuresOfStartAndFlagAreLoggedAndAFailedCompletionSetUpCompletesAtOnce)
{
    test::LogCapture log;
    source->end();
    // The exception must end in the log and not escape through advance().
    makeView(StreamingTextVariant::longText, [] { throw std::runtime_error("the flag is gone"); })->show();
    timers->advance(100);
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error updating isCompletedNotifier: the flag is gone")));

    delete view.data();
    // Without a source the start fails inside show(). For longText that is logged and no
    // completion follows, even after 1000 ms.
    source.reset();
    makeView(StreamingTextVariant::longText)->show();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error processing chunks: ")));
    timers->advance(1000);
    EXPECT_EQ(completions, 0);

    delete view.data();
    makeView(StreamingTextVariant::completion)->show();
    EXPECT_TRUE(log.text().contains(QStringLiteral("Error setting up completion stream: ")));
    // The completion variant does complete after the same failure, but through a wait of zero
    // length, so the count moves only with advance(0).
    timers->advance(0);
    EXPECT_EQ(completions, 1);
}

TEST_F(StreamingTextViewTest, anOwnerMayDeleteTheViewWhenToldEvenForAStreamOverBeforeTheViewCame)
{
    source->addPiece(QString());
    source->end();
    // The callback destroys the view that is calling it. It runs from a zero wait and not from
    // show(), so the view is still alive when show() returns.
    makeView(StreamingTextVariant::longText, [this] {
        ++completions;
        delete view.data();
    })->show();
    EXPECT_EQ(completions, 0);
    timers->advance(0);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(timers->pendingCount(), 0u);
}

} // namespace
} // namespace ltt::studio
