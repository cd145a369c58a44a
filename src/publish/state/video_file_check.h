#pragma once

// Whether a file can be a video work's video: it is checked when it is chosen, and again before
// a post is published, so that a file the sites cannot take (empty, not a video, no length) never
// reaches them as a success. The file's bytes are looked at by the video probe the composition
// root installs (FFmpeg); without one only a missing or empty file is refused.

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ltt::desktop {
struct VideoProbe;
}

namespace ltt::publish {

using VideoFileProbe = std::function<QCoro::Task<desktop::VideoProbe>(QString path)>;
void setVideoFileProbe(VideoFileProbe probe);

// Why the file at `path` cannot be used as a video, as the user reads it with the file's name;
// none when it can.
[[nodiscard]] QCoro::Task<std::optional<QString>> videoFileProblem(QString path);

} // namespace ltt::publish
