#include "app/application.h"

#include "app/app_launcher.h"
#include "app/font_configuration.h"
#include "app/start_refusal.h"
#include "core/app_config.h"
#include "core/logging.h"
#include "core/process_memory.h"
#include "core/relaunch.h"
#include "core/service_registry.h"
#include "desktop/browser_engine_setup.h"
#include "kit/rich_text.h"
#include "workspace/view_title_committer.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <clocale>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ltt {

namespace {

QElapsedTimer& startClock()
{
    static QElapsedTimer clock;
    return clock;
}

int g_signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGINT and SIGTERM end the event loop normally, so windows and stores close as on a quit.
void quitOnTerminationSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] auto got = ::read(g_signalPipe[0], &byte, 1);
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The file shipped beside the program, or the one named with --env. The working folder is
// someone else's as often as not (a download folder, a shared drive): a file there would choose
// where the token goes and which FFmpeg runs, so it counts only in a developer's run.
QString findEnvironmentFile(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".env"));
    if (QFileInfo::exists(beside) || !isDevelopmentRun())
        return beside;
    return QDir::current().absoluteFilePath(QStringLiteral(".env"));
}

// A refusal goes to the console and, where a person may have started the program from a menu,
// to a message box; then the program ends without opening anything.
int refuseToStart(const QString& reason)
{
    writeConsoleLine(QStringLiteral("岚拓拓 cannot start: ") + reason);
    logError(QStringLiteral("[App] refusing to start:"), reason);
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, QStringLiteral("岚拓拓"), reason);
    LogSink::flush();
    return 2;
}

// Layout numbers are logical pixels at scale 1, whatever the screen says. Must be in place before
// the application object exists.
void fixScaleFactor()
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");
    qunsetenv("QT_SCREEN_SCALE_FACTORS");
    qunsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

// The steps' dispose (window geometry, timers) and the services' dispose still run after the
// event loop ended; a dispose that waits gets a short loop of its own.
void shutDown()
{
    // A field that commits on leaving (a work's title) is left as the window goes, and what it
    // hands over is stored before anything is disposed.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    workspace::ViewTitleCommitter::finishCommits(std::chrono::seconds(3));
    if (auto launcher = registeredLauncher()) {
        QEventLoop loop;
        bool done = false;
        [[maybe_unused]] auto disposal = [](std::shared_ptr<AppLauncher> launcher, bool& done,
                                            QEventLoop& loop) -> QCoro::Task<void> {
            co_await launcher->disposeTasks();
            done = true;
            loop.quit();
        }(launcher, done, loop);
        if (!done) {
            QTimer::singleShot(3000, &loop, &QEventLoop::quit);
            loop.exec();
        }
        clearRegisteredLauncher();
    }
    setRelaunchHandler(nullptr);
    ServiceRegistry::instance().reset();
}

} // namespace

long long msSinceStart()
{
    return startClock().isValid() ? startClock().elapsed() : 0;
}

int runApplication(int argc, char** argv)
{
    startClock().start();
    useOneMallocArena();
    fixScaleFactor();
    // Web pages render through OpenGL.
    desktop::prepareForBrowserEngine();
    // Before anything measures text, which would start fontconfig its own, longer way.
    loadFontConfiguration();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lantuotuo"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚拓拓"));
    QApplication::setApplicationVersion(applicationVersion());
    installPlainTextPolicy();
    // A relaunch closes the window before it opens the next; quitting is the window's decision.
    QApplication::setQuitOnLastWindowClosed(false);
    // libmpv refuses any other numeric locale.
    std::setlocale(LC_NUMERIC, "C");
    quitOnTerminationSignals(app);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption envOption(QStringLiteral("env"), QStringLiteral("The environment file to read."),
                                 QStringLiteral("path"));
    QCommandLineOption integrationOption(QStringLiteral("integration-test"),
                                         QStringLiteral("Run in integration-test mode (data in ./.sandbox)."));
    parser.addOption(envOption);
    parser.addOption(integrationOption);
    parser.process(app);

    QString error;
    const QString envPath = findEnvironmentFile(parser.value(envOption));
    if (!AppConfig::instance().loadFile(envPath, &error)) {
        // Without a file the process environment still supplies the keys.
        AppConfig::instance().loadText(QString());
        logWarn(QStringLiteral("[App] %1").arg(error));
    }
    LogSink::setCollector(AppConfig::instance().value(AppConfig::kLogCollectorHost, QString()),
                          AppConfig::instance().value(AppConfig::kLogCollectorPort, QStringLiteral("10000")).toInt());

    const IntegrationMode mode = parser.isSet(integrationOption) ? IntegrationMode::integrationTest
                                                                 : integrationModeFromEnvironment();
    setCurrentIntegrationMode(mode);
    if (const QString refusal = startRefusal(mode); !refusal.isEmpty())
        return refuseToStart(refusal);

    installFeatures();
    installRelaunchHandler();
    (void)launchApp(std::make_shared<AppLauncher>(), mode);

    const int code = QApplication::exec();
    shutDown();
    LogSink::flush();
    return code;
}

} // namespace ltt
