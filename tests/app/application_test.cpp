/*
 * Starts the built application as a separate process and judges it from outside, by its log file,
 * output, exit code, mapped libraries and the files it leaves. Each run gets a temporary home, and
 * its variables and files have to be prepared before start(), because the process receives its
 * environment there. A test then waits for a log line or for the end of the process, and stops a
 * run that is still going with a termination signal. The cases cover which settings a run accepts,
 * the order of work at start, which window opens and the permissions of everything kept on disk.
 */
#include "local-backend/local_backend.h"
#include "support/spin.h"
#include "support/test_paths.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The application binary, offscreen, with a home and data folder of its own.
class RunningApplication {
public:
    explicit RunningApplication(const QString& baseUrl)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Home and data folder both lie in the temporary folder, so a run neither reads nor
        // changes the data of the person running the tests, and nothing is left once this object
        // is gone.
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("share")));
        if (!baseUrl.isEmpty())
            env.insert(QStringLiteral("BASE_URL"), baseUrl);
        env.insert(QStringLiteral("LOG_COLLECTOR_HOST"), QString());
        // The test process may have these set itself, and the child would inherit them. Without
        // them the run behaves as an ordinary one until makeDevelopmentRun() is called.
        env.remove(QStringLiteral("LTT_UNIT_TEST"));
        env.remove(QStringLiteral("LTT_DEVELOPMENT"));
        m_env = env;
        // Error output is merged in, so a message is found by output() whichever stream it was
        // written to.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
    }

    // A variable of the run; an empty value removes it.
    void setVariable(const QString& name, const QString& value)
    {
        if (value.isEmpty())
            m_env.remove(name);
        else
            m_env.insert(name, value);
    }
    // A developer's run, which keeps its data in "data_dev".
    void makeDevelopmentRun()
    {
        m_env.insert(QStringLiteral("LTT_DEVELOPMENT"), QStringLiteral("1"));
        // Has to change together with the variable: dataFile(), and through it logs() and log(),
        // would otherwise look in the folder of an ordinary run.
        m_dataFolder = QStringLiteral("data_dev/");
    }
    // A folder of the run's home, for the run's working folder.
    QString homeFile(const QString& name) const { return m_home.filePath(name); }

    // The run's data folder.
    QString dataFile(const QString& name) const
    {
        // For example, "logs/app.log" becomes "share/lantuotuo/data/logs/app.log" under the
        // temporary home, or "data_dev" in a development run. An empty name gives the folder
        // itself, which the tests use to create it.
        return m_home.filePath(QStringLiteral("share/lantuotuo/") + m_dataFolder + name);
    }

    // Names an environment file that does not exist in the new home, so the run's settings come
    // from the variables alone.
    void start() { start({QStringLiteral("--env"), m_home.filePath(QStringLiteral("none.env"))}); }
    void start(const QStringList& arguments, const QString& workingFolder = {})
    {
        // The environment is handed over here, so a variable changed after the start does not
        // reach the running process.
        m_process.setProcessEnvironment(m_env);
        if (!workingFolder.isEmpty())
            m_process.setWorkingDirectory(workingFolder);
        m_process.start(ltt::test::buildPath(QStringLiteral("src/app/lantuotuo")), arguments);
        // A failed assertion returns only from this function and not from the test that called it.
        // The test goes on, and its next wait for the log fails as well.
        ASSERT_TRUE(m_process.waitForStarted(30000));
    }

    // Waits for the process to end by itself; false when it still runs after `timeoutMs`.
    bool ends(int timeoutMs = 60000)
    {
        const bool ended = m_process.waitForFinished(timeoutMs);
        // readAll() empties the process's buffer, so everything read is collected in m_output.
        // Later checks and failure messages then see the output from the beginning.
        m_output += m_process.readAll();
        return ended;
    }

    // Waits until the local log holds `text`.
    bool logs(const QString& text, int timeoutMs = 60000)
    {
        QElapsedTimer clock;
        clock.start();
        // Gives up as soon as the process is gone, so a run that dies early does not cost the
        // whole timeout.
        while (clock.elapsed() < timeoutMs && m_process.state() == QProcess::Running) {
            // Opened anew in each round, since the file may not exist yet and grows while the run
            // goes on.
            QFile log(dataFile(QStringLiteral("logs/app.log")));
            if (log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text))
                return true;
            // Paces the loop at up to 100 ms a round. It also lets QProcess notice that the child
            // has ended, as no event loop runs here to tell it.
            m_process.waitForReadyRead(100);
            m_output += m_process.readAll();
        }
        return false;
    }

    // Empty when the run never got as far as writing a log, as may happen with a run that refuses
    // to start.
    QString log() const
    {
        QFile file(dataFile(QStringLiteral("logs/app.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QProcess& process() { return m_process; }
    QByteArray output() { return m_output += m_process.readAll(); }

private:
    QTemporaryDir m_home;
    QProcessEnvironment m_env;
    QString m_dataFolder = QStringLiteral("data/");
    QProcess m_process;
    QByteArray m_output;
};

TEST(Application, startsOffscreenAndQuitsCleanlyWhenAskedToStop)
{
    // No back end is started for this test, so the sign-in window has to open without one.
    RunningApplication app(QStringLiteral("http://127.0.0.1:9"));
    app.start();
    // The window opens after the termination handler is in place, so the signal reaches a running
    // event loop however slowly the process started.
    ASSERT_TRUE(app.logs(QStringLiteral("[MainWindowTask] signIn window open"))) << app.output().constData();
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(30000));
    // A process that the signal itself ended would be reported as a crash. A normal exit with code
    // 0 means that the application caught the signal and left its event loop.
    EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process().exitCode(), 0) << app.output().constData();
}

// Stops a run that started, so that a failed expectation leaves no process behind.
void stopIfRunning(RunningApplication& app)
{
    if (app.process().state() == QProcess::NotRunning)
        return;
    app.process().terminate();
    if (!app.process().waitForFinished(30000))
        app.process().kill();
}

TEST(Application, outsideADevelopmentRunRefusesToStartWithASettingThatSendsSecretsAstray)
{
    // 0.0.0.0 names no loopback host, and a program that went on would reach nothing off this
    // machine with it.
    const struct {
        // The rows differ in the setting that is refused, and the output has to name it. The empty
        // sites value of the first row removes that variable, which leaves the back end's address
        // as the only cause.
        const char* baseUrl;
        const char* creatorSites;
        const char* named;
    } rows[] = {
        {"http://0.0.0.0:9", "", "BASE_URL"},
        {"http://127.0.0.1:9", "http://127.0.0.1:9", "CREATOR_SITES_URL"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.named);
        RunningApplication app(QString::fromLatin1(row.baseUrl));
        app.setVariable(QStringLiteral("CREATOR_SITES_URL"), QString::fromLatin1(row.creatorSites));
        app.start();
        // The result is kept and the process stopped before the assertion, because a failing
        // assertion leaves the test at once and would skip the clean-up.
        const bool ended = app.ends();
        stopIfRunning(app);
        ASSERT_TRUE(ended) << app.output().constData();
        EXPECT_NE(app.process().exitCode(), 0);
        EXPECT_TRUE(app.output().contains(row.named)) << app.output().constData();
        EXPECT_FALSE(app.log().contains(QStringLiteral("window open"))) << app.log().toStdString();
    }
}

TEST(Application, aDevelopmentRunStartsWithThePlainHttpBackEndAndSitesOfTheMachine)
{
    // The values refused in the test above, now given together. The development variable alone
    // makes the difference.
    RunningApplication app(QStringLiteral("http://0.0.0.0:9"));
    app.makeDevelopmentRun();
    app.setVariable(QStringLiteral("CREATOR_SITES_URL"), QStringLiteral("http://127.0.0.1:9"));
    app.start();
    EXPECT_TRUE(app.logs(QStringLiteral("[MainWindowTask] signIn window open"))) << app.output().constData();
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(30000));
    EXPECT_EQ(app.process().exitCode(), 0);
}

