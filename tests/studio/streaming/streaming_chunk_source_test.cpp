/*
 * Checks how a chunk source hands its pieces, errors and end to listeners. What was sent is kept,
 * so a new listener first gets the past in order and then whatever follows. Cancelling the
 * subscription stops that, and the handle may be cancelled even after its source is gone.
 */
#include "editor/ai/workflow_events.h"
#include "studio/streaming/streaming_chunk_source.h"

#include <gtest/gtest.h>

namespace ltt::studio {
namespace {

// What a listener received, in one line per event.
struct SourceRecorder {
    QStringList seen;
    // The callbacks hold a pointer to this recorder, so it must stay in place and outlive its
    // subscription. The tests declare it first, so it is destroyed last.
    StreamingChunkListener listener()
    {
        return {[this](const QString& piece) { seen << QStringLiteral("piece ") + piece; },
                [this](const QString& error) { seen << QStringLiteral("error ") + error; },
                [this] { seen << QStringLiteral("end"); }};
    }
};

TEST(StreamingChunkSource, aLateListenerGetsWhatWasSentBeforeItThenTheLiveOnesEachOnce)
{
    StreamingChunkSource source;
    // Both kinds of workflow event arrive as plain pieces. The error that follows doesn't close
    // the source, since a later piece still gets through.
    source.add(editor::ai::TextChunkEvent {QStringLiteral("text_chunk"), {}, {}, QStringLiteral("一")});
    source.add(editor::ai::MessageEvent {QStringLiteral("message"), {}, 0, {}, {}, QStringLiteral("二")});
    source.addError(QStringLiteral("boom"));
    SourceRecorder late;
    Subscription subscription = source.listen(late.listener());
    source.addPiece(QStringLiteral("三"));
    source.end();
    // Pieces after the end are dropped, both for the live listener and for the replay below.
    source.addPiece(QStringLiteral("after the end"));
    const QStringList expected = {QStringLiteral("piece 一"), QStringLiteral("piece 二"), QStringLiteral("error boom"),
                                  QStringLiteral("piece 三"), QStringLiteral("end")};
    EXPECT_EQ(late.seen, expected);
    EXPECT_TRUE(source.hasEnded());

    SourceRecorder afterTheEnd;
    Subscription second = source.listen(afterTheEnd.listener());
    EXPECT_EQ(afterTheEnd.seen, expected);
}

TEST(StreamingChunkSource, aCancelledListenerHearsNothingMore)
{
    auto source = std::make_shared<StreamingChunkSource>();
    SourceRecorder recorder;
    Subscription subscription = source->listen(recorder.listener());
    source->addPiece(QStringLiteral("a"));
    subscription.cancel();
    source->addPiece(QStringLiteral("b"));
    source->end();
    EXPECT_EQ(recorder.seen, QStringList {QStringLiteral("piece a")});
    // The handle may outlive its source.
    Subscription outliving = source->listen(recorder.listener());
    source.reset();
    outliving.cancel();
}

} // namespace
} // namespace ltt::studio
