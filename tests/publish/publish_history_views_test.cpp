// The publish history's side panel of a job, its result rows and the date-range box.

#include "cloud_storage_fixture.h"
#include "core/service_registry.h"
#include "kit/app_text.h"
#include "kit/buttons.h"
#include "kit/hover_tooltip.h"
#include "kit/svg_icon.h"
#include "publish/date_range_field.h"
#include "publish/publish_job_panel.h"
#include "support/fake_web_images.h"
#include "support/spin.h"

#include <QBuffer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "desktop/signal_waiter.h"

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using ltt::test::spinUntil;

// Filled by position, so the order must match the struct's fields. The first two stay empty, since
// these tests look only at the status and the answer.
PublishResultEntry resultEntry(const char* status, const char* response = "")
{
    return {{}, {}, QStringLiteral("账号"), QString::fromUtf8(status), QString::fromUtf8(response)};
}

TEST(PublishResultRow, OnlyASuccessReadsAsPublishedEveryOtherStatusAsFailedWithTheAnswerAsTooltip)
{
    struct Case {
        const char* status;
        const char* shown;
    };
    // The same answer is given in each case, success included. The missing tooltip on a success is
    // therefore due to the status, not to an empty answer.
    for (const Case& c : {Case {"success", "发布成功"}, Case {"pending", "发布失败"}, Case {"failed", "发布失败"},
                          Case {"", "发布失败"}}) {
        PublishResultRow row(resultEntry(c.status, "封面不合规"));
        EXPECT_EQ(row.resultText()->text(), QString::fromUtf8(c.shown)) << c.status;
        const HoverTooltip* tip = HoverTooltip::of(row.resultText());
        if (row.succeeded())
            EXPECT_EQ(tip, nullptr);
        else
            ASSERT_TRUE(tip && tip->message() == QString::fromUtf8("封面不合规")) << c.status;
    }
}

// A loader that answers when the test releases it.
struct HeldLoader {
    // Left empty it stands for a failed fetch. It is read only once the gate opens, so a test may
    // set it at any time before that.
    std::optional<QImage> answer;
    QStringList asked;
    // Single-shot with a zero delay: it fires once, from the event loop and not inside release(),
    // so a load goes on only after the test lets events run.
    QTimer gate;
    HeldLoader() { gate.setSingleShot(true); }
    void release() { gate.start(0); }
    PublishJobCover::Loader loader()
    {
        // The lambda keeps a pointer to this object, so the HeldLoader has to outlive its loads.
        // The tests declare it before the panel for that reason.
        return [this](QString address) -> QCoro::Task<std::optional<QImage>> {
            // Noted before the wait, so a test can see which address was asked for while the load
            // is still held.
            asked << address;
            auto opened = waitForSignal(&gate, &QTimer::timeout);
            co_await std::move(opened);
            co_return answer;
        };
    }
};

TEST(PublishJobPanel, ShowsASpinnerWhileTheCoverIsFetchedThenThePictureOrTheEmptyStateInstead)
{
    // One round with a picture and one without; both must leave the loading phase and lose the
    // spinner.
    for (const bool fetched : {true, false}) {
        HeldLoader held;
        QImage red(40, 20, QImage::Format_ARGB32);
        red.fill(Qt::red);
        if (fetched)
            held.answer = red;
        PublishJobPanel panel(PublishJobPanelJob {QStringLiteral("https://cdn.invalid/cover.png"), QStringLiteral("标题"),
                                                  {resultEntry("success"), resultEntry("failed")}},
                              {}, held.loader());
        panel.resize(350, 400);
        panel.show();
        EXPECT_EQ(held.asked, QStringList {QStringLiteral("https://cdn.invalid/cover.png")});
        EXPECT_EQ(panel.cover()->phase(), PublishJobCover::Phase::loading);
        EXPECT_NE(panel.cover()->findChild<Spinner*>(), nullptr);
        held.release();
        ASSERT_TRUE(spinUntil([&] { return panel.cover()->phase() != PublishJobCover::Phase::loading; }));
        EXPECT_EQ(panel.cover()->phase(), fetched ? PublishJobCover::Phase::loaded : PublishJobCover::Phase::placeholder);
        EXPECT_EQ(panel.cover()->findChild<Spinner*>(), nullptr);
        const QImage shown = panel.cover()->grab().toImage();
        // One comparison for both rounds: the centre must be red when the picture came and must
        // not be red when it did not.
        EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2) == QColor(Qt::red), fetched);
        ASSERT_EQ(panel.rows().size(), 2u);
        EXPECT_TRUE(panel.rows()[0]->succeeded());
        EXPECT_FALSE(panel.rows()[1]->succeeded());
    }
}

TEST(PublishJobPanel, AViewWithoutCoverShowsTheEmptyStateAndAsksForNothing)
{
    HeldLoader held;
    PublishJobPanel panel(PublishJobPanelJob {{}, QStringLiteral("无封面"), {}}, {}, held.loader());
    EXPECT_EQ(panel.cover()->phase(), PublishJobCover::Phase::placeholder);
    // The loader must not even be called without an address. The phase above is also read without
    // running events, so there is no moment of loading.
    EXPECT_TRUE(held.asked.isEmpty());
    panel.resize(350, 400);
    const QImage shown = panel.cover()->grab().toImage();
    bool drawn = false;
    // Walks the middle row until it meets a pixel that is not transparent. That shows something is
    // painted without fixing what it looks like.
    for (int x = 0; x < shown.width() && !drawn; ++x)
        drawn = shown.pixelColor(x, shown.height() / 2).alpha() > 0;
    EXPECT_TRUE(drawn);
}

