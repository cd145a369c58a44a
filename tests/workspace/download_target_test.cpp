/*
 * Checks how a download's file name is reduced to a plain base name and how a batch of resources
 * is written into a chosen folder. The batch tests call downloadResourcesInto with hooks that
 * stand in for the network, the overwrite question and the notices. The hooks append to one shared
 * event list, so a test can check the order of steps across files as well as the bytes on disk. A
 * resource is fetched by looking its key up in m_cached, which a test fills beforehand; a key left
 * out acts as a failed download.
 */
#include "support/backend_test.h"
#include "workspace/download_target.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::workspace {
namespace {

using ltt::test::awaitTask;

// Turns a task without a result into one that yields true, so that run has a value to assert on.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// ASSERT_TRUE returns from the enclosing function, so a failure here leaves run but not the test
// that called it; the test's later checks still execute.
void run(QCoro::Task<>&& task)
{
    ASSERT_TRUE(awaitTask(finished(std::move(task))));
}

TEST(DownloadTarget, usesOnlyASafeBaseName)
{
    // Backslashes separate folders just as slashes do, and control characters are dropped. U+202E
    // reverses the display of what follows, so "photo", the mark and "gnp.exe" would appear as
    // "photoexe.png"; removing it shows the real ending. Outer spaces go while inner ones stay,
    // and "..." is an ordinary name, unlike "." and "..".
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("report.pdf"), QStringLiteral("report.pdf")},
        {QStringLiteral("../../x"), QStringLiteral("x")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("passwd")},
        {QStringLiteral("..\\..\\win.ini"), QStringLiteral("win.ini")},
        {QStringLiteral("a\nb\tc\x01.txt"), QStringLiteral("abc.txt")},
        {QStringLiteral("photo\u202Egnp.exe"), QStringLiteral("photognp.exe")},
        {QStringLiteral("  照片 1.png "), QStringLiteral("照片 1.png")},
        {QStringLiteral("..."), QStringLiteral("...")},
    };
    for (const auto& [input, expected] : cases) {
        const Result<QString> name = DownloadTarget::fileName(input);
        ASSERT_TRUE(name.ok()) << input.toStdString();
        EXPECT_EQ(name.value(), expected) << input.toStdString();
    }
    // What counts is the name left after cleaning: "dir/" leaves nothing, "a/.." leaves "..", and
    // control characters or spaces alone leave an empty name.
    for (const QString& refused : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("dir/"),
                                  QStringLiteral("a/.."), QStringLiteral("\x01\x02"), QStringLiteral("   ")})
        EXPECT_FALSE(DownloadTarget::fileName(refused).ok()) << refused.toStdString();
}

TEST(DownloadTarget, pathStaysInsideTheChosenFolder)
{
    QTemporaryDir dir;
    // The folder is passed with a trailing slash, which must not end up doubled in the result.
    const Result<QString> target = DownloadTarget::path(dir.path() + QStringLiteral("/"), QStringLiteral("../../x"));
    ASSERT_TRUE(target.ok());
    EXPECT_EQ(target.value(), QDir(dir.path()).absoluteFilePath(QStringLiteral("x")));
}

