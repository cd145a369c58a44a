// The long-text output: its parts and pictures, the polling of pictures being made and the
// height it reports to its host.

#include "result_views_fixture.h"

#include "market/result_edit/long_text_output.h"
#include "market/result_edit/result_action_bar.h"
#include "market/result_edit/result_text_views.h"

#include <QSignalSpy>

namespace ltt::market::test {
namespace {

// Exercises LongTextOutput with a text holding one picture marker, taken either from a creation or
// from a streamed chunk. The status of the matching image record decides both the look of the
// picture and whether the view polls for it. Tests read the look through the item's object name,
// and count back-end requests and heightReported signals to see polling and measuring from
// outside.
class LongTextOutputTest : public ResultViewsTest {
protected:
    // The id img1 must agree in three places: the marker in the text, the image record here and
    // the object name that lookOf searches for.
    static creation::QdwIMAiRagCreation creationWith(const QString& status)
    {
        creation::QdwIMAiRagCreation c;
        c.id = QStringLiteral("900");
        c.outputText = QString::fromUtf8("开头\n\n[type:image,id:img1,prompt:一只猫]\n\n结尾");
        creation::QdwIMAiRagCreationImage image;
        image.imageId = QStringLiteral("img1");
        image.prompt = QString::fromUtf8("一只猫");
        image.status = status;
        c.images = std::vector {image};
        return c;
    }
    // The list of stream events is left empty, so the text shown comes from the creation. The
    // agent is supplied because these views may have to poll.
    LongTextOutput* output(std::optional<creation::QdwIMAiRagCreation> c)
    {
        ResultViewServices services;
        services.agent = m_agent.get();
        services.imageCache = [] { return std::shared_ptr<workspace::ImageCacheManager>(); };
        return place(new LongTextOutput({{}, record(), std::move(c)}, services));
    }
    // Gives a null string when the picture item does not exist, so a comparison with a look fails
    // instead of crashing and can be used as a wait condition.
    static QString lookOf(LongTextOutput* view)
    {
        auto* item = view->findChild<GeneratedImageItem*>(QStringLiteral("generatedImage_img1"));
        return item ? item->look() : QString();
    }
};

TEST_F(LongTextOutputTest, aPictureBeingMadeShowsItsPlaceholderIsPolledAndShowsOnceItSucceeded)
{
    // Checks the default interval by itself; the polling below is judged by requests, not by time.
    EXPECT_EQ(creation::CreationTimings {}.imagePollIntervalMs, 3000);
    LongTextOutput* view = output(creationWith(QStringLiteral("processing")));
    EXPECT_EQ(lookOf(view), QStringLiteral("generating"));
    EXPECT_TRUE(view->isPolling());
    ASSERT_TRUE(ltt::test::spinUntil([&] { return lookOf(view) == QStringLiteral("success"); }));
    // The look changes only after repeated status requests, at least three. Success then triggers
    // a fetch of the creation's detail and ends the polling.
    EXPECT_GE(requestsTo(CreationRoutes::kImageStatusPath).size(), 3u);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !requestsTo(CreationRoutes::kDetailPath).empty(); }));
    EXPECT_FALSE(view->isPolling());
}

TEST_F(LongTextOutputTest, nothingIsPolledWithoutAPictureBeingMade)
{
    for (const char* status : {"success", "failed"}) {
        LongTextOutput* view = output(creationWith(QString::fromLatin1(status)));
        EXPECT_FALSE(view->isPolling()) << status;
    }
    EXPECT_EQ(lookOf(output(creationWith(QStringLiteral("failed")))), QStringLiteral("failed"));
    // A market result has no pictures at all: its marker keeps the generating look.
    editor::ai::TextChunkEvent chunk;
    // With no creation there is no image record to give a status, so the look stays "generating",
    // yet nothing is being made and no poll may start.
    chunk.text = QString::fromUtf8("前[type:image,id:img1,prompt:p]后");
    ResultViewServices noCache;
    noCache.imageCache = [] { return std::shared_ptr<workspace::ImageCacheManager>(); };
    LongTextOutput* market = place(new LongTextOutput({{chunk}, record(), std::nullopt}, noCache));
    EXPECT_FALSE(market->isPolling());
    EXPECT_EQ(lookOf(market), QStringLiteral("generating"));
    // Lets the event loop run, so that a status request started while building the view would have
    // been recorded before the check for none.
    ltt::test::spinFor(50);
    EXPECT_TRUE(requestsTo(CreationRoutes::kImageStatusPath).empty());
}

TEST_F(LongTextOutputTest, twoBuildsInQuickSuccessionReportTheHeightOnce)
{
    // A failed picture is not polled, so no status update can add a rebuild or a height report of
    // its own.
    LongTextOutput* view = output(creationWith(QStringLiteral("failed")));
    QSignalSpy reports(view, &LongTextOutput::heightReported);
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reports.count() >= 1; }));
    // Drops the report of the first build, so the count below covers only the toggle and the extra
    // measure.
    reports.clear();
    // The toggle and the explicit scheduleMeasure call fall into the same turn of the event loop;
    // both requests have to merge into one report.
    view->actionBar()->toggleDisplay();
    view->scheduleMeasure();
    ASSERT_TRUE(ltt::test::spinUntil([&] { return reports.count() >= 1; }));
    // The wait above ends at the first report. These 300 ms give a second one time to arrive and
    // break the count.
    ltt::test::spinFor(300);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(reports.front().front().toInt(), view->height());
}

} // namespace
} // namespace ltt::market::test