TEST(Application, theEnvironmentFileOfTheWorkingFolderCountsOnlyInADevelopmentRun)
{
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development);
        // The braces matter: with round ones this line would declare a function. The empty address
        // means that BASE_URL is meant to come from the file written below.
        RunningApplication app {QString()};
        QDir().mkpath(app.homeFile(QStringLiteral("work")));
        QFile env(app.homeFile(QStringLiteral("work/.env")));
        ASSERT_TRUE(env.open(QIODevice::WriteOnly));
        env.write("BASE_URL=http://127.0.0.1:9\nLOG_COLLECTOR_HOST=\n");
        // Closing writes the buffered text to disk, which has to happen before the run reads the
        // file.
        env.close();
        if (development)
            app.makeDevelopmentRun();
        // Started without the --env argument, so that the program is left to deal with the file in
        // its working folder.
        app.start({}, app.homeFile(QStringLiteral("work")));
        if (development) {
            EXPECT_TRUE(app.logs(QStringLiteral("[MainWindowTask] signIn window open"))) << app.output().constData();
            stopIfRunning(app);
            continue;
        }
        // Unread, the file leaves the run without a back end, which it refuses.
        const bool ended = app.ends();
        stopIfRunning(app);
        ASSERT_TRUE(ended) << app.output().constData();
        EXPECT_TRUE(app.output().contains("BASE_URL")) << app.output().constData();
    }
}

