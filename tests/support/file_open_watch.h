#pragma once

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>

namespace ltt::test {

// A small picture in a folder of its own that tells whether anything opened it: the stand-in for a
// local file that outside text names. /dev/zero is named beside it in the tests, but other
// processes open that too, so only this file's opening is watched.
class FileOpenWatch {
public:
    FileOpenWatch()
    {
        m_path = m_dir.filePath(QStringLiteral("named-by-outside-text.png"));
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(m_path);
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            inotify_add_watch(m_fd, QFile::encodeName(m_path).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FileOpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpenWatch(const FileOpenWatch&) = delete;
    FileOpenWatch& operator=(const FileOpenWatch&) = delete;

    QString path() const { return m_path; }
    bool isWatching() const { return m_fd >= 0; }

    // Whether the file was opened or read since the last call.
    bool opened()
    {
        bool any = false;
        alignas(inotify_event) char buffer[4096];
        while (true) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            any = true;
        }
        return any;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    int m_fd = -1;
};

} // namespace ltt::test
