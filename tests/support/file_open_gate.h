#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/fanotify.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace ltt::test {

// A file, or every file directly in a folder, whose opening waits until the test lets it go: the
// test sees whether its event loop still turns while the opening waits, that is whether the code
// reads the file on another thread. An opening on the waiting thread itself is let go after the
// bound, so a fault shows as a failed check, never as a hung test. Needs fanotify's permission
// events (a privileged process); isActive() says whether the gate could be set.
class FileOpenGate {
public:
    explicit FileOpenGate(const QString& path, std::chrono::milliseconds bound = std::chrono::seconds(20)) : m_bound(bound)
    {
        m_fd = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_LARGEFILE);
        if (m_fd < 0)
            return;
        const uint64_t mask = QFileInfo(path).isDir() ? FAN_OPEN_PERM | FAN_EVENT_ON_CHILD : FAN_OPEN_PERM;
        if (fanotify_mark(m_fd, FAN_MARK_ADD, mask, AT_FDCWD, QFile::encodeName(path).constData()) != 0) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
        m_thread = std::thread([this] { answer(); });
    }
    ~FileOpenGate()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileOpenGate(const FileOpenGate&) = delete;
    FileOpenGate& operator=(const FileOpenGate&) = delete;

    bool isActive() const { return m_fd >= 0; }
    // An opening waits now.
    bool isHolding() const { return m_holding; }
    // An opening waited the whole bound: the thread that opened was the one meant to let it go.
    bool heldPastBound() const { return m_heldPastBound; }
    int openings() const { return m_openings; }
    // This and every later opening goes ahead.
    void release() { m_released = true; }

private:
    void answer()
    {
        alignas(fanotify_event_metadata) char buffer[4096];
        while (!m_stop) {
            pollfd ready {m_fd, POLLIN, 0};
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = length; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (event->fd < 0)
                    continue;
                if (event->mask & FAN_OPEN_PERM) {
                    ++m_openings;
                    m_holding = true;
                    const auto until = std::chrono::steady_clock::now() + m_bound;
                    while (!m_released && !m_stop && std::chrono::steady_clock::now() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    if (!m_released && !m_stop)
                        m_heldPastBound = true;
                    const fanotify_response allow {event->fd, FAN_ALLOW};
                    (void)::write(m_fd, &allow, sizeof allow);
                    m_holding = false;
                }
                ::close(event->fd);
            }
        }
    }

    std::chrono::milliseconds m_bound;
    int m_fd = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop {false};
    std::atomic<bool> m_released {false};
    std::atomic<bool> m_holding {false};
    std::atomic<bool> m_heldPastBound {false};
    std::atomic<int> m_openings {0};
};

} // namespace ltt::test
