// The media actions against the local back end's media stand-in, its cloud-space routes and the
// object storage stand-in.

#include "creation/instant/ui/media_actions.h"
#include "kit/toasts.h"
#include "local-backend/media_routes.h"
#include "platforms/raw_site_server.h"
#include "workspace/cloud_storage_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace ltt::creation::test {
namespace {

using backend::MediaRoutes;
using ltt::test::awaitTask;

// The tail of 321 milliseconds matters: a clock cut down to whole seconds would give another file
// name than the expected 1700000000321.
constexpr qint64 kNow = 1'700'000'000'321;

// Replaces the folder picker, the clock and the cloud storage that the media actions ask for with
// answers of the test. The window is the context handed to the actions, and their toasts and
// loading dialogs are then looked up through it.
class MediaActionsTest : public workspace::test::CloudStorageTest {
protected:
    void SetUp() override
    {
        CloudStorageTest::SetUp();
        window.resize(600, 400);
        window.show();
        MediaActionServices services;
        // Answering at once with the temporary folder keeps a real folder dialog from opening and
        // waiting for a user.
        services.pickFolder = [this](QWidget*) {
            ++picks;
            return folder.path();
        };
        services.nowMs = [] { return kNow; };
        // Reads m_service when an action asks for it, not when the services are installed.
        services.cloudStorage = [this] { return m_service; };
        setMediaActionServices(services);
    }
    void TearDown() override
    {
        // The installed lambdas hold this fixture's address, so they are taken out before the
        // fixture is destroyed.
        setMediaActionServices({});
        CloudStorageTest::TearDown();
    }

    // Builds an address for a name without checking it, so a name such as missing.png gives an
    // address whose fetch fails.
    QString media(const std::string& name) const { return QString::fromStdString(MediaRoutes::address(m_backend.baseUrl(), name)); }
    ReferenceImage picture(const std::string& name) const { return {media(name), baseUrl() + QStringLiteral("/local/pages/1")}; }
    // Puts the name into the first address alone; the second is clip.mp4 whatever the name. A save
    // that fails for a bad name therefore shows that it reads the first address.
    PixabayVideo video(const std::string& name) const { return {media(name), media("clip.mp4"), media("thumbnail.jpg"), baseUrl()}; }
    // The tests read front() right after an action and take it as that action's toast, also when
    // earlier actions have shown theirs.
    std::vector<QString> toasts() const
    {
        std::vector<QString> texts;
        for (const ShownToast& toast : shownToasts(&window))
            texts.push_back(toast.message);
        return texts;
    }
    QStringList savedFiles() const { return QDir(folder.path()).entryList(QDir::Files); }

