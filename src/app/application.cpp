#include "app/application.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/logging.h"
#include "shell/main_window.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ltt {

namespace {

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

QString findEnvironmentFile(const QString& given)
{
    if (!given.isEmpty())
        return given;
    const QString beside = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral(".env"));
    if (QFileInfo::exists(beside))
        return beside;
    return QDir::current().absoluteFilePath(QStringLiteral(".env"));
}

} // namespace

int runApplication(int argc, char** argv)
{
    // Layout numbers are logical pixels at scale 1, whatever the screen says.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_SCALE_FACTOR", "1");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lantuotuo"));
    QApplication::setApplicationDisplayName(QStringLiteral("岚拓拓"));
    QApplication::setApplicationVersion(applicationVersion());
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

    if (parser.isSet(integrationOption))
        setCurrentIntegrationMode(IntegrationMode::integrationTest);

    QString error;
    const QString envPath = findEnvironmentFile(parser.value(envOption));
    if (!AppConfig::instance().loadFile(envPath, &error)) {
        // Without a file the process environment still supplies the keys.
        AppConfig::instance().loadText(QString());
        logWarn(QStringLiteral("[App] %1").arg(error));
    }
    LogSink::setLocalFile(AppPaths::dataPath(QStringLiteral("logs/app.log")));
    LogSink::setCollector(AppConfig::instance().value(AppConfig::kLogCollectorHost),
                          AppConfig::instance().value(AppConfig::kLogCollectorPort).toInt());

    MainWindow window;
    window.show();
    const int code = QApplication::exec();
    LogSink::flush();
    return code;
}

} // namespace ltt