// The libraries the process has mapped, by file name.
QString mappedLibraries(qint64 pid)
{
    // Linux lists each mapping of a process here, with the path of the mapped file. A library that
    // was loaded shows up by its file name in the returned text.
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) ? QString::fromUtf8(maps.readAll()) : QString();
}

TEST(Application, paintsItsWindowBeforeItLoadsTheBrowserEngineFromBesideTheExecutable)
{
    RunningApplication app(QStringLiteral("http://127.0.0.1:9"));
    app.start();
    // Waits for a late step of the start, so that the log read next already holds the lines that
    // come before it.
    ASSERT_TRUE(app.logs(QStringLiteral("[Browser] engine loaded from"))) << app.output().constData() << app.log().toStdString();
    const QString log = app.log();
    const qsizetype painted = log.indexOf(QStringLiteral("[MainWindowTask] first paint"));
    // Has to be checked first: a missing line gives -1, which is smaller than any position and
    // would pass the comparison below. A later step missing from the log fails there by itself, as
    // its -1 is not above the paint's position.
    ASSERT_NE(painted, -1) << log.toStdString();
    // The steps whose work the first frame does not need.
    for (const QString& later : {QStringLiteral("[Browser] engine loaded from"), QStringLiteral("【网络状态】")})
        EXPECT_LT(painted, log.indexOf(later)) << later.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(log.contains(ltt::test::buildPath(QStringLiteral("src/app/")))) << log.toStdString();
    // Nothing at start plays a video or exports a PDF.
    const QString mapped = mappedLibraries(app.process().processId());
    // Both libraries are expected to be loaded on first use, so finding one mapped here means that
    // something pulled it in during the start.
    EXPECT_FALSE(mapped.contains(QStringLiteral("libmpv")));
    EXPECT_FALSE(mapped.contains(QStringLiteral("libpodofo")));
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(30000));
    EXPECT_EQ(app.process().exitCode(), 0);
}

