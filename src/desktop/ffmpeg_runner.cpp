/*
 * Finds or downloads the ffmpeg program, runs it as a child process and turns its output into JPEG
 * frames or a probe of a video. Captures and probes first await prepare(), which yields a program
 * path, then hand a process and an argument list to runToEnd and judge the exit status and the
 * collected output themselves. Failures surface as FfmpegError, or as DownloadError from the
 * download. The free functions at the end build a new runner for each call, so the table of
 * verified programs is static and outlives the runners.
 */
#include "desktop/ffmpeg_runner.h"

#include "core/app_config.h"
#include "core/app_paths.h"
#include "core/logging.h"
#include "desktop/file_download.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>

#include <cstdio>

namespace ltt::desktop {

namespace {

// A full static build of the program is about 130 MB.
constexpr qint64 kMaxProgramBytes = 320 * 1024 * 1024;

// FFmpeg's own chatter goes to the console only, never to the log files or the collector.
void consoleLine(const QString& line)
{
    // Written as bytes with a length, so a percent sign in FFmpeg's output is never taken for a
    // format. The flush makes each line appear at once even when stdout is a pipe.
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Lower-case hex digest, read through the hash piece by piece instead of loading the file whole. A
// file that cannot be opened or read gives an empty string, which cannot match, since
// prepareDownloaded refuses an empty pin beforehand.
QString sha256OfFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// A downloaded program checked once per run, unless it changed on disk since.
struct Verified {
    // No file has size -1, so the default entry that a lookup returns for an unknown path never
    // counts as verified.
    qint64 size = -1;
    QDateTime modified;
};
QHash<QString, Verified>& verifiedPrograms()
{
    // Only the coroutines touch this table; the hashing worker is given a path and returns a
    // digest, so no lock is taken.
    static QHash<QString, Verified> table;
    return table;
}

bool isJpeg(const QByteArray& bytes)
{
    // A JPEG starts with the bytes FF D8. The casts matter where char is signed: 0xFF would
    // otherwise compare as -1. Only the start is checked, so this tells a picture from other
    // output, not a whole picture from a cut one.
    return bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8;
}

// Starts FFmpeg and waits for its end within `bound`: a start that fails and a run past the bound
// (killed) throw; the exit status and code are the caller's to read. Its arguments are taken by
// value, since a caller hands them over as temporaries.
QCoro::Task<void> runToEnd(QProcess& process, QString program, QStringList arguments, std::chrono::milliseconds bound)
{
    // An argument list, never a shell: blanks and quotes in the path reach FFmpeg as they are.
    const bool started = co_await qCoro(process).start(program, arguments, QIODevice::ReadOnly);
    if (!started)
        throw FfmpegError(QStringLiteral("FFmpeg could not be started: ") + process.errorString());
    const int timeoutMs = int(bound.count());
    const bool finished = co_await qCoro(process).waitForFinished(timeoutMs);
    if (!finished) {
        // After the kill, up to two seconds are given for the process to end, so that the caller
        // does not normally destroy a QProcess that is still running.
        process.kill();
        co_await qCoro(process).waitForFinished(2000);
        throw FfmpegError(QStringLiteral("FFmpeg did not finish within %1 ms").arg(timeoutMs));
    }
}

} // namespace

FfmpegSettings FfmpegSettings::fromConfig()
{
    FfmpegSettings settings;
    const AppConfig& config = AppConfig::instance();
    // Without a loaded configuration the defaults stand: search the PATH, and no download.
    if (!config.isLoaded())
        return settings;
    settings.program = config.value(kProgramKey, QString());
    const QString url = config.value(kDownloadUrlKey, QString());
    if (!url.isEmpty())
        settings.downloadUrl = QUrl(url);
    // Blanks around a pasted digest would make every comparison fail.
    settings.pinnedSha256 = config.value(kSha256Key, QString()).trimmed().toLower();
    return settings;
}

FfmpegRunner::FfmpegRunner(FfmpegSettings settings) : m_settings(std::move(settings)) {}

// With -ss before -i FFmpeg seeks in the input; placed after it, everything up to that second
// would be decoded and thrown away. The picture goes to pipe:1, standard output, as mjpeg, which
// is what isJpeg expects. For second 5 the list begins -ss 5 -i, then the path.
QStringList FfmpegRunner::frameArguments(const QString& videoPath, int seconds)
{
    return {QStringLiteral("-ss"), QString::number(seconds), QStringLiteral("-i"), videoPath,
            QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-q:v"), QStringLiteral("3"),
            QStringLiteral("-f"), QStringLiteral("image2pipe"), QStringLiteral("-c:v"), QStringLiteral("mjpeg"),
            QStringLiteral("pipe:1")};
}

// Mapping 0:v:0 makes FFmpeg fail on a file without a video stream instead of settling for its
// audio. The null format decodes the frame and discards it, so the exit code and the text on
// standard error are the whole result.
QStringList FfmpegRunner::probeArguments(const QString& videoPath)
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-i"), videoPath,
            QStringLiteral("-map"), QStringLiteral("0:v:0"), QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")};
}

VideoProbe FfmpegRunner::readProbe(const QString& report, int exitCode)
{
    VideoProbe probe;
    // "Duration: 00:01:05.50" gives 0 * 3600 + 1 * 60 + 5.5 = 65.5 seconds. A container of unknown
    // length prints N/A, which does not match, and the duration stays 0.
    static const QRegularExpression duration(QStringLiteral("Duration: (\\d+):(\\d{2}):(\\d{2}(?:\\.\\d+)?)"));
    if (const QRegularExpressionMatch found = duration.match(report); found.hasMatch())
        probe.durationSeconds = found.captured(1).toDouble() * 3600 + found.captured(2).toDouble() * 60 + found.captured(3).toDouble();
    // Accepts what FFmpeg puts between the stream number and the type, as in "Stream #0:0(und):
    // Video:", but does not cross a line end, so an audio stream's line cannot borrow the type of
    // the next one.
    static const QRegularExpression videoStream(QStringLiteral("Stream #\\d+:\\d+[^\\n]*: Video:"));
    probe.hasVideoStream = videoStream.match(report).hasMatch();
    probe.decodes = exitCode == 0 && probe.hasVideoStream;
    if (!probe.decodes) {
        // FFmpeg's last line says why it gave up ("Invalid data found when processing input").
        const QStringList lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        probe.problem = lines.isEmpty() ? QStringLiteral("FFmpeg exited with code %1").arg(exitCode) : lines.back().trimmed();
    }
    return probe;
}

// The file is named ffmpeg whatever the download address calls it, so a changed address alone does
// not replace a program already present.
QString FfmpegRunner::downloadedProgramPath() const
{
    const QString folder = m_settings.downloadFolder.isEmpty()
        ? QDir(AppPaths::dataDirectory()).absoluteFilePath(QStringLiteral("ffmpeg"))
        : m_settings.downloadFolder;
    return QDir(folder).absoluteFilePath(QStringLiteral("ffmpeg"));
}

// Tries the configured program, then the search path, then the download, and takes the first that
// exists. A configured program that is unusable is only warned about, so a wrong setting falls
// through to the next source. This runs before each capture and probe.
QCoro::Task<QString> FfmpegRunner::prepare()
{
    QString program;
    if (!m_settings.program.isEmpty()) {
        const QFileInfo configured(m_settings.program);
        if (configured.isFile() && configured.isExecutable())
            program = configured.absoluteFilePath();
        else
            logWarn(QStringLiteral("[FFmpeg] the configured program %1 is not an executable file").arg(m_settings.program));
    }
    // An empty search path makes findExecutable use the PATH of the environment.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"), m_settings.searchPath);
    if (program.isEmpty())
        program = co_await prepareDownloaded();
    logDebug(QStringLiteral("【应用初始化 FFmpeg 成功】：") + program);
    co_return program;
}

QCoro::Task<QString> FfmpegRunner::prepareDownloaded()
{
    const QString path = downloadedProgramPath();
    // A file left by an earlier run is used even without a download address, but it needs the pin
    // as much as a new one.
    const bool present = QFileInfo(path).isFile();
    if (!present && m_settings.downloadUrl.isEmpty())
        throw FfmpegError(QStringLiteral("no FFmpeg program: none configured, none on the PATH, no download address"));
    // A program that will be executed is only taken from a pinned, authenticated source.
    if (m_settings.pinnedSha256.isEmpty())
        throw FfmpegError(QStringLiteral("no pinned SHA-256 for the downloaded FFmpeg program; it is not run"));
    if (!present) {
        const QUrl& url = m_settings.downloadUrl;
        if (url.scheme() != QLatin1String("https") && !isLoopbackUrl(url))
            throw FfmpegError(QStringLiteral("the FFmpeg download address must be https: %1").arg(redactUrl(url)));
        co_await downloadToFile(url, path, kMaxProgramBytes, std::chrono::minutes(2));
        // The download leaves the file readable and writable by its owner only; without the
        // execute bit it could not be started.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    const QFileInfo info(path);
    const Verified known = verifiedPrograms().value(path);
    // Same size and same modification time as when it was last verified: the digest is not
    // computed again. A change to either leads to a new hash.
    if (known.size == info.size() && known.modified == info.lastModified())
        co_return path;

    // Hashed on a worker thread, since reading a program of over a hundred megabytes would hold up
    // the event loop.
    const QString digest = co_await QtConcurrent::run(sha256OfFile, path);
    if (digest.compare(m_settings.pinnedSha256, Qt::CaseInsensitive) != 0) {
        verifiedPrograms().remove(path);
        // With the file gone, the next call finds nothing present and downloads again if it has an
        // address.
        QFile::remove(path);
        logError(QStringLiteral("【FFmpeg 校验失败】：the downloaded program does not match the pinned SHA-256 and was deleted:"), path);
        throw FfmpegError(QStringLiteral("the downloaded FFmpeg program failed its SHA-256 check"));
    }
    verifiedPrograms().insert(path, Verified {info.size(), info.lastModified()});
    co_return path;
}

QCoro::Task<QByteArray> FfmpegRunner::captureFrame(QString videoPath, int seconds)
{
    const QString program = co_await prepare();

    QProcess process;
    QByteArray picture;
    // Connected before the start, so output is gathered from the first byte. The lambdas refer to
    // locals of this coroutine, which stay alive while the run is awaited.
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process,
                     [&] { picture += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&] {
        consoleLine(QStringLiteral("FFmpeg stderr: ") + QString::fromUtf8(process.readAllStandardError()));
    });

    auto run = runToEnd(process, program, frameArguments(videoPath, seconds), m_settings.runTimeout);
    co_await std::move(run);
    // Takes what arrived after the last signal. Reading empties the buffer, so nothing is added
    // twice.
    picture += process.readAllStandardOutput();
    const QByteArray restOfErrors = process.readAllStandardError();
    if (!restOfErrors.isEmpty())
        consoleLine(QStringLiteral("FFmpeg stderr: ") + QString::fromUtf8(restOfErrors));

    // Checked before the exit code, which means nothing after a crash.
    if (process.exitStatus() == QProcess::CrashExit) {
        consoleLine(QStringLiteral("FFmpeg exit code: crashed"));
        throw FfmpegError(QStringLiteral("FFmpeg crashed"));
    }
    const int code = process.exitCode();
    consoleLine(QStringLiteral("FFmpeg exit code: %1").arg(code));
    if (code != 0)
        throw FfmpegError(QStringLiteral("FFmpeg exited with code %1").arg(code));
    // Exit code 0 does not prove a picture: for a second past the end of the video FFmpeg can
    // finish normally without writing a frame.
    if (!isJpeg(picture)) {
        const QString error = picture.isEmpty() ? QStringLiteral("no picture on standard output")
                                                : QStringLiteral("standard output is not a JPEG picture");
        consoleLine(QStringLiteral("Error capturing frame at time %1: %2").arg(seconds).arg(error));
        throw FfmpegError(QStringLiteral("FFmpeg gave %1 at %2 s").arg(error).arg(seconds));
    }
    co_return picture;
}

// Unlike captureFrame, a non-zero exit code does not throw here: it goes to readProbe with the
// report and becomes a probe that does not decode.
QCoro::Task<VideoProbe> FfmpegRunner::probeVideo(QString videoPath)
{
    const QString program = co_await prepare();

    QProcess process;
    QByteArray report;
    QObject::connect(&process, &QProcess::readyReadStandardError, &process, [&] { report += process.readAllStandardError(); });
    auto run = runToEnd(process, program, probeArguments(videoPath), m_settings.runTimeout);
    co_await std::move(run);
    // The end of the report matters most, as readProbe takes the problem from its last line.
    report += process.readAllStandardError();
    if (process.exitStatus() == QProcess::CrashExit)
        throw FfmpegError(QStringLiteral("FFmpeg crashed"));
    co_return readProbe(QString::fromUtf8(report), process.exitCode());
}

// The result has one frame per entry, at the same index, and a repeated second is captured again.
// An empty list returns at once without looking for the program. When one capture throws, the
// frames already taken are lost.
QCoro::Task<std::vector<QByteArray>> FfmpegRunner::captureFrames(QString videoPath, std::vector<int> seconds)
{
    std::vector<QByteArray> frames;
    frames.reserve(seconds.size());
    for (int second : seconds)
        frames.push_back(co_await captureFrame(videoPath, second));
    co_return frames;
}

QCoro::Task<QString> prepareFfmpeg()
{
    // The runner lives in this coroutine's frame, so it outlasts the task, which uses the runner's
    // settings while suspended. The three functions below rely on the same.
    FfmpegRunner runner;
    auto preparing = runner.prepare();
    auto program = co_await std::move(preparing);
    co_return program;
}

QCoro::Task<QByteArray> captureVideoFrame(QString videoPath, int seconds)
{
    FfmpegRunner runner;
    auto capturing = runner.captureFrame(std::move(videoPath), seconds);
    auto frame = co_await std::move(capturing);
    co_return frame;
}

QCoro::Task<std::vector<QByteArray>> captureVideoFrames(QString videoPath, std::vector<int> seconds)
{
    FfmpegRunner runner;
    auto capturing = runner.captureFrames(std::move(videoPath), std::move(seconds));
    auto frames = co_await std::move(capturing);
    co_return frames;
}

QCoro::Task<VideoProbe> probeVideoFile(QString videoPath)
{
    FfmpegRunner runner;
    auto probing = runner.probeVideo(std::move(videoPath));
    auto probe = co_await std::move(probing);
    co_return probe;
}

} // namespace ltt::desktop
