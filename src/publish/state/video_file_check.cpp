/*
 * Judges a video file in steps of rising cost: presence and size from the file system first, then
 * stream, decoding and duration from the installed probe. The probe is one setting shared by the
 * whole program, and a later call of setVideoFileProbe replaces it.
 */
#include "publish/state/video_file_check.h"

#include "core/logging.h"
#include "desktop/ffmpeg_runner.h"

#include <QFileInfo>

#include <exception>

namespace ltt::publish {

namespace {

VideoFileProbe& installedProbe()
{
    static VideoFileProbe probe;
    return probe;
}

// Both values go into one arg call, so a file name holding %2 is not taken for the second marker.
QString refusal(const QString& path, const QString& reason)
{
    return QStringLiteral("无法使用视频文件「%1」：%2").arg(QFileInfo(path).fileName(), reason);
}

} // namespace

void setVideoFileProbe(VideoFileProbe probe)
{
    installedProbe() = std::move(probe);
}

QCoro::Task<std::optional<QString>> videoFileProblem(QString path)
{
    const QFileInfo file(path);
    if (!file.isFile())
        co_return refusal(path, QStringLiteral("文件不存在"));
    if (file.size() == 0)
        co_return refusal(path, QStringLiteral("文件是空的"));
    // A copy, so that installing another probe during the wait cannot destroy the callable whose
    // task is still running.
    const VideoFileProbe probe = installedProbe();
    if (!probe)
        co_return std::nullopt;
    desktop::VideoProbe found;
    try {
        auto probing = probe(path);
        found = co_await std::move(probing);
    } catch (const std::exception& error) {
        // Without the probe the file cannot be judged; refusing every video would stop all
        // video work, so the post's own checks and the sites decide.
        logWarn(QStringLiteral("[publish] the video %1 could not be probed: %2").arg(path, QString::fromUtf8(error.what())));
        co_return std::nullopt;
    }
    if (!found.hasVideoStream || !found.decodes) {
        logWarn(QStringLiteral("[publish] the video %1 is not readable: %2").arg(path, found.problem));
        // A stream that is present but does not decode gets its own wording.
        co_return refusal(path, found.hasVideoStream ? QStringLiteral("视频画面无法读取") : QStringLiteral("文件中没有可读取的视频画面"));
    }
    if (found.durationSeconds <= 0) {
        logWarn(QStringLiteral("[publish] the video %1 tells no duration").arg(path));
        co_return refusal(path, QStringLiteral("读不出视频时长"));
    }
    co_return std::nullopt;
}

} // namespace ltt::publish
