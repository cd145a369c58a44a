/*
 * Runs the picture cache against a fake download function, and the real downloader against a local
 * raw HTTP server. A test asks a manager for a key and gets back the path of a file in a temporary
 * folder, while the fake counts how often it was called for that key. The requests are coroutines,
 * so the tests turn the event loop with awaitTask or spinUntil until the results are there. Folder
 * and counters belong to the fixture, so two managers made in one test share them. Tests that
 * depend on age or order of use put their own clock into the manager before the first request.
 */
#include "platforms/raw_site_server.h"
#include "support/backend_test.h"
#include "workspace/image_cache_downloader.h"
#include "workspace/image_cache_manager.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <map>
#include <set>
#include <vector>

namespace ltt::workspace {
namespace {

using ltt::test::awaitTask;
using ltt::test::spinUntil;

// A download that counts its calls per key and answers after `delayMs`; keys in `failing`
// fail.
struct FakeDownloads {
    // Counted before the delay and before the failure check, so a failed attempt counts as well.
    std::map<QString, int> calls;
    std::map<QString, RequestHeaders> lastHeaders;
    std::set<QString> failing;
    // At 0 the download answers without suspending; tests about overlapping requests have to set a
    // delay.
    int delayMs = 0;

    // The returned function keeps a pointer to this object, so the object must outlive the
    // managers that use it. In return, a change to `failing` or `delayMs` reaches a manager that
    // already exists.
    ImageCacheManager::Download function()
    {
        // Key and headers are taken by value: they live in the coroutine's frame and survive the
        // wait below.
        return [this](QString key, RequestHeaders headers) -> QCoro::Task<Result<QByteArray>> {
            ++calls[key];
            lastHeaders[key] = headers;
            if (delayMs > 0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(delayMs);
                co_await timer;
            }
            // Looked up after the delay, so what counts is the set at the time of the answer, not
            // of the request.
            if (failing.count(key))
                co_return ApiError(ErrorCode::Internal, QStringLiteral("Failed to load file: ") + key + QStringLiteral(", Status code: 500"));
            // The bytes name their key, so a test can tell whose content a cached file holds.
            co_return (QStringLiteral("bytes of ") + key).toUtf8();
        };
    }
};

class ImageCacheManagerTest : public ::testing::Test {
protected:
    // The folder is the same at each call, which lets a second manager find what an earlier one
    // left there.
    std::shared_ptr<ImageCacheManager> make(ImageCacheOptions options = {})
    {
        return std::make_shared<ImageCacheManager>(m_dir.path() + QStringLiteral("/tessmund_image_cache"), m_downloads.function(),
                                                   options);
    }
    // A file that cannot be opened reads as empty, so comparing with expected bytes also fails
    // when the file is missing.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    FakeDownloads m_downloads;
};

TEST_F(ImageCacheManagerTest, atMostTenDownloadsRunAtOnce)
{
    m_downloads.delayMs = 30;
    const auto manager = make();
    std::vector<std::shared_ptr<std::optional<Result<QString>>>> results;
    // The lambda captures nothing and takes all it needs as parameters. These are copied into the
    // coroutine's frame, whereas captures would vanish with the temporary lambda while the
    // download is still waiting.
    for (int i = 0; i < 25; ++i) {
        auto out = std::make_shared<std::optional<Result<QString>>>();
        results.push_back(out);
        [](std::shared_ptr<ImageCacheManager> m, QString key, auto out) -> QCoro::Task<> {
            out->emplace(co_await m->getSingleFile(key));
        }(manager, QStringLiteral("u/%1.png").arg(i), out);
    }
    ASSERT_TRUE(spinUntil([&] { return std::all_of(results.begin(), results.end(), [](const auto& r) { return r->has_value(); }); }));
    // Equality checks both sides: 25 waiting requests never push the number above 10, and the 10
    // places are really used at once.
    EXPECT_EQ(manager->peakDownloads(), 10);
    for (const auto& r : results)
        EXPECT_TRUE((*r)->ok());
    EXPECT_EQ(manager->entryCount(), 25);
}

TEST_F(ImageCacheManagerTest, twoRequestsForOneKeyShareOneDownload)
{
    m_downloads.delayMs = 20;
    const auto manager = make();
    auto first = std::make_shared<std::optional<Result<QString>>>();
    // A QCoro task starts at once, so this request is already under way when the second one for
    // the same key is made.
    [](auto m, auto out) -> QCoro::Task<> { out->emplace(co_await m->getSingleFile(QStringLiteral("u/a.png"))); }(manager, first);
    const Result<QString> second = awaitTask(manager->getSingleFile(QStringLiteral("u/a.png")));
    // awaitTask waited for the second request alone; the first may get its result a little later.
    ASSERT_TRUE(spinUntil([&] { return first->has_value(); }));
    ASSERT_TRUE(second.ok());
    EXPECT_EQ((*first)->value(), second.value());
    EXPECT_EQ(m_downloads.calls[QStringLiteral("u/a.png")], 1);
    EXPECT_EQ(contents(second.value()), QByteArrayLiteral("bytes of u/a.png"));
}

TEST_F(ImageCacheManagerTest, aRequestsHeadersGoWithItsDownloadAndLeaveTheCacheKeyAlone)
{
    const auto manager = make();
    const RequestHeaders referer {{"Referer", "https://cdn.example.com"}};
    const Result<QString> first = awaitTask(manager->getSingleFile(QStringLiteral("https://cdn.example.com/t.jpg"), referer));
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(m_downloads.lastHeaders[QStringLiteral("https://cdn.example.com/t.jpg")], referer);
    // Asked without headers, the same address gives the same path and the count stays at 1, so the
    // headers are no part of the key.
    EXPECT_EQ(awaitTask(manager->getSingleFile(QStringLiteral("https://cdn.example.com/t.jpg"))).value(), first.value());
    EXPECT_EQ(m_downloads.calls[QStringLiteral("https://cdn.example.com/t.jpg")], 1);
}

TEST_F(ImageCacheManagerTest, failedDownloadLeavesNothingAndIsTriedAgain)
{
    m_downloads.failing.insert(QStringLiteral("u/a.png"));
    const auto manager = make();
    EXPECT_FALSE(awaitTask(manager->getSingleFile(QStringLiteral("u/a.png"))).ok());
    EXPECT_EQ(manager->entryCount(), 0);
    // The manager made above sees this at once, as its download function reads the live set.
    m_downloads.failing.clear();
    EXPECT_TRUE(awaitTask(manager->getSingleFile(QStringLiteral("u/a.png"))).ok());
    // One failed call and one that succeeded: the failure was not remembered as an answer.
    EXPECT_EQ(m_downloads.calls[QStringLiteral("u/a.png")], 2);
}

TEST_F(ImageCacheManagerTest, leastRecentlyUsedEntriesGoBeyondTheLimit)
{
    ImageCacheOptions options;
    options.maxNrOfCacheObjects = 3;
    const auto manager = make(options);
    // Milliseconds, moved on by 1000 before each step so that no two uses share a time. After a, b
    // and c at +1, +2 and +3 s, a is used again at +4 s; when d comes at +5 s, b with its +2 s is
    // the oldest.
    qint64 clock = 1'700'000'000'000;
    manager->setClock([&] { return QDateTime::fromMSecsSinceEpoch(clock); });
    std::map<QString, QString> files;
    for (const char* key : {"a.png", "b.png", "c.png"}) {
        clock += 1000;
        files[QString::fromLatin1(key)] = awaitTask(manager->getSingleFile(QString::fromLatin1(key))).value();
    }
    clock += 1000;
    ASSERT_TRUE(manager->cachedFile(QStringLiteral("a.png"))); // a is used again: b is now the oldest
    clock += 1000;
    ASSERT_TRUE(awaitTask(manager->getSingleFile(QStringLiteral("d.png"))).ok());
    EXPECT_EQ(manager->entryCount(), 3);
    EXPECT_FALSE(manager->cachedFile(QStringLiteral("b.png")));
    // Eviction has to delete the picture on disk too, not just its index entry.
    EXPECT_FALSE(QFileInfo::exists(files[QStringLiteral("b.png")]));
    EXPECT_TRUE(manager->cachedFile(QStringLiteral("a.png")));
}

TEST_F(ImageCacheManagerTest, entriesOlderThanTheStalePeriodAreFetchedAgain)
{
    const auto manager = make();
    QDateTime now = QDateTime::currentDateTimeUtc();
    manager->setClock([&] { return now; });
    ASSERT_TRUE(awaitTask(manager->getSingleFile(QStringLiteral("a.png"))).ok());
    // Day 364 is still served from the cache, day 366 is not. The use on day 364 does not prolong
    // the period, or the download two days later would not happen.
    now = now.addDays(364);
    ASSERT_TRUE(awaitTask(manager->getSingleFile(QStringLiteral("a.png"))).ok());
    EXPECT_EQ(m_downloads.calls[QStringLiteral("a.png")], 1);
    now = now.addDays(2);
    ASSERT_TRUE(awaitTask(manager->getSingleFile(QStringLiteral("a.png"))).ok());
    EXPECT_EQ(m_downloads.calls[QStringLiteral("a.png")], 2);
}

TEST_F(ImageCacheManagerTest, theIndexOutlivesTheManager)
{
    QString file;
    {
        const auto manager = make();
        file = awaitTask(manager->getSingleFile(QStringLiteral("u/a.png"))).value();
    }
    const auto again = make();
    EXPECT_EQ(again->cachedFile(QStringLiteral("u/a.png")), std::optional<QString>(file));
    EXPECT_EQ(m_downloads.calls[QStringLiteral("u/a.png")], 1);
}

TEST_F(ImageCacheManagerTest, anIndexEntryOutsideTheFolderIsIgnored)
{
    // The index is written by hand before a manager exists, so the folder has to be made here as
    // well.
    const QString folder = m_dir.path() + QStringLiteral("/tessmund_image_cache");
    QDir().mkpath(folder);
    QFile index(folder + QStringLiteral("/customCacheKey.json"));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    // The validity lies far ahead, so the entry cannot be turned down for its age; its path leads
    // out of the cache folder.
    index.write(R"({"k": {"file": "../secret.txt", "validTill": 99999999999999, "touched": 1}})");
    index.close();
    EXPECT_FALSE(make()->cachedFile(QStringLiteral("k")));
}

} // namespace
} // namespace ltt::workspace