TEST(PublishJobPanel, WithoutAJobItIsAnEmptyBoxAndItsCloseButtonCallsBack)
{
    PublishJobPanel none(std::nullopt, {});
    EXPECT_EQ(none.size(), QSize(0, 0));
    // Without a job there is no cover widget at all, so cover() can be null.
    EXPECT_EQ(none.cover(), nullptr);

    int closes = 0;
    PublishJobPanel panel(PublishJobPanelJob {{}, QStringLiteral("一个很长的标题"), {}}, [&] { ++closes; });
    panel.resize(350, 400);
    panel.show();
    EXPECT_EQ(panel.width(), 350);
    // The tooltip holds the full title, even where the panel's width cuts the visible one.
    EXPECT_EQ(HoverTooltip::of(panel.titleText())->message(), QStringLiteral("一个很长的标题"));
    QTest::mouseClick(panel.closeButton(), Qt::LeftButton);
    EXPECT_EQ(closes, 1);
}

TEST(PublishJobPanel, ACoverArrivingAfterThePanelHasGoneChangesNothing)
{
    HeldLoader held;
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    held.answer = red;
    // On the heap, so that it can be deleted in the middle of a load.
    auto* panel = new PublishJobPanel(PublishJobPanelJob {QStringLiteral("https://cdn.invalid/c.png"), {}, {}}, {},
                                      held.loader());
    QPointer<PublishJobPanel> gone(panel);
    // The order is the point: the panel goes while the load is still held, and the answer is
    // released only afterwards.
    delete panel;
    held.release();
    // An inactive gate means the timer has fired. The extra round of events lets whatever it
    // resumed run to its end.
    ASSERT_TRUE(spinUntil([&] { return !held.gate.isActive(); }));
    QCoreApplication::processEvents();
    // The pointer was already null after the delete. What the test really shows is that the late
    // answer gets through without touching the dead panel.
    EXPECT_TRUE(gone.isNull());
}

// The run's cloud storage fetches the cover into the image cache, and the panel shows it.
class PublishJobCoverTest : public workspace::test::RegisteredCloudStorageTest {};

TEST_F(PublishJobCoverTest, theCoverComesThroughTheImageCacheAndAMissingOneShowsTheEmptyState)
{
    ltt::test::FakeWebImages web;
    ASSERT_GT(web.start(), 0);
    // One flat colour in a lossless format, so the centre pixel stays exactly green through
    // encoding and scaling.
    QImage green(8, 8, QImage::Format_ARGB32);
    green.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    green.save(&buffer, "PNG");
    const QString there = QString::fromStdString(web.put("cover.png", png.toStdString()));
    // An address on the same server where nothing was put, so this fetch finds no picture.
    const QString missing = QString::fromStdString(web.origin() + "/none.png");

    PublishJobCover shown(there, PublishJobCover::cachedImageLoader());
    PublishJobCover absent(missing, PublishJobCover::cachedImageLoader());
    // The two fetches can end in either order, so the test waits until neither is loading.
    ASSERT_TRUE(spinUntil([&] {
        return shown.phase() != PublishJobCover::Phase::loading && absent.phase() != PublishJobCover::Phase::loading;
    }));
    EXPECT_EQ(shown.phase(), PublishJobCover::Phase::loaded);
    EXPECT_EQ(absent.phase(), PublishJobCover::Phase::placeholder);
    const QImage picture = shown.grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::green));
}

TEST(DateRangeField, ShowsPlaceholdersAndTheCalendarUntilADateIsSetThenAClearThatReportsTwoEmptyDates)
{
    int changes = 0;
    int dialogs = 0;
    // Real dates to begin with, so finding them empty later proves that the callback wrote them.
    std::optional<QDate> start = QDate(2026, 1, 1);
    std::optional<QDate> end = QDate(2026, 1, 1);
    DateRangeField empty(std::nullopt, std::nullopt, {}, {});
    empty.show();
    EXPECT_EQ(empty.startText(), QString::fromUtf8("开始日期"));
    EXPECT_EQ(empty.endText(), QString::fromUtf8("结束日期"));
    EXPECT_TRUE(empty.calendarIcon()->isVisible());
    EXPECT_FALSE(empty.clearButton()->isVisible());

    // One date is enough for the clear button to take the calendar icon's place; the end still
    // shows its placeholder.
    DateRangeField field(QDate(2026, 3, 5), std::nullopt,
                         [&](std::optional<QDate> s, std::optional<QDate> e) {
                             ++changes;
                             start = s;
                             end = e;
                         },
                         [&] { ++dialogs; });
    field.resize(320, 36);
    field.show();
    EXPECT_EQ(field.startText(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(field.endText(), QString::fromUtf8("结束日期"));
    EXPECT_FALSE(field.calendarIcon()->isVisible());
    ASSERT_TRUE(field.clearButton()->isVisible());

    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(start, std::nullopt);
    EXPECT_EQ(end, std::nullopt);
    // The clear button lies inside the field, and its click must not also count as a click on the
    // field, which would open the dialog.
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(field.calendarIcon()->isVisible());

    // Well left of the clear button's end and halfway down the 36 px height, so this click reaches
    // the field itself.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(40, 18));
    EXPECT_EQ(dialogs, 1);
    // Opening the dialog reports no dates; the count is still the one from clearing.
    EXPECT_EQ(changes, 1);
}

} // namespace
} // namespace ltt::publish
