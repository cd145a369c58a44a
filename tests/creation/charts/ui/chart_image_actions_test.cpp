/*
 * Drives the image actions of a shown chart: capture as PNG, save to a file, copy to the clipboard
 * and sync to cloud storage. The actions reach their surroundings through a ChartImageServices
 * value, and the tests replace parts of it, such as the save dialog, the clipboard or the clock,
 * before they trigger an action. Results are read from outside, as files, clipboard formats,
 * recorded requests, stored objects and toast texts. Showing a new view makes the earlier
 * ChartFrame pointer invalid.
 */
#include "chart_view_fixture.h"

#include "editor/clipboard_service.h"
#include "kit/toasts.h"
#include "workspace/cloud_storage_fixture.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

// The reader finds the format from the bytes, so PNG and JPEG both work. Unreadable bytes give a
// null image of size 0 x 0, which then fails the size comparisons.
QImage decodedPicture(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read();
}

// The order of shownToasts is kept; the copy test relies on the latest message being at the front.
std::vector<QString> toastTexts(const QWidget* window)
{
    std::vector<QString> texts;
    for (const ShownToast& toast : shownToasts(window))
        texts.push_back(toast.message);
    return texts;
}

// Refuses each write, so that the failure path of the copy action can be run. The error text is
// not what the user sees, as the toast has its own wording.
class FailingClipboard : public editor::ClipboardService {
public:
    Status setData(const editor::ClipboardServiceData&) override { return ApiError(ErrorCode::Internal, QStringLiteral("busy")); }
};

class ChartImageActionsTest : public ChartViewTest {
protected:
    // The large-view style has no width, so the 900 applies, while the height is left to the
    // style. The result is null if the view is no ChartFrame, hence the checks in the tests.
    ChartFrame* showLarge(const char* sample, const char* type)
    {
        show(chartRecordOf(type, sample), largeViewChartStyle(), QSize(900, 800));
        return frame();
    }
};

TEST_F(ChartImageActionsTest, theCaptureIsTheBoundaryAtOnePixelPerPointWithoutTheToolbar)
{
    ChartFrame* chart = showLarge(kSamplePie, "pie");
    ASSERT_NE(chart, nullptr);
    const std::optional<QByteArray> png = chart->captureChartPng();
    ASSERT_TRUE(png);
    EXPECT_TRUE(png->startsWith("\x89PNG"));
    const QImage captured = decodedPicture(*png);
    EXPECT_EQ(captured.size(), chart->captureBoundary()->size());

    // Where the toolbar stands over the boundary, the frame shows its icons and the capture only
    // the surface beneath them.
    const QRect toolbar = chart->toolbar()->geometry().translated(-chart->captureBoundary()->pos());
    // Grabbing just the boundary's rectangle gives an image with the same origin as the capture,
    // so one x and y address the same spot in both.
    const QImage onScreen = chart->grab(chart->captureBoundary()->geometry()).toImage();
    const QColor surface = applicationTheme().colorScheme.surface;
    int iconPixels = 0;
    int capturedPixels = 0;
    for (int y = toolbar.top(); y <= toolbar.bottom(); ++y) {
        for (int x = toolbar.left(); x <= toolbar.right(); ++x) {
            iconPixels += onScreen.pixelColor(x, y) != surface;
            capturedPixels += captured.pixelColor(x, y).rgb() != surface.rgb();
        }
    }
    // If no icons were found on screen, the zero below would prove nothing; this count guards
    // against a hidden toolbar or a wrong rectangle.
    EXPECT_GT(iconPixels, 50);
    EXPECT_EQ(capturedPixels, 0);
}

