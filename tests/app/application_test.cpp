#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(Application, startsOffscreenAndQuitsCleanlyWhenAskedToStop)
{
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("share")));
    env.insert(QStringLiteral("BASE_URL"), QStringLiteral("http://127.0.0.1:9"));
    env.remove(QStringLiteral("LTT_UNIT_TEST"));
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(LTT_APP_BINARY), {QStringLiteral("--env"), home.filePath(QStringLiteral("none.env"))});
    ASSERT_TRUE(app.waitForStarted(5000));
    // Still running after a moment: the window is up and the event loop turns.
    EXPECT_FALSE(app.waitForFinished(1500)) << app.readAll().constData();
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(5000));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().constData();
}

} // namespace