namespace ltt::workspace {
TEST(ImageCacheDownloaderBound, aPicturePastItsBoundIsRefusedNotKeptWhole)
{
    const QByteArray picture(3 * 1024 * 1024, 'p');
    // The second answer has no Content-Length, so its size shows only as the bytes arrive and the
    // bound has to hold while reading.
    const QByteArray answers[] = {
        ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", picture),
        "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n\r\n" + picture,
    };
    for (const QByteArray& answer : answers) {
        ltt::test::RawSiteServer host;
        host.setAnswer(answer);
        const auto result = ltt::test::awaitTask(ImageCacheDownloader::fetch(QUrl(host.origin() + QStringLiteral("/p.png")), {}, {.maxBytes = 1024 * 1024}));
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().message.contains(QStringLiteral("larger than 1 MiB"))) << result.error().message.toStdString();
    }
    // The counterpart: 100 bytes under the same bound of 1 MiB arrive whole.
    ltt::test::RawSiteServer small;
    small.setAnswer(ltt::test::RawSiteServer::answer(200, "Content-Type: image/png\r\n", QByteArray(100, 'q')));
    EXPECT_EQ(ltt::test::awaitTask(ImageCacheDownloader::fetch(QUrl(small.origin() + QStringLiteral("/p.png")), {}, {.maxBytes = 1024 * 1024})).value(),
              QByteArray(100, 'q'));
}
} // namespace ltt::workspace