class DownloadResources : public ::testing::Test {
protected:
    UserResourcePtr resource(const QString& name, const QString& key)
    {
        UserResource r;
        r.id = QString::number(++m_serial);
        r.file_name = name;
        r.oss_key = key;
        return std::make_shared<const UserResource>(r);
    }
    QString cacheFile(const QString& key, const QByteArray& bytes)
    {
        // Slashes in the key become underscores because the cache folder is flat: "u/a.txt" is
        // stored as "u_a.txt". The caller must still enter the returned path in m_cached for the
        // fetch hook to find it.
        const QString path = m_cache.filePath(QString(key).replace(QLatin1Char('/'), QLatin1Char('_')));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A missing file reads as empty, so comparing with non-empty bytes also proves that the
        // file exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    ResourceDownloadHooks hooks(std::vector<bool> answers = {})
    {
        ResourceDownloadHooks h;
        h.fetch = [this](QString key) -> QCoro::Task<Result<QString>> {
            // Recorded before the lookup, so a fetch that fails still leaves its event.
            m_events.push_back(QStringLiteral("fetch ") + key);
            if (!m_cached.count(key))
                co_return ApiError(ErrorCode::Internal, QStringLiteral("Failed to load file: ") + key + QStringLiteral(", Status code: 404"));
            QString file = m_cached[key];
            co_return file;
        };
        h.confirmOverwrite = [this, answers](QString name) -> QCoro::Task<bool> {
            m_events.push_back(QStringLiteral("ask ") + name);
            // Answers are used up in order. A question beyond the scripted ones makes at() throw,
            // so hooks() without answers also means that no question is expected.
            co_return answers.at(m_asked++);
        };
        h.notify = [this](NoticeKind, const QString& message) { m_events.push_back(message); };
        return h;
    }

    QTemporaryDir m_cache;
    QTemporaryDir m_target;
    std::map<QString, QString> m_cached;
    std::vector<QString> m_events;
    std::size_t m_asked = 0;
    int m_serial = 0;
};

TEST_F(DownloadResources, aNameThatClimbsOutLandsInsideTheChosenFolder)
{
    QTemporaryDir outer;
    // Two levels below outer, so that an uncleaned "../../x" would land at outer/x, the path
    // checked below.
    const QString chosen = outer.path() + QStringLiteral("/a/b");
    QDir().mkpath(chosen);
    m_cached[QStringLiteral("u/x")] = cacheFile(QStringLiteral("u/x"), "DATA");

    run(downloadResourcesInto(chosen, {resource(QStringLiteral("../../x"), QStringLiteral("u/x"))}, hooks()));

    EXPECT_EQ(read(chosen + QStringLiteral("/x")), QByteArrayLiteral("DATA"));
    EXPECT_FALSE(QFileInfo::exists(outer.path() + QStringLiteral("/x")));
    EXPECT_EQ(m_events.back(), QStringLiteral("下载成功"));
}

TEST_F(DownloadResources, existingTargetsAskAndAnswersAreFollowedInOrder)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        const QString key = QStringLiteral("u/") + QLatin1String(name);
        m_cached[key] = cacheFile(key, QByteArray("new ") + name);
        QFile old(m_target.filePath(QLatin1String(name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The targets already exist, so there is one question per file. The differing answers show
    // that a refusal skips its own file and does not carry over to the next.
    run(downloadResourcesInto(m_target.path(),
                                    {resource(QStringLiteral("a.txt"), QStringLiteral("u/a.txt")),
                                     resource(QStringLiteral("b.txt"), QStringLiteral("u/b.txt")),
                                     resource(QStringLiteral("c.txt"), QStringLiteral("u/c.txt"))},
                                    hooks({false, true, false})));

    // The fetch comes before the question, so even a skipped file has been fetched.
    EXPECT_EQ(m_events, (std::vector<QString> {
                            "fetch u/a.txt", "ask a.txt", "已跳过 a.txt",
                            "fetch u/b.txt", "ask b.txt", "下载成功",
                            "fetch u/c.txt", "ask c.txt", "已跳过 c.txt",
                        }));
    EXPECT_EQ(read(m_target.filePath(QStringLiteral("a.txt"))), QByteArrayLiteral("old"));
    EXPECT_EQ(read(m_target.filePath(QStringLiteral("b.txt"))), QByteArrayLiteral("new b.txt"));
}

TEST_F(DownloadResources, failuresAreReportedPerFileAndTheBatchGoesOn)
{
    m_cached[QStringLiteral("u/ok.txt")] = cacheFile(QStringLiteral("u/ok.txt"), "OK");
    // The name ".." is refused before any fetch, although its key is cached, and gone.txt has no
    // cache entry. The last file must still arrive after both failures.
    run(downloadResourcesInto(m_target.path(),
                                    {resource(QStringLiteral(".."), QStringLiteral("u/ok.txt")),
                                     resource(QStringLiteral("gone.txt"), QStringLiteral("u/gone.txt")),
                                     resource(QStringLiteral("ok.txt"), QStringLiteral("u/ok.txt"))},
                                    hooks()));
    EXPECT_EQ(m_events, (std::vector<QString> {
                            "文件 .. 下载失败: 文件名无效",
                            "fetch u/gone.txt", "文件 gone.txt 下载失败: Failed to load file: u/gone.txt, Status code: 404",
                            "fetch u/ok.txt", "下载成功",
                        }));
}

TEST_F(DownloadResources, aLinkAtTheTargetIsReplacedNotFollowed)
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath(QStringLiteral("victim.txt"));
    {
        // The inner block closes the file, so "keep" is on disk before the link is made and the
        // download starts.
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep");
    }
    ASSERT_TRUE(QFile::link(victim, m_target.filePath(QStringLiteral("v.txt"))));
    m_cached[QStringLiteral("u/v.txt")] = cacheFile(QStringLiteral("u/v.txt"), "NEW");

    // The link counts as an existing target, so the overwrite is confirmed with true.
    run(downloadResourcesInto(m_target.path(), {resource(QStringLiteral("v.txt"), QStringLiteral("u/v.txt"))}, hooks({true})));

    // Writing through the link would have changed this file; the new bytes must be in a regular
    // file that took the link's place.
    EXPECT_EQ(read(victim), QByteArrayLiteral("keep"));
    EXPECT_FALSE(QFileInfo(m_target.filePath(QStringLiteral("v.txt"))).isSymLink());
    EXPECT_EQ(read(m_target.filePath(QStringLiteral("v.txt"))), QByteArrayLiteral("NEW"));
}

} // namespace
} // namespace ltt::workspace