TEST_F(ChartImageActionsTest, downloadSuggestsTheTitleAndWritesThePngWhereTheUserChose)
{
    QTemporaryDir folder;
    struct Case {
        const char* sample;
        QString chosen;
        QString suggested;
        std::vector<QString> toasts;
        bool written;
    };
    // In order: a titled chart, an untitled one that falls back to chart_image.png, a cancelled
    // dialog, which is an empty path and shows no toast, and a folder that doesn't exist, which
    // makes the writing fail.
    const Case cases[] = {
        {kSampleBar, folder.filePath(QStringLiteral("销量.png")), QStringLiteral("月度销量.png"), {QStringLiteral("图片已保存")}, true},
        {R"({"datasets":[{"dataPoints":[{"x":1,"y":2}]}]})", folder.filePath(QStringLiteral("a.png")), QStringLiteral("chart_image.png"),
         {QStringLiteral("图片已保存")}, true},
        {kSampleBar, QString(), QStringLiteral("月度销量.png"), {}, false},
        {kSampleBar, folder.filePath(QStringLiteral("missing/b.png")), QStringLiteral("月度销量.png"), {QStringLiteral("图片保存失败")},
         false},
    };
    for (const Case& c : cases) {
        // The view is new for each case, so the cancelled one can expect no toasts although the
        // saves before it showed one.
        ChartFrame* chart = showLarge(c.sample, "bar");
        ASSERT_NE(chart, nullptr);
        QString dialogTitle;
        QString suggested;
        ChartImageServices services;
        // Takes the place of the save dialog and notes what it was given. Its references hold for
        // this pass of the loop, and the next showLarge replaces the chart that keeps it.
        services.chooseSavePath = [&](QWidget*, const QString& title, const QString& name) {
            dialogTitle = title;
            suggested = name;
            return c.chosen;
        };
        chart->setImageServices(services);
        QTest::mouseClick(chart->actionButton(ChartFrame::kDownloadLabel), Qt::LeftButton);
        EXPECT_EQ(dialogTitle, QStringLiteral("保存图表图片"));
        EXPECT_EQ(suggested, c.suggested);
        EXPECT_EQ(toastTexts(chart), c.toasts) << c.chosen.toStdString();
        // An empty path or a missing file can't be opened, so the expression is false for the last
        // two cases.
        QFile file(c.chosen);
        EXPECT_EQ(file.open(QIODevice::ReadOnly) && file.readAll().startsWith("\x89PNG"), c.written) << c.chosen.toStdString();
    }
}

TEST_F(ChartImageActionsTest, copyLeavesOnlyThePngOnTheClipboard)
{
    ChartFrame* chart = showLarge(kSampleRadar, "radar");
    ASSERT_NE(chart, nullptr);
    // Old text is put there first, so the formats show that the picture replaced it and was not
    // added to it.
    QGuiApplication::clipboard()->setText(QStringLiteral("旧内容"));
    QTest::mouseClick(chart->actionButton(ChartFrame::kCopyLabel), Qt::LeftButton);
    // The clipboard owns this object and may delete it at the next change, so it is read before
    // anything else is copied.
    const QMimeData* held = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->formats(), QStringList {QStringLiteral("image/png")});
    EXPECT_EQ(decodedPicture(held->data(QStringLiteral("image/png"))).size(), chart->captureBoundary()->size());
    EXPECT_EQ(toastTexts(chart), std::vector<QString> {QStringLiteral("复制成功")});

    ChartImageServices failing;
    failing.clipboard = [] { return std::make_shared<FailingClipboard>(); };
    chart->setImageServices(failing);
    chart->copyChartImage();
    EXPECT_EQ(toastTexts(chart).front(), QStringLiteral("图片复制失败"));
}

TEST(ChartClipboard, anotherImageFormatFailsAndWritesNothingWhileALinkGoesUnderTheUriList)
{
    editor::ClipboardService clipboard;
    QGuiApplication::clipboard()->setText(QStringLiteral("留下"));
    editor::ClipboardServiceData bitmap;
    bitmap.plainText = QStringLiteral("x");
    bitmap.image = editor::ClipboardImage {QStringLiteral("bmp"), QByteArray("BM")};
    // The data also carries plain text that could be written, yet the image format makes the whole
    // write fail and the earlier text stays.
    const Status refused = clipboard.setData(bitmap);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, QStringLiteral("unsupported image format: bmp"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("留下"));

    editor::ClipboardServiceData link;
    link.uri = QStringLiteral("https://example.com/a");
    ASSERT_TRUE(clipboard.setData(link).ok());
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList {QStringLiteral("text/uri-list")});
    EXPECT_EQ(clipboard.getData().uri, QStringLiteral("https://example.com/a"));
}