    QWidget window;
    QTemporaryDir folder;
    int picks = 0;
};

TEST_F(MediaActionsTest, aPictureIsSavedUnderTheTimeAndItsDetectedFormat)
{
    // The clock stands still, so the four files share the name 1700000000321 and differ by
    // extension alone; they do not overwrite one another in the folder.
    for (const auto& [name, format] : std::vector<std::pair<std::string, QString>> {
             {"picture.png", "png"}, {"picture.jpg", "jpg"}, {"picture.gif", "gif"}, {"picture.webp", "webp"}}) {
        const MediaSaveOutcome outcome = awaitTask(downloadImageToFolder(picture(name), &window));
        const QString expected = folder.path() + QLatin1Char('/') + QString::number(kNow) + QLatin1Char('.') + format;
        EXPECT_EQ(outcome.path, expected);
        EXPECT_EQ(toasts().front(), QStringLiteral("图片成功下载到: ") + expected);
        QFile saved(expected);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(saved.readAll().toStdString(), MediaRoutes::media(name)->bytes);
        EXPECT_EQ(openLoadingDialogCount(&window), 0);
    }
}

TEST_F(MediaActionsTest, failuresSaveNothingSayWhyAndCloseTheIndicator)
{
    // Holds a function and not a task, because a QCoro task starts running as soon as it is made;
    // stored tasks would all run at once instead of case by case.
    struct Case {
        std::function<QCoro::Task<MediaSaveOutcome>()> run;
        QString toast;
    };
    // In order: an answer that is no picture, an address answered with 404, a video address
    // without an extension, and a port where the connection fails. The last text stops after the
    // colon, since what follows comes from the network layer; the check compares the beginning
    // only.
    const std::vector<Case> cases {
        {[&] { return downloadImageToFolder(picture("an-error-page"), &window); }, QStringLiteral("无法识别图片格式")},
        {[&] { return downloadVideoToFolder(video("missing-clip.mp4"), &window); }, QStringLiteral("下载视频时出错：HTTP 404")},
        {[&] { return downloadVideoToFolder(video("abc"), &window); }, QStringLiteral("无法识别视频格式")},
        {[&] { return downloadImageToFolder({QStringLiteral("http://127.0.0.1:1/none.png"), {}}, &window); },
         QStringLiteral("下载图片时出错：")},
    };
    for (const Case& c : cases) {
        const auto run = c.run;
        const MediaSaveOutcome outcome = awaitTask(run());
        EXPECT_TRUE(outcome.path.isEmpty());
        EXPECT_TRUE(toasts().front().startsWith(c.toast)) << toasts().front().toStdString();
        // The folder is shared by the cases, so a file left by one of them would also fail those
        // after it.
        EXPECT_TRUE(savedFiles().isEmpty());
        EXPECT_EQ(openLoadingDialogCount(&window), 0);
    }
}

TEST_F(MediaActionsTest, aSaveIsGivenUpPastItsSizeOrItsDeadlineAndWritesNothing)
{
    // Never silent for long, never done: a byte every millisecond or so.
    ltt::test::RawSiteServer endless;
    // At about one byte a millisecond the 3000 bytes need some three seconds, ten times the 300 ms
    // deadline of the last case.
    endless.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: video/mp4\r\n", QByteArray(3000, 'v')));
    endless.setTrickle(std::chrono::milliseconds(1));
    // Given to the kind of media a case is not about: were the limits of pictures and videos mixed
    // up, the save would go through and the case would fail.
    const MediaFetchLimits roomy {std::chrono::minutes(1), 64 * 1024 * 1024};
    struct Case {
        const char* what;
        MediaFetchLimits pictures;
        MediaFetchLimits videos;
        std::function<QCoro::Task<MediaSaveOutcome>()> run;
        QString toast;
        // Looked for anywhere in the toast. The size and the deadline case of a video share the
        // same beginning, so this part tells which limit ended the save.
        QString reason;
    };
    // Eight bytes are too few for any real picture or clip: the signature of a PNG file alone
    // fills them. The deadline case allows 64 MiB, so its 3000 bytes cannot run into the size
    // limit first.
    const std::vector<Case> cases {
        {"a picture past its size", {std::chrono::minutes(1), 8}, roomy,
         [&] { return downloadImageToFolder(picture("picture.png"), &window); }, QStringLiteral("下载图片时出错："),
         QStringLiteral("is larger than")},
        {"a video past its size", roomy, {std::chrono::minutes(1), 8},
         [&] { return downloadVideoToFolder(video("clip.mp4"), &window); }, QStringLiteral("下载视频时出错："),
         QStringLiteral("is larger than")},
        {"a video past its deadline", roomy, {std::chrono::milliseconds(300), 64 * 1024 * 1024},
         [&] { return downloadVideoToFolder({endless.origin() + QStringLiteral("/slow.mp4"), {}, {}, {}}, &window); },
         QStringLiteral("下载视频时出错："), QStringLiteral("was not had within")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty set for each case, so the picker and the clock have to be given
        // again beside the limits.
        MediaActionServices services;
        services.pickFolder = [this](QWidget*) { return folder.path(); };
        services.nowMs = [] { return kNow; };
        services.pictureLimits = c.pictures;
        services.videoLimits = c.videos;
        setMediaActionServices(services);
        const auto run = c.run;
        const MediaSaveOutcome outcome = awaitTask(run());
        EXPECT_TRUE(outcome.path.isEmpty());
        EXPECT_TRUE(toasts().front().startsWith(c.toast) && toasts().front().contains(c.reason)) << toasts().front().toStdString();
        EXPECT_TRUE(savedFiles().isEmpty());
        EXPECT_EQ(openLoadingDialogCount(&window), 0);
    }
}

TEST_F(MediaActionsTest, aVideoIsSavedWithTheExtensionOfItsAddress)
{
    const MediaSaveOutcome outcome = awaitTask(downloadVideoToFolder(video("clip.mp4"), &window));
    EXPECT_EQ(outcome.path, folder.path() + QLatin1Char('/') + QString::number(kNow) + QStringLiteral(".mp4"));
    EXPECT_EQ(toasts().front(), QStringLiteral("视频成功下载到: ") + outcome.path);
    // The cast brings the unsigned byte count to the signed type of QFileInfo::size().
    EXPECT_EQ(QFileInfo(outcome.path).size(), qint64(MediaRoutes::media("clip.mp4")->bytes.size()));
}

TEST_F(MediaActionsTest, aCancelledFolderPickerDoesNothing)
{
    MediaActionServices cancelled;
    // An empty path stands for a picker closed without a choice, as with QFileDialog.
    cancelled.pickFolder = [](QWidget*) { return QString(); };
    setMediaActionServices(cancelled);
    // Empties the request log, so that the check below sees just what these two calls send.
    m_backend.clearRequests();
    EXPECT_TRUE(awaitTask(downloadImageToFolder(picture("picture.png"), &window)).message.isEmpty());
    EXPECT_TRUE(awaitTask(downloadVideoToFolder(video("clip.mp4"), &window)).message.isEmpty());
    EXPECT_TRUE(toasts().empty());
    // No request for the picture means that the folder is asked for before anything is fetched.
    EXPECT_TRUE(m_backend.requests("/local/media/picture.png").empty());
    EXPECT_EQ(openLoadingDialogCount(&window), 0);
}

TEST_F(MediaActionsTest, syncCopiesThePictureIntoTheCloudSpaceAndAnUnfetchableOneFails)
{
    setUserConfigs(demoConfigs(m_storage.origin()));
    EXPECT_TRUE(awaitTask(syncImageToCloudSpace(picture("picture.jpg"), &window)));
    EXPECT_EQ(toasts().front(), QStringLiteral("图片同步成功"));
    const auto added = m_backend.requests("/api/v1/add-resource");
    ASSERT_EQ(added.size(), 1u);
    // The registered resource names its storage key, and the object under that key must hold the
    // picture's bytes: upload and registration are checked as one chain.
    EXPECT_EQ(m_storage.object(added.front().json()["oss_key"]), MediaRoutes::media("picture.jpg")->bytes);
    EXPECT_EQ(openLoadingDialogCount(&window), 0);

    EXPECT_FALSE(awaitTask(syncImageToCloudSpace(picture("missing.png"), &window)));
    EXPECT_EQ(toasts().front(), QStringLiteral("图片同步失败"));
    // Still the one request of the first sync: a picture that cannot be fetched is not registered
    // either.
    EXPECT_EQ(m_backend.requests("/api/v1/add-resource").size(), 1u);
    EXPECT_EQ(openLoadingDialogCount(&window), 0);
}

TEST_F(MediaActionsTest, aQuoteWaitsForTheCallbackBehindTheLoadingDialog)
{
    std::optional<ReferenceImage> quoted;
    // Starts at -1 to tell a callback that never ran from one that ran with no dialog open, which
    // would give 0.
    int openWhileQuoting = -1;
    ImageQuoteCallback onQuote = [&](ReferenceImage image) -> QCoro::Task<> {
        openWhileQuoting = openLoadingDialogCount(&window);
        // Makes the callback suspend before it sets the result. If the action did not await the
        // callback to its end, quoted would still be empty when checked.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(1);
        co_await wait;
        quoted = image;
    };
    // Wraps the action in a task with a value for awaitTask. The lambda takes parameters instead
    // of captures, because a coroutine copies its parameters into its own frame while captures
    // stay in the closure object.
    awaitTask([](ReferenceImage image, ImageQuoteCallback quote, QWidget* context) -> QCoro::Task<bool> {
        co_await quoteSelectedImage(std::move(image), std::move(quote), context);
        co_return true;
    }(picture("picture.png"), onQuote, &window));
    EXPECT_EQ(openWhileQuoting, 1);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->url, media("picture.png"));
    EXPECT_EQ(openLoadingDialogCount(&window), 0);
}

} // namespace
} // namespace ltt::creation::test
