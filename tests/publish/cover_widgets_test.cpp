#include "cloud_storage_fixture.h"
#include "desktop/ffmpeg_runner.h"
#include "desktop/signal_waiter.h"
#include "publish/cover_crop_box.h"
#include "publish/cover_frame_strip.h"
#include "publish/cover_from_video_dialog.h"
#include "publish/publish_video_field.h"
#include "publish/video_cover_editor.h"
#include "kit/buttons.h"
#include "kit/screen_bounds.h"
#include "kit/toasts.h"
#include "publish_test_video.h"
#include "publish/state/video_file_check.h"
#include "support/spin.h"
#include "support/test_paths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QLabel>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace ltt::publish {
namespace {

using test::makeTestVideo;
using test::writeScript;

// Every wait here stands behind ffmpeg runs (probes, the strip's ten captures, renders), which a
// loaded machine can slow far beyond their usual second; the bound only ends a wait that fails.
bool waitForVideoWork(const std::function<bool()>& done)
{
    // The ASSERT_TRUE around a call ends the test when the condition never holds, so later lines
    // don't read a cover, frame or dialog that isn't there.
    return ltt::test::spinUntil(done, 60'000);
}

// Shared by the tests that need a video of the default size. The function-local static is created
// on first use and removes its directory at process exit, so a path handed to one test stays
// usable for the whole run.
QTemporaryDir& videoFolder()
{
    static QTemporaryDir dir;
    return dir;
}

// Real FFmpeg, counting the runs.
FrameCapture countingCapture(int& runs, QString program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg")))
{
    // The captured runs and program are read before the co_await and not after it, so the
    // suspended coroutine no longer needs the closure. The runner is a local of the coroutine and
    // therefore stays alive until its capture has answered.
    return [&runs, program](QString videoPath, int seconds) -> QCoro::Task<QByteArray> {
        // Counts calls, not successes: a capture that fails still adds one, and a retry at another
        // second is a second call. The run totals expected below depend on this.
        ++runs;
        desktop::FfmpegSettings settings;
        settings.program = program;
        desktop::FfmpegRunner runner(settings);
        auto task = runner.captureFrame(videoPath, seconds);
        co_return co_await task;
    };
}

// Adds nothing to the storage fixture; it only gives these tests a suite name of their own. The
// fixture supplies the upload service and the backend and storage they inspect.
class FirstFrameCoverTest : public workspace::test::CloudStorageTest {};

TEST_F(FirstFrameCoverTest, aPostWithoutCoverUploadsItsFirstFrameAndTakesTheAnsweredId)
{
    // Two seconds are enough here, since only the first frame is used. The video's default size is
    // 320x240, which the check of the stored picture relies on.
    const QString video = makeTestVideo(videoFolder(), 2);
    int runs = 0;
    std::vector<std::pair<QString, QString>> added;
    VideoCoverEditor::Options options;
    options.videoPath = video;
    options.capture = countingCapture(runs);
    options.upload = uploadNamedBytes(m_service);
    // A fixed clock makes the uploaded name predictable: cover_ plus these seconds plus .jpg.
    options.unixSeconds = [] { return qint64(1'765'000'000); };
    // Keeps the key and address the editor passes on, then answers with an id. The cover must
    // combine that id with the recorded address, and the key is used below to find the stored
    // bytes.
    options.onAdd = [&added](QString key, QString url) -> QCoro::Task<std::optional<QString>> {
        added.emplace_back(key, url);
        co_return QStringLiteral("media-7");
    };
    VideoCoverEditor editor(options);

    // The cover appears at the end of the chain of capture, upload and add, so this one wait
    // covers all three.
    ASSERT_TRUE(waitForVideoWork([&] { return editor.currentCover().has_value(); }));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(*editor.currentCover(), (CoverSlot {QStringLiteral("media-7"), added[0].second}));
    EXPECT_EQ(runs, 1);
    const Json record = m_backend.requests("/api/v1/add-resource").front().json();
    EXPECT_EQ(record.value("filename", ""), "cover_1765000000.jpg");
    const auto stored = m_storage.object(added[0].first.toStdString());
    ASSERT_TRUE(stored);
    // The automatic cover keeps the full 320x240 frame. Only a cover made in the dialog is cut to
    // 3:4.
    EXPECT_TRUE(QImage::fromData(QByteArray::fromStdString(*stored), "JPEG").size() == QSize(320, 240));
}

TEST_F(FirstFrameCoverTest, aStoredCoverOrAMissingVideoUploadsNothing)
{
    // Stands outside the loop so that a single zero at the end speaks for both rows.
    int runs = 0;
    struct Row {
        QString video;
        std::optional<CoverSlot> cover;
    };
    // The first row has a usable video, so only its stored cover can hold the capture back. The
    // second has no cover, so only the empty path can.
    for (const Row& row : {Row {makeTestVideo(videoFolder(), 2), CoverSlot {"m-1", "https://cdn/c.jpg"}}, Row {"", std::nullopt}}) {
        VideoCoverEditor::Options options;
        options.videoPath = row.video;
        options.cover = row.cover;
        options.capture = countingCapture(runs);
        options.upload = uploadNamedBytes(m_service);
        VideoCoverEditor editor(options);
        EXPECT_EQ(editor.currentCover(), row.cover);
    }
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(m_backend.requests().empty());
}

// Finds a button by its exact text at any depth below the dialog and returns the first match, or
// nullptr when there is none. The dialog is dereferenced at once and must not be null.
AppButton* dialogButton(QDialog* dialog, const QString& text)
{
    for (AppButton* button : dialog->findChildren<AppButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// One press in the dialog and its expected effects. The uploads and adds are counted from the
// moment the dialog opens, so the automatic first-frame cover isn't included; replaces is the
// total for the test.
struct ConfirmCase {
    std::optional<CoverSlot> cover;
    QString press;
    bool removeFirst;
    int uploads, adds, replaces;
    std::optional<CoverSlot> after;
};

class CoverEditConfirmTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(CoverEditConfirmTest, confirmAddsOrReplacesTheCoverAndCancelUploadsNothing)
{
    const ConfirmCase& c = GetParam();
    int runs = 0, adds = 0, replaces = 0;
    std::vector<QString> uploads;
    std::vector<CoverSlot> removed;
    VideoCoverEditor::Options options;
    // Seven seconds give the strip different moments to capture; the dialog tests below use the
    // same length.
    options.videoPath = makeTestVideo(videoFolder(), 7);
    options.cover = c.cover;
    options.capture = countingCapture(runs);
    options.unixSeconds = [] { return qint64(1'765'000'001); };
    // Answers at once and numbers its results from 1, because the name is stored before the size
    // is read. The first upload becomes key1.jpg and the second key2.jpg, so the final address
    // shows which upload became the cover.
    options.upload = [&uploads](QString name, QByteArray bytes) -> QCoro::Task<std::optional<workspace::UploadedFile>> {
        uploads.push_back(name);
        co_return workspace::UploadedFile {QStringLiteral("u/key%1.jpg").arg(uploads.size()), {},
                                           QStringLiteral("https://oss.invalid/u/key%1.jpg").arg(uploads.size())};
    };
    options.onAdd = [&adds](QString, QString) -> QCoro::Task<std::optional<QString>> {
        ++adds;
        co_return QStringLiteral("media-%1").arg(adds);
    };
    // Answers true, so the editor accepts the replacement. The id is left as it was: in the first
    // row m-1 keeps its id and only the address changes.
    options.onReplace = [&replaces](QString, QString, CoverSlot) -> QCoro::Task<bool> {
        ++replaces;
        co_return true;
    };
    options.onRemove = [&removed](CoverSlot cover) -> QCoro::Task<void> {
        removed.push_back(cover);
        co_return;
    };
    // Every cover address shows one local picture.
    QTemporaryDir pictures;
    // Declared before the editor, the folder is destroyed after it, so the picture exists for as
    // long as the editor may load it.
    const QString picture = pictures.filePath(QStringLiteral("cover.png"));
    QImage(12, 16, QImage::Format_RGB32).save(picture);
    options.services.cacheImage = [picture](QString, bool) -> QCoro::Task<std::optional<QString>> { co_return picture; };
    VideoCoverEditor editor(options);
    // Qt reports a child widget as visible only when its window is shown, and the wait for the
    // remove button below checks exactly that.
    editor.show();
    // Without a stored cover the first frame became one by itself; start the dialog from there.
    ASSERT_TRUE(waitForVideoWork([&] { return editor.currentCover().has_value(); }));
    if (c.removeFirst) {
        // The remove button shows while the pointer is over the cover.
        editor.coverTile()->controller()->setSlotHovered(0, true);
        // The pointer is tested first because the button may not exist yet when the hover has only
        // just been set.
        ASSERT_TRUE(waitForVideoWork([&] { return editor.removeButton() && editor.removeButton()->isVisible(); }));
        QTest::mouseClick(editor.removeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitForVideoWork([&] { return !editor.currentCover(); }));
        EXPECT_EQ(removed.size(), 1u);
    }
    // Snapshots taken just before the dialog opens. Without a stored cover the first frame has
    // already made one upload and one add, and these must not count towards the press.
    const int startUploads = int(uploads.size());
    const int startAdds = adds;

    // Returns while the dialog is still open, so the test itself can press the buttons afterwards.
    editor.openCoverDialog();
    // The dialog is deleted after it closes. The QPointer turns null at that moment, which is what
    // the wait after the click looks for.
    QPointer<QDialog> dialog = editor.editDialog();
    ASSERT_TRUE(dialog);
    // Confirm is disabled until a crop exists, so a click made earlier would have no effect.
    ASSERT_TRUE(waitForVideoWork([&] { return !editor.coverDialog()->croppedCover().isEmpty(); }));
    QTest::mouseClick(dialogButton(dialog, c.press), Qt::LeftButton);
    ASSERT_TRUE(waitForVideoWork([&] { return !dialog; }));

    EXPECT_EQ(int(uploads.size()) - startUploads, c.uploads);
    // The cancel row has a stored cover and therefore no upload at all; back() on its empty vector
    // would be undefined.
    if (c.uploads) {
        EXPECT_EQ(uploads.back(), QStringLiteral("cover_1765000001.jpg"));
    }
    EXPECT_EQ(adds - startAdds, c.adds);
    EXPECT_EQ(replaces, c.replaces);
    EXPECT_EQ(editor.currentCover(), c.after);
}

// With a stored cover no first frame is uploaded, so the crop is key1. Without one the first frame
// takes key1 and media-1, and the crop becomes key2. In the last row the removal leaves nothing to
// replace, so the crop is added and gets media-2.
INSTANTIATE_TEST_SUITE_P(
    Presses, CoverEditConfirmTest,
    ::testing::Values(
        ConfirmCase {CoverSlot {"m-1", "https://cdn.invalid/old.jpg"}, "确定", false, 1, 0, 1,
                     CoverSlot {"m-1", "https://oss.invalid/u/key1.jpg"}},
        ConfirmCase {CoverSlot {"m-1", "https://cdn.invalid/old.jpg"}, "取消", false, 0, 0, 0, CoverSlot {"m-1", "https://cdn.invalid/old.jpg"}},
        // the first frame was added as media-1; the confirmed crop replaces it
        ConfirmCase {std::nullopt, "确定", false, 1, 0, 1, CoverSlot {"media-1", "https://oss.invalid/u/key2.jpg"}},
        // after a removal the confirmed crop is a new cover
        ConfirmCase {std::nullopt, "确定", true, 1, 1, 0, CoverSlot {"media-2", "https://oss.invalid/u/key2.jpg"}}));

// What a user does in 封面编辑 while its upload is under way, and what the owner answers the add.
struct PressCase {
    // Also becomes the last part of the test's name, so it must be unique among the rows and hold
    // only characters that gtest accepts there.
    const char* name;
    QStringList presses; // pressed one after the other while the upload is held
    bool withCover;      // the crop then replaces a stored cover instead of adding one
    bool refused;        // the owner refuses the add or the replace
    // Totals for the whole test. The failed upload of the first frame is left out of uploads, and
    // it leads to no add.
    int uploads, adds, replaces;
    // What is left after the upload has answered: whether the dialog is still open, whether an
    // error toast is shown, and whether the cover differs from the one the editor started with.
    bool dialogStays, errorShown, coverChanged;
};

class CoverEditPressTest : public ::testing::TestWithParam<PressCase> {};

TEST_P(CoverEditPressTest, aPressAddsOnceOrNotAtAllAndARefusalKeepsTheDialogOpenAndSaysSo)
{
    const PressCase& c = GetParam();
    int runs = 0, adds = 0;
    int uploads = 0, answered = 0;
    // With a stored cover no first frame is taken.
    bool firstFrameSeen = c.withCover;
    const std::optional<CoverSlot> stored = c.withCover ? std::optional<CoverSlot>(CoverSlot {"m-1", "https://cdn.invalid/old.jpg"}) : std::nullopt;
    // Released by the test: the upload answers only once every press was made.
    QTimer release;
    // Started only after the last press. Until then it cannot fire, which holds the upload open
    // however quickly the presses are made.
    release.setSingleShot(true);
    VideoCoverEditor::Options options;
    options.videoPath = makeTestVideo(videoFolder(), 7);
    options.cover = stored;
    options.capture = countingCapture(runs);
    options.upload = [&](QString, QByteArray) -> QCoro::Task<std::optional<workspace::UploadedFile>> {
        // The first frame's own upload fails: the dialog then starts without a cover, so its crop is an add.
        if (!firstFrameSeen) {
            // Set before the failure is returned, so the next upload is the crop's and goes on to
            // the gate. The flag also tells the test that the automatic attempt is over.
            firstFrameSeen = true;
            co_return std::nullopt;
        }
        ++uploads;
        QTimer* gate = &release;
        // The wait on the timer is set up while the upload starts, well before release.start(0),
        // so the single timeout cannot be missed.
        auto released = waitForSignal(gate, &QTimer::timeout);
        co_await std::move(released);
        // Marks that the upload got past the gate even if the dialog was cancelled meanwhile; the
        // test waits for this count to reach uploads.
        ++answered;
        co_return workspace::UploadedFile {QStringLiteral("u/crop.jpg"), {}, QStringLiteral("https://oss.invalid/u/crop.jpg")};
    };
    const bool refuse = c.refused;
    options.onAdd = [&adds, refuse](QString, QString) -> QCoro::Task<std::optional<QString>> {
        ++adds;
        // An empty answer is the owner's refusal of an add; for a replace the refusal is false.
        co_return refuse ? std::nullopt : std::optional<QString>(QStringLiteral("media-1"));
    };
    int replaces = 0;
    options.onReplace = [&replaces, refuse](QString, QString, CoverSlot) -> QCoro::Task<bool> {
        ++replaces;
        co_return !refuse;
    };
    VideoCoverEditor editor(options);
    editor.show();
    // Holds at once for a stored cover. Otherwise the first frame must have used up its failure
    // first, or the crop's upload would be the one to fail.
    ASSERT_TRUE(waitForVideoWork([&] { return firstFrameSeen; }));
    editor.openCoverDialog();
    QPointer<QDialog> dialog = editor.editDialog();
    ASSERT_TRUE(dialog);
    dialog->show();
    ASSERT_TRUE(waitForVideoWork([&] { return editor.coverDialog() && !editor.coverDialog()->croppedCover().isEmpty(); }));

    for (const QString& press : c.presses) {
        // Checked before each press, because the button is looked up in the dialog and an earlier
        // press may have closed it.
        ASSERT_TRUE(dialog) << "the dialog went before " << press.toStdString();
        QTest::mouseClick(dialogButton(dialog, press), Qt::LeftButton);
        // Lets the editor react to this press before the next one, so a second confirm meets an
        // upload that is already running.
        QCoreApplication::processEvents();
    }
    // A zero delay still fires only once events are processed, that is inside the wait on the next
    // line.
    release.start(0);
    ASSERT_TRUE(waitForVideoWork([&] { return answered == uploads; }));
    // Read as soon as the upload has answered. A closing dialog must be hidden by now, even if its
    // deletion comes later.
    const bool stays = dialog && dialog->isVisible();
    if (!c.dialogStays)
        ASSERT_TRUE(waitForVideoWork([&] { return !dialog; }));

    EXPECT_EQ(uploads, c.uploads);
    EXPECT_EQ(adds, c.adds);
    EXPECT_EQ(replaces, c.replaces);
    EXPECT_EQ(stays, c.dialogStays);
    // The comparison is with the starting cover, so an unchanged empty cover and an unchanged
    // stored cover both count as no change.
    EXPECT_EQ(editor.currentCover() != stored, c.coverChanged);
    bool error = false;
    // A refusal is reported on the dialog while it is open. Once the dialog is gone, the editor is
    // searched instead, to show that a cancel or a success leaves no error there.
    for (const ShownToast& toast : shownToasts(dialog ? static_cast<QWidget*>(dialog.data()) : &editor))
        error = error || toast.kind == ToastKind::error;
    EXPECT_EQ(error, c.errorShown);
    if (c.dialogStays) {
        EXPECT_FALSE(dialogButton(dialog, QStringLiteral("确定"))->isLoading()) << "a refused press can be made again";
        EXPECT_FALSE(editor.coverDialog()->croppedCover().isEmpty()) << "the crop stays";
    }
}

// In cancelDuringUpload the held upload still finishes, but its result is dropped: one upload, no
// add, no change. In doubleConfirm the second press falls into the running upload and starts
// nothing: one upload and one add, not two.
INSTANTIATE_TEST_SUITE_P(
    Presses, CoverEditPressTest,
    ::testing::Values(PressCase {"refusedAdd", {"确定"}, false, true, 1, 1, 0, true, true, false},
                      PressCase {"refusedReplace", {"确定"}, true, true, 1, 0, 1, true, true, false},
                      PressCase {"cancelDuringUpload", {"确定", "取消"}, false, false, 1, 0, 0, false, false, false},
                      PressCase {"doubleConfirm", {"确定", "确定"}, false, false, 1, 1, 0, false, false, true}),
    [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Leaves a delayed seek and a delayed render open, then cancels. Both have to end when the dialog
// closes, not when it is deleted later.
TEST(CoverDialogCloseTest, closingTheEditDialogEndsThePendingSeekAndRenderAndReleasesThePlayer)
{
    int runs = 0;
    VideoCoverEditor::Options options;
    options.videoPath = makeTestVideo(videoFolder(), 7);
    // With a stored cover the editor captures no first frame by itself, so runs counts only what
    // the dialog asks for.
    options.cover = CoverSlot {QStringLiteral("m-1"), QStringLiteral("u/c.jpg")};
    options.capture = countingCapture(runs);
    VideoCoverEditor editor(options);
    editor.openCoverDialog();
    QPointer<CoverFromVideoDialog> content = editor.coverDialog();
    QSignalSpy ready(content.data(), &CoverFromVideoDialog::stripReady);
    ASSERT_TRUE(waitForVideoWork([&] { return ready.count() == 1; }));
    // Taken once the strip is complete; an increase after this point could only come from the
    // marker's seek.
    const int stripRuns = runs;
    // Starts the quiet period before a seek. No wait may stand between here and the cancel, or the
    // period could run out and the capture would start.
    content->setMarkerX(200);
    CoverCropBox* box = content->cropBox();
    const QPoint start = box->cropAreaRect().center();
    QTest::mousePress(box, Qt::LeftButton, {}, start);
    // The button is still held down, so the move leaves a render pending, which the next line
    // confirms before the dialog is closed.
    QTest::mouseMove(box, start + QPoint(10, 0));
    ASSERT_TRUE(box->isRenderPending());
    QTest::mouseClick(dialogButton(editor.editDialog(), QStringLiteral("取消")), Qt::LeftButton);

    // Nothing has waited since the click, so the content still exists and its stopped state can be
    // read before deletion.
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->isStopped());
    EXPECT_TRUE(content->player()->isDisposed());
    EXPECT_FALSE(content->cropBox()->isRenderPending());
    ASSERT_TRUE(waitForVideoWork([&] { return !content; }));
    EXPECT_EQ(runs, stripRuns); // the marker's seek never ran
}

// Builds the dialog's content directly, without an editor around it, except in the test of the
// confirm button, which needs the whole editor.
class CoverDialogTest : public ::testing::Test {
protected:
    CoverFromVideoDialog::Options options(FrameCapture capture)
    {
        CoverFromVideoDialog::Options o;
        o.capture = std::move(capture);
        return o;
    }
    // Holds the scripts that take ffmpeg's place. gtest makes a new fixture for each test, so
    // scripts of the same name in different tests don't meet.
    QTemporaryDir m_scripts;
};

TEST_F(CoverDialogTest, theStripIsMadeOnceFromTenCapturesAndTheFirstFrameIsCropped)
{
    int runs = 0;
    CoverFromVideoDialog dialog(makeTestVideo(videoFolder(), 7), options(countingCapture(runs)));
    QSignalSpy ready(&dialog, &CoverFromVideoDialog::stripReady);
    // A finished strip doesn't yet mean a finished crop, so the wait asks for both.
    ASSERT_TRUE(waitForVideoWork([&] { return ready.count() == 1 && !dialog.croppedCover().isEmpty(); }));

    EXPECT_FALSE(dialog.isLoading());
    ASSERT_EQ(dialog.frames().size(), 10u);
    for (const QByteArray& frame : dialog.frames())
        EXPECT_FALSE(frame.isEmpty());
    EXPECT_EQ(runs, 11); // the frame at 7 s is retried at 6 s
    EXPECT_EQ(dialog.selectedFrame(), dialog.frames().front());
    // The 320x240 frame is landscape, yet the cover is always rendered as 300x400, the 3:4 format.
    EXPECT_EQ(QImage::fromData(dialog.croppedCover(), "JPEG").size(), QSize(300, 400));
    EXPECT_NEAR(dialog.durationSeconds(), 7.0, 0.05);

    // A later size report (another stream, a seek) makes no second strip.
    dialog.player()->videoSizes().send(desktop::VideoSizeReport {320, 240});
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(ready.count(), 1);
}

TEST_F(CoverDialogTest, aTapOnTheStripMovesTheMarkerAndTheFrameFollowsAfterTheQuietPeriod)
{
    int runs = 0;
    CoverFromVideoDialog dialog(makeTestVideo(videoFolder(), 7), options(countingCapture(runs)));
    QSignalSpy ready(&dialog, &CoverFromVideoDialog::stripReady);
    ASSERT_TRUE(waitForVideoWork([&] { return ready.count() == 1; }));
    // Created after the strip is ready, so the selection of the first frame isn't counted as a
    // change.
    QSignalSpy selected(&dialog, &CoverFromVideoDialog::selectedFrameChanged);
    const int stripRuns = runs;

    // The marker's middle goes under the pointer; the far end shows the whole duration.
    QTest::mouseClick(dialog.strip(), Qt::LeftButton, {}, QPoint(200, 40));
    // The marker starts 20 pixels left of the pointer: 200 - 20 = 180. That is half of its 360
    // pixels of travel, so about 3.5 of the 7 seconds, shown as 00:03.
    EXPECT_EQ(dialog.markerX(), 180);
    EXPECT_EQ(dialog.timeText(), QStringLiteral("00:03"));
    QTest::mouseClick(dialog.strip(), Qt::LeftButton, {}, QPoint(399, 40));
    // 399 - 20 would give 379, but the marker stops at 360, the end of its travel, which stands
    // for the full 7 seconds.
    EXPECT_EQ(dialog.markerX(), 360);
    EXPECT_EQ(dialog.timeText(), QStringLiteral("00:07"));

    // Two taps, one change: the second tap comes within the quiet period of the first and takes
    // its place.
    ASSERT_TRUE(waitForVideoWork([&] { return selected.count() == 1; }));
    EXPECT_EQ(runs - stripRuns, 2); // one capture at 7 s, retried at 6 s; none at 3 s
    EXPECT_NE(dialog.selectedFrame(), dialog.frames().front());
}

TEST_F(CoverDialogTest, aStripWithoutAnyFrameShowsAnErrorInsteadOfLoadingForever)
{
    // Writes to stderr and exits with 1, so each capture fails without a picture.
    const QString failing = writeScript(m_scripts, QStringLiteral("ffmpeg"), "echo 'broken' >&2; exit 1");
    int runs = 0;
    CoverFromVideoDialog dialog(makeTestVideo(videoFolder(), 7), options(countingCapture(runs, failing)));
    dialog.show();
    QSignalSpy ready(&dialog, &CoverFromVideoDialog::stripReady);
    // stripReady means that the captures are over, not that they worked; it arrives here as well,
    // and stripFailed tells the two apart.
    ASSERT_TRUE(waitForVideoWork([&] { return ready.count() == 1; }));

    EXPECT_TRUE(dialog.stripFailed());
    EXPECT_FALSE(dialog.isLoading());
    QLabel* error = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        if (label->text() == CoverFromVideoDialog::kStripFailedText)
            error = label;
    ASSERT_NE(error, nullptr);
    // The label's visibility can only be true because the dialog was shown above.
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(dialog.strip()->isVisible());
    EXPECT_FALSE(dialog.cropBox()->isVisible());
}

TEST_F(CoverDialogTest, confirmStaysDisabledUntilAFrameIsCroppedAndTheEditorOpensInsideTheScreen)
{
    keepDialogsOnScreen();
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect available = screen->availableGeometry();
    struct Case {
        const char* name;
        bool framesGrabbed;
    };
    for (const Case c : {Case {"grabbed", true}, Case {"noFrame", false}}) {
        // The window near the screen's bottom-right corner: centred on it, the editor would pass the edges.
        QWidget window;
        // The 400x300 window ends about 20 pixels short of the right and bottom edges, so an
        // editor larger than it and centred on it would reach past them.
        window.setGeometry(QRect(available.bottomRight() - QPoint(420, 320), QSize(400, 300)));
        int runs = 0;
        VideoCoverEditor::Options options;
        options.videoPath = makeTestVideo(videoFolder(), 7);
        options.cover = CoverSlot {QStringLiteral("m-1"), QStringLiteral("u/c.jpg")};
        options.capture = c.framesGrabbed ? countingCapture(runs)
                                          : countingCapture(runs, writeScript(m_scripts, QStringLiteral("ffmpeg"), "exit 1"));
        auto* editor = new VideoCoverEditor(options, &window);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        editor->openCoverDialog();
        QPointer<QDialog> dialog = editor->editDialog();
        ASSERT_TRUE(dialog) << c.name;
        AppButton* confirm = dialogButton(dialog, QStringLiteral("确定"));
        ASSERT_NE(confirm, nullptr);
        // Checked before events are processed again, so no capture can have delivered a frame yet.
        EXPECT_FALSE(confirm->isEnabled()) << c.name << ": nothing is cropped yet";
        // Set up before the next wait, because the captures report only while events run; a later
        // spy could miss the signal.
        QSignalSpy ready(editor->coverDialog(), &CoverFromVideoDialog::stripReady);
        ASSERT_TRUE(waitForVideoWork([&] { return ready.count() == 1; })) << c.name;
        if (c.framesGrabbed)
            ASSERT_TRUE(waitForVideoWork([&] { return !editor->coverDialog()->croppedCover().isEmpty(); }));
        QCoreApplication::processEvents();
        // The strip finishes in both cases, so a finished strip alone must not enable the button;
        // only a crop does.
        EXPECT_EQ(confirm->isEnabled(), c.framesGrabbed) << c.name;
        // Inside along each side where it fits (the test screen may be narrower than the editor),
        // its top-left corner in sight in any case.
        const auto placed = [&] {
            // Uses the frame geometry so that title bar and borders count too. For example, an
            // editor 1000 wide on a screen 800 wide cannot fit, so it passes only if its left edge
            // is exactly the screen's left edge.
            const QRect f = dialog->frameGeometry();
            const bool x = f.width() <= available.width() ? f.left() >= available.left() && f.right() <= available.right()
                                                         : f.left() == available.left();
            const bool y = f.height() <= available.height() ? f.top() >= available.top() && f.bottom() <= available.bottom()
                                                           : f.top() == available.top();
            return x && y;
        };
        EXPECT_TRUE(waitForVideoWork(placed))
            << c.name << ": the editor stands at " << dialog->frameGeometry().x() << "," << dialog->frameGeometry().y()
            << " " << dialog->frameGeometry().width() << "x" << dialog->frameGeometry().height() << " on a screen of "
            << available.width() << "x" << available.height();
        dialog->close();
        // The captures count into a local of this pass, so the dialog has to be gone before the
        // pass ends.
        ASSERT_TRUE(waitForVideoWork([&] { return !dialog; }));
    }
}

TEST(CoverCropBoxTest, draggingTheFrameRendersOnceWhenItRests)
{
    std::vector<QByteArray> covers;
    CoverCropBox box([&covers](const QByteArray& jpeg) { covers.push_back(jpeg); });
    box.resize(950, 430);
    box.show();
    QImage frame(1920, 1080, QImage::Format_RGB32);
    // Red rises from 0 at the left edge to 255 at the right while blue falls, so the red value of
    // a cover pixel tells which column of the frame it came from.
    for (int x = 0; x < frame.width(); ++x)
        for (int y = 0; y < frame.height(); ++y)
            frame.setPixel(x, y, qRgb(x * 255 / 1919, 0, 255 - x * 255 / 1919));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPEG", 95);
    box.setFrame(jpeg);
    // The first render happens inside setFrame, without a delay; only dragging waits for a rest.
    ASSERT_EQ(covers.size(), 1u);
    // At full height 1080 a 3:4 window is 810 wide, and centred it starts at (1920 - 810) / 2 =
    // 555.
    EXPECT_NEAR(box.layout().cropX, 555, 0.5);

    // Three moves to the right, one render; the window then lies further left on the frame.
    const QPoint start = box.cropAreaRect().center();
    QTest::mousePress(&box, Qt::LeftButton, {}, start);
    for (int step = 1; step <= 3; ++step)
        QTest::mouseMove(&box, start + QPoint(step * 20, 0));
    QTest::mouseRelease(&box, Qt::LeftButton, {}, start + QPoint(60, 0));
    ASSERT_TRUE(waitForVideoWork([&] { return covers.size() == 2; }));
    // The 1080 rows are shown 400 pixels high, so one pixel on screen is 2.7 frame pixels.
    // Dragging 60 to the right moves the window 162 to the left, from 555 to 393.
    EXPECT_NEAR(box.layout().cropX, 555 - 60 * 2.7, 0.5);
    const QImage first = QImage::fromData(covers[0], "JPEG");
    const QImage moved = QImage::fromData(covers[1], "JPEG");
    // Column 150 is the middle of the 300 wide cover. It showed frame column 960, red about 127,
    // and after the drag shows column 798, red about 106. JPEG shifts the values a little, so only
    // the direction is compared.
    EXPECT_LT(qRed(moved.pixel(150, 200)), qRed(first.pixel(150, 200)));
}

TEST(CoverCropBoxTest, theCoverIsAJpegWhoseEmptyBandsAreWhite)
{
    std::vector<QByteArray> covers;
    CoverCropBox box([&covers](const QByteArray& jpeg) { covers.push_back(jpeg); });
    box.resize(950, 430);
    box.show();
    // Wider than 3:4 while portrait: the frame cannot fill the window's height.
    QImage frame(900, 1000, QImage::Format_RGB32);
    frame.fill(qRgb(200, 0, 0));
    QByteArray source;
    QBuffer buffer(&source);
    buffer.open(QIODevice::WriteOnly);
    frame.save(&buffer, "JPEG", 95);
    box.setFrame(source);
    ASSERT_EQ(covers.size(), 1u);
    // Keeping all 900 columns needs a 3:4 window 1200 high, 200 more than the frame has. Centred,
    // it starts 100 rows above the frame, hence the negative cropY.
    ASSERT_LT(box.layout().cropY, 0);

    // The bytes that open a JPEG file, checked on the raw data because decoding alone wouldn't
    // show what a failed check received.
    EXPECT_TRUE(covers[0].startsWith("\xFF\xD8\xFF")) << covers[0].left(8).toHex().toStdString();
    const QImage cover = QImage::fromData(covers[0], "JPEG");
    ASSERT_EQ(cover.size(), QSize(300, 400));
    EXPECT_FALSE(cover.hasAlphaChannel());
    // 100 of 1200 rows become about 33 of the cover's 400, so rows 2 and 397 lie well inside the
    // top and bottom bands. The limit of 240 leaves room for JPEG losses.
    for (const QPoint band : {QPoint(150, 2), QPoint(150, 397)}) {
        const QRgb pixel = cover.pixel(band);
        EXPECT_GT(qRed(pixel), 240) << band.y();
        EXPECT_GT(qGreen(pixel), 240) << band.y();
        EXPECT_GT(qBlue(pixel), 240) << band.y();
    }
    // The middle still shows the red frame, whose green is 0; white would have 255 there. This
    // proves that only the bands were filled.
    EXPECT_LT(qGreen(cover.pixel(150, 200)), 40);
}

TEST(PublishVideoFieldTest, reportsEachOpenedVideoPlaysOnItsButtonAndAlertsOnceForAMissingOne)
{
    PublishVideoField::Options options;
    options.player = {QStringLiteral("null"), QStringLiteral("null"), true, true};
    std::vector<QString> alerts;
    // Joins title and text into one string, so a single comparison at the end checks both the
    // wording and the number of alerts.
    options.alert = [&alerts](const QString& title, const QString& text) { alerts.push_back(title + "|" + text); };
    std::vector<QVariantMap> infos;
    const QString video = makeTestVideo(videoFolder(), 2);
    PublishVideoField field(video, [&infos](const QVariantMap& info) { infos.push_back(info); }, options);
    // The callback runs only after the video has been opened, since the size and duration it
    // reports come from the file.
    ASSERT_TRUE(waitForVideoWork([&] { return !infos.empty(); }));
    EXPECT_EQ(infos[0].value("path").toString(), video);
    EXPECT_EQ(infos[0].value("width").toInt(), 320);
    EXPECT_EQ(infos[0].value("height").toInt(), 240);
    EXPECT_NEAR(infos[0].value("duration").toDouble(), 2.0, 0.05);
    EXPECT_TRUE(alerts.empty());

    // The play button toggles playing; a click elsewhere in the box picks another video.
    field.resize(600, PublishVideoField::kHeight);
    field.show();
    EXPECT_FALSE(field.isPlaying());
    QTest::mouseClick(field.playButton(), Qt::LeftButton);
    EXPECT_TRUE(field.isPlaying());
    QTemporaryDir other;
    // Another size and length than the first video, so the third report can't be confused with a
    // repeat of the first. Its folder is declared before the field that plays it and so outlives
    // it.
    const QString wide = makeTestVideo(other, 3, QStringLiteral("640x360"));
    int picks = 0;
    // The first call returns an empty path, as a cancelled choice does; the second returns the
    // wide video.
    options.pickVideo = [&picks, wide] { return ++picks == 1 ? QString() : wide; };
    PublishVideoField picking(video, [&infos](const QVariantMap& info) { infos.push_back(info); }, options);
    // The list is shared with the first field: entry 0 is that field's report, entry 1 is this
    // one's, and entry 2 will be the picked video.
    ASSERT_TRUE(waitForVideoWork([&] { return infos.size() == 2; }));
    picking.resize(600, PublishVideoField::kHeight);
    picking.show();
    QTest::mouseClick(&picking, Qt::LeftButton, {}, QPoint(20, 20)); // cancelled: nothing changes
    QTest::mouseClick(&picking, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitForVideoWork([&] { return infos.size() == 3; }));
    // Two picks but only one further report: the cancelled pick reached the chooser and reported
    // nothing.
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(infos[2].value("path").toString(), wide);
    EXPECT_EQ(infos[2].value("width").toInt(), 640);
    EXPECT_NEAR(infos[2].value("duration").toDouble(), 3.0, 0.05);

    PublishVideoField missing(videoFolder().filePath("gone.mp4"), {}, options);
    PublishVideoField empty(QString(), {}, options);
    // Both fields are built without waiting, so the alert is raised during construction. A path to
    // a file that doesn't exist alerts; an empty path means no video was chosen and stays silent.
    EXPECT_EQ(alerts, (std::vector<QString> {"Video Error|The selected video does not exist."}));
}

TEST(PublishVideoFieldTest, anotherFileThatIsNoVideoIsRefusedByItsNameAndTheVideoPlayedStays)
{
    // Installs a probe that looks into the file, so that a text file is recognised despite its
    // .mp4 name.
    setVideoFileProbe([](QString path) { return desktop::probeVideoFile(std::move(path)); });
    // The probe is set outside this test's own objects. The guard clears it on each way out,
    // including an early return from a failed ASSERT, so later tests don't inherit it.
    const auto noProbe = qScopeGuard([] { setVideoFileProbe({}); });
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("说明.mp4"));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("只是文字\n");
    // Closing writes the buffered text to disk, so the probe finds the content and not an empty
    // file.
    file.close();
    PublishVideoField::Options options;
    options.player = {QStringLiteral("null"), QStringLiteral("null"), true, true};
    options.pickVideo = [text] { return text; };
    std::vector<QString> refusals;
    options.refused = [&refusals](const QString& message) { refusals.push_back(message); };
    std::vector<QVariantMap> infos;
    const QString video = makeTestVideo(videoFolder(), 2);
    PublishVideoField field(video, [&infos](const QVariantMap& info) { infos.push_back(info); }, options);
    ASSERT_TRUE(waitForVideoWork([&] { return !infos.empty(); }));
    field.resize(600, PublishVideoField::kHeight);
    field.show();
    QSignalSpy refused(&field, &PublishVideoField::videoRefused);
    // A click near the corner, away from the play button, opens the chooser, which answers with
    // the text file.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(20, 20));
    ASSERT_TRUE(waitForVideoWork([&] { return refused.count() == 1; }));
    // The refusal goes out both as a signal and through the callback; by the time the signal has
    // been seen the callback must have run exactly once.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(refusals[0].contains(QStringLiteral("说明.mp4"))) << refusals[0].toStdString();
    EXPECT_EQ(field.player()->state().path, video) << "the video played stays";
    EXPECT_EQ(infos.size(), 1u) << "nothing new reaches the owner";
}

// Pictures for a person to look at (build/gallery): "封面编辑" as the cover field opens it.
TEST(CoverDialogGallery, coverDialogWithLandscapeAndPortraitFrames)
{
    QDir().mkpath(ltt::test::buildPath(QStringLiteral("gallery")));
    for (const QString& size : {QStringLiteral("640x360"), QStringLiteral("360x640")}) {
        // A new folder for each size, so the two videos are kept apart and removed after their
        // pass.
        QTemporaryDir dir;
        int runs = 0;
        VideoCoverEditor::Options options;
        options.videoPath = makeTestVideo(dir, 9, size);
        options.cover = CoverSlot {QStringLiteral("m-1"), QStringLiteral("https://cdn.invalid/c.jpg")};
        options.capture = countingCapture(runs);
        QWidget window;
        window.resize(300, 300);
        VideoCoverEditor editor(options, &window);
        window.show();
        editor.openCoverDialog();
        CoverFromVideoDialog* content = editor.coverDialog();
        ASSERT_NE(content, nullptr);
        QSignalSpy ready(content, &CoverFromVideoDialog::stripReady);
        ASSERT_TRUE(waitForVideoWork([&] { return ready.count() == 1 && !content->croppedCover().isEmpty(); }));
        // Created after the first crop, so it counts only the change caused by moving the marker.
        QSignalSpy selected(content, &CoverFromVideoDialog::selectedFrameChanged);
        // 120 of the marker's 360 pixels is a third of the 9 seconds, so the picture shows the
        // frame at about 3 seconds and the marker away from the start.
        content->setMarkerX(120);
        ASSERT_TRUE(waitForVideoWork([&] { return selected.count() == 1; }));
        // Lets the newly selected frame reach the widgets before the dialog is grabbed.
        QCoreApplication::processEvents();
        const QString file = ltt::test::buildPath(QStringLiteral("gallery/cover_dialog_%1.png").arg(size));
        EXPECT_TRUE(editor.editDialog()->grab().save(file));
    }
}

} // namespace
} // namespace ltt::publish