TEST(Application, opensTheSignInWindowWithoutAStoredUserAndTheMainWindowWithAValidOne)
{
    ltt::backend::LocalBackend backend;
    ASSERT_GT(backend.start(), 0);
    const QString base = QString::fromStdString(backend.baseUrl());
    const struct {
        bool storedUser;
        const char* line;
    } rows[] = {{false, "[MainWindowTask] signIn window open"}, {true, "[MainWindowTask] main window open"}};
    for (const auto& row : rows) {
        RunningApplication app(base);
        if (row.storedUser) {
            // Opening a file for writing does not create its folder, and the application has not
            // run yet to make it.
            QDir().mkpath(app.dataFile(QString()));
            // Closed at the end of this block, which writes it out before the run starts and reads
            // it.
            QFile settings(app.dataFile(QStringLiteral("settings.ini")));
            ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
            // The user is a JSON object inside a quoted INI value, so its quotes are escaped
            // twice. The three backslashes and the quote in the source put \" into the file, and
            // reading the settings turns that into a plain quote.
            settings.write(QByteArray("[General]\nukeyprod=\"{\\\"uuid\\\": \\\"") + ltt::backend::LocalBackend::kDemoUserId
                           + "\\\", \\\"username\\\": \\\"demo\\\", \\\"token\\\": \\\"" + ltt::backend::LocalBackend::kDemoToken
                           + "\\\"}\"\n");
        }
        app.start();
        EXPECT_TRUE(app.logs(QString::fromLatin1(row.line))) << row.line << "\n" << app.output().constData();
        app.process().terminate();
        ASSERT_TRUE(app.process().waitForFinished(30000));
        EXPECT_EQ(app.process().exitCode(), 0);
    }
}

// What a signed-in run leaves in its folders (settings, log, database, caches), whatever the
// umask it was started with.
TEST(Application, everythingASignedInRunKeepsIsItsUsersAlone)
{
    ltt::backend::LocalBackend backend;
    ASSERT_GT(backend.start(), 0);
    RunningApplication app(QString::fromStdString(backend.baseUrl()));
    QDir().mkpath(app.dataFile(QString()));
    QFile settings(app.dataFile(QStringLiteral("settings.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QByteArray("[General]\nukeyprod=\"{\\\"uuid\\\": \\\"") + ltt::backend::LocalBackend::kDemoUserId
                   + "\\\", \\\"username\\\": \\\"demo\\\", \\\"token\\\": \\\"" + ltt::backend::LocalBackend::kDemoToken
                   + "\\\"}\"\n");
    settings.close();
    // A child inherits the umask. With 022, files created with the usual modes would come out as
    // 0644 and folders as 0755, readable by others, so the strict modes below must be the
    // application's own doing. The old value is put back right after the start, since it holds for
    // the whole test process.
    const mode_t previous = ::umask(022);
    app.start();
    ::umask(previous);
    ASSERT_TRUE(app.logs(QStringLiteral("[MainWindowTask] main window open"))) << app.output().constData();
    const QString database = app.homeFile(QStringLiteral("share/lantuotuo/db/%1.db").arg(QString::fromLatin1(ltt::backend::LocalBackend::kDemoUserId)));
    // The database may appear only after the window opens. Stopping the run earlier could leave it
    // out of the check.
    EXPECT_TRUE(ltt::test::spinUntil([&] { return QFileInfo::exists(database); }, 60'000));
    app.process().terminate();
    ASSERT_TRUE(app.process().waitForFinished(30000));

    // Starts above the data folder, so that the database folder beside it is walked too. The run
    // has ended by now, so no file comes or goes during the walk.
    const QString root = app.homeFile(QStringLiteral("share/lantuotuo"));
    QStringList seen;
    // Hidden and System bring in dot files, sockets and broken links, which the iterator would
    // otherwise pass over without a word.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat status {};
        // lstat looks at a link itself and not at its target, so a broken link does not make the
        // call fail.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        // Keeps the set-user, set-group and sticky bits along with the permissions, so a folder
        // with mode 02700 would not pass as 0700.
        const int mode = int(status.st_mode & 07777);
        EXPECT_EQ(mode, S_ISDIR(status.st_mode) ? 0700 : 0600) << path.toStdString();
        seen << QDir(root).relativeFilePath(path);
    }
    // An empty tree would pass the loop without a single check. Finding the log and the database
    // shows that the walk reached what the run wrote.
    EXPECT_TRUE(seen.contains(QStringLiteral("data/logs/app.log"))) << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(seen.contains(QDir(root).relativeFilePath(database))) << seen.join(QLatin1Char(' ')).toStdString();
}

} // namespace
