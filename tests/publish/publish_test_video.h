#pragma once

// Test videos made by Debian's ffmpeg into a temporary folder, and stand-ins of the FFmpeg
// program written as small shell scripts.

#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ltt::publish::test {

// A whole-second 320 × 240 video of `seconds` seconds at 10 frames per second.
inline QString makeTestVideo(const QTemporaryDir& dir, int seconds, const QString& size = QStringLiteral("320x240"))
{
    const QString path = dir.filePath(QStringLiteral("clip %1 s.mp4").arg(seconds));
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                  QStringLiteral("testsrc=duration=%1:size=%2:rate=10").arg(seconds).arg(size), "-pix_fmt", "yuv420p",
                  "-c:v", "libx264", "-preset", "ultrafast", "-y", path});
    EXPECT_TRUE(ffmpeg.waitForFinished(60000));
    EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    return path;
}

// Writes an executable shell script.
inline QString writeScript(const QTemporaryDir& dir, const QString& name, const QByteArray& body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body + "\n");
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace ltt::publish::test
