/*
 * Runs the live creation view against a real page state and a fake clock, so typing is checked
 * step by step without waiting. Pieces enter through the page's chunk feed, the view types them
 * out as the timers advance, and the page turns finished once the feed is closed and its text has
 * been typed. The last test checks that the installed builder makes the same framed view.
 */
#include "app/live_creation_view_install.h"
#include "creation/instant/instant_creation_page_state.h"
#include "creation/instant/ui/live_creation_view.h"
#include "studio/streaming/fake_streaming_timers.h"
#include "studio/streaming/ui/streaming_text_frame.h"
#include "studio/streaming/ui/streaming_text_view.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace ltt {
namespace {

using creation::InstantCreationPageState;

editor::ai::TextChunkEvent chunk(const QString& text)
{
    return {QStringLiteral("text_chunk"), QStringLiteral("run"), QStringLiteral("task"), text};
}

class LiveCreationViewTest : public ::testing::Test {
protected:
    // The content view makes the live view only once the page holds a piece: the run has begun.
    studio::StreamingTextView* openLiveView()
    {
        frame = qobject_cast<studio::StreamingTextFrame*>(makeLiveCreationView(page, nullptr, timers));
        if (!frame)
            return nullptr;
        frame->resize(480, 240);
        frame->show();
        return frame->findChild<studio::StreamingTextView*>();
    }
    // Runs before the fixture's members are destroyed, so the view goes while the page and timers
    // it was given still exist; a null frame is harmless to delete.
    void TearDown() override { delete frame.data(); }

    InstantCreationPageState page {nullptr};
    std::shared_ptr<test::FakeStreamingTimers> timers = std::make_shared<test::FakeStreamingTimers>();
    QPointer<studio::StreamingTextFrame> frame;
};

TEST_F(LiveCreationViewTest, aViewMadeAfterTwoPiecesTypesTheRunFromItsFirstPieceInItsFrameThenFinishesThePage)
{
    page.resetCreationView(QStringLiteral("话题"));
    page.chunkFeed()->add(chunk(QStringLiteral("一")));
    page.chunkFeed()->add(chunk(QStringLiteral("二")));
    studio::StreamingTextView* view = openLiveView();
    ASSERT_TRUE(view);
    EXPECT_EQ(frame->padding(), 0);
    EXPECT_EQ(view->variant(), studio::StreamingTextVariant::longText);
    // The first piece shows before the clock moves; the second waits its turn although the feed
    // already holds it.
    EXPECT_EQ(view->shownContent(), QStringLiteral("一..."));
    timers->advance(10);
    page.chunkFeed()->add(chunk(QStringLiteral("三")));
    page.closeChunkStream();
    // 10 + 104 = 114 is one step short of the end: all three characters show, but the trailing
    // dots stay and the page is unfinished until 115.
    timers->advance(104);
    EXPECT_EQ(view->shownContent(), QStringLiteral("一二三..."));
    EXPECT_FALSE(page.data().isFinished);
    timers->advance(1);
    EXPECT_EQ(view->contentText(), QStringLiteral("一二三"));
    EXPECT_TRUE(page.data().isFinished);
}

TEST_F(LiveCreationViewTest, aViewOfAnEarlierRunDoesNotFinishTheNextOne)
{
    page.resetCreationView(QStringLiteral("旧"));
    page.chunkFeed()->add(chunk(QStringLiteral("旧文")));
    ASSERT_TRUE(openLiveView());
    page.resetCreationView(QStringLiteral("新")); // closes the old feed: the old view types on and ends
    // Far beyond the 115 that three pieces took above, so the old view has had time to end.
    timers->advance(1000);
    EXPECT_FALSE(page.data().isFinished);
}

TEST_F(LiveCreationViewTest, theInstalledHookMakesTheFramedView)
{
    installLiveCreationView();
    ASSERT_TRUE(creation::liveCreationViewBuilder());
    std::unique_ptr<QWidget> made(creation::liveCreationViewBuilder()(page, nullptr));
    EXPECT_TRUE(qobject_cast<studio::StreamingTextFrame*>(made.get()));
    // The builder outlives this test, so it is cleared for whichever test runs next in the
    // process.
    creation::setLiveCreationViewBuilder({});
}

} // namespace
} // namespace ltt
