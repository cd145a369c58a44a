#pragma once

// The FFmpeg program as a child process: one run per video frame, the picture read from its
// standard output. The program is the one a setting names, else "ffmpeg" on the PATH (Debian's
// package); only when neither exists and a download address is configured is it downloaded into
// the "ffmpeg" folder of the data folder, and then it runs only while its SHA-256 matches the
// pinned value.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <stdexcept>
#include <vector>

namespace ltt::desktop {

class FfmpegError : public std::runtime_error {
public:
    explicit FfmpegError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// What FFmpeg makes of a file as a video: whether a frame of its first video stream decodes, and
// how long the container says it plays. `problem` names what stood in the way, in FFmpeg's words.
struct VideoProbe {
    bool hasVideoStream = false;
    bool decodes = false;
    double durationSeconds = 0;
    QString problem;
};

struct FfmpegSettings {
    static constexpr const char* kProgramKey = "FFMPEG_PROGRAM";
    static constexpr const char* kDownloadUrlKey = "FFMPEG_DOWNLOAD_URL";
    static constexpr const char* kSha256Key = "FFMPEG_SHA256";

    QString program;          // a configured program; used when it is an executable file
    QStringList searchPath;   // folders searched for "ffmpeg"; empty means the PATH
    QUrl downloadUrl;         // https (or a loopback test server)
    QString pinnedSha256;     // hex digest the downloaded program must have
    QString downloadFolder;   // where the download goes; empty means "<data>/ffmpeg"
    std::chrono::milliseconds runTimeout = std::chrono::seconds(30);

    // From the configuration (the keys above), searching the PATH.
    static FfmpegSettings fromConfig();
};

class FfmpegRunner {
public:
    explicit FfmpegRunner(FfmpegSettings settings = FfmpegSettings::fromConfig());

    // The program to run, downloading and checking it when needed; sends the debug line
    // "【应用初始化 FFmpeg 成功】：" + path. Throws FfmpegError or DownloadError.
    [[nodiscard]] QCoro::Task<QString> prepare();

    // The JPEG bytes of the frame at `seconds`. A run succeeds only with exit code 0 and a
    // non-empty JPEG on standard output; a run longer than the time-out is killed.
    [[nodiscard]] QCoro::Task<QByteArray> captureFrame(QString videoPath, int seconds);
    // One run after another, in list order; the first failure ends the call.
    [[nodiscard]] QCoro::Task<std::vector<QByteArray>> captureFrames(QString videoPath, std::vector<int> seconds);

    // Decodes one frame of the first video stream, writing nothing. Throws FfmpegError only when
    // the program cannot be had or run; a file FFmpeg cannot read is a probe with its problem.
    [[nodiscard]] QCoro::Task<VideoProbe> probeVideo(QString videoPath);

    static QStringList frameArguments(const QString& videoPath, int seconds);
    static QStringList probeArguments(const QString& videoPath);
    // The probe as read from FFmpeg's report on standard error and its exit code.
    static VideoProbe readProbe(const QString& report, int exitCode);

private:
    QCoro::Task<QString> prepareDownloaded();
    QString downloadedProgramPath() const;

    FfmpegSettings m_settings;
};

// The same with the configured settings.
[[nodiscard]] QCoro::Task<QString> prepareFfmpeg();
[[nodiscard]] QCoro::Task<QByteArray> captureVideoFrame(QString videoPath, int seconds);
[[nodiscard]] QCoro::Task<std::vector<QByteArray>> captureVideoFrames(QString videoPath, std::vector<int> seconds);
[[nodiscard]] QCoro::Task<VideoProbe> probeVideoFile(QString videoPath);

} // namespace ltt::desktop