// The sync against the local back end's cloud-space routes and the object storage stand-in.
class ChartSyncTest : public workspace::test::CloudStorageTest {
protected:
    void TearDown() override
    {
        // The view goes before the base class cleans up, because its services capture this fixture
        // and reach the storage service through it.
        view.reset();
        CloudStorageTest::TearDown();
    }
    ChartFrame* showChart(ChartStyle style = largeViewChartStyle())
    {
        view.reset(buildChartView(chartRecordOf("line", kSampleLine), style));
        view->resize(900, view->height());
        view->show();
        auto* chart = qobject_cast<ChartFrame*>(view.get());
        ChartImageServices services;
        // A fixed clock makes the uploaded file's name predictable. The storage service below is
        // looked up when the action asks for it, not when the chart is set up.
        services.nowMs = [] { return qint64(1'700'000'000'123); };
        services.cloudStorage = [this] { return m_service; };
        chart->setImageServices(services);
        return chart;
    }
    // Runs the sync to its end and checks, whether it succeeded or not, that no loading dialog is
    // left open.
    bool sync(ChartFrame* chart)
    {
        const bool synced = ltt::test::awaitTask(chart->syncChartImageToCloud());
        EXPECT_EQ(openLoadingDialogCount(chart), 0);
        return synced;
    }
    std::unique_ptr<QWidget> view;
};

TEST_F(ChartSyncTest, syncUploadsAJpegUnderTheTimedJpgName)
{
    ChartFrame* chart = showChart();
    ASSERT_TRUE(sync(chart));
    const auto records = m_backend.requests("/api/v1/add-resource");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().json()["filename"], "mychart_1700000000123.jpg");
    // The key from the recorded request is used to fetch the object, which ties the record to the
    // bytes that were uploaded.
    const std::string key = records.front().json()["oss_key"];
    EXPECT_TRUE(key.ends_with(".jpg"));
    const std::optional<std::string> stored = m_storage.object(key);
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->starts_with("\xFF\xD8\xFF")) << "JPEG bytes, as the name says";
    EXPECT_EQ(m_storage.requests("PUT").back().header("content-type"), "image/jpeg");
    EXPECT_EQ(decodedPicture(QByteArray::fromStdString(*stored)).size(), chart->captureBoundary()->size());
    EXPECT_EQ(toastTexts(chart), std::vector<QString> {QStringLiteral("同步成功")});
}

TEST_F(ChartSyncTest, everyFailedSyncClosesTheLoadingDialog)
{
    ChartFrame* chart = showChart();
    m_routes.refuse("add-resource-check", "容量不足");
    EXPECT_FALSE(sync(chart));
    EXPECT_EQ(toastTexts(chart), std::vector<QString> {QStringLiteral("同步失败")});
    // The refusal comes at the check before the upload, so the storage has seen no request.
    EXPECT_TRUE(m_storage.requests().empty());

    // Here the factory gives a null service, which has to end the sync with false.
    ChartImageServices noStorage;
    noStorage.cloudStorage = [] { return std::shared_ptr<workspace::CloudStorageService>(); };
    chart->setImageServices(noStorage);
    EXPECT_FALSE(sync(chart));

    ChartStyle tiny = largeViewChartStyle();
    tiny.width = 10;
    tiny.height = 10;
    // This destroys the earlier view, so chart must not be used from here on.
    ChartFrame* empty = showChart(tiny);
    EXPECT_FALSE(empty->captureChartPng());
    EXPECT_FALSE(sync(empty));
    EXPECT_TRUE(toastTexts(empty).empty()) << "a capture that gives nothing says nothing";
}

TEST_F(ChartSyncTest, theSyncButtonRunsTheSync)
{
    ChartFrame* chart = showChart();
    QTest::mouseClick(chart->actionButton(ChartFrame::kSyncLabel), Qt::LeftButton);
    // The click gives back no task to await, so events are run until a toast marks the end; by
    // then the dialog must be closed.
    ASSERT_TRUE(ltt::test::spinUntil([&] { return !toastTexts(chart).empty(); }));
    EXPECT_EQ(toastTexts(chart), std::vector<QString> {QStringLiteral("同步成功")});
    EXPECT_EQ(openLoadingDialogCount(chart), 0);
    EXPECT_EQ(m_backend.requests("/api/v1/add-resource").size(), 1u);
}

} // namespace
} // namespace ltt::creation::test
