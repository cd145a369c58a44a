/*
 * Plays media through one libmpv handle that a MediaPlayer holds from construction until dispose.
 * Commands go out asynchronously and their results come back as events: libmpv's wakeup callback
 * queues a drain on the UI thread, and the drain turns the events into state, signals and size
 * reports. A seek finishes in two stages, first its command reply and then the playback restart,
 * tracked by m_seekReply and m_awaitingRestart. A null m_handle means disposed, and the drain loop
 * ends on it.
 */
#include "desktop/media_player.h"

#include "core/logging.h"
#include "desktop/mpv_library.h"
#include "models/errors.h"

#include <QMetaObject>

#include "desktop/signal_waiter.h"

#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace ltt::desktop {

namespace {

// Player id for the property observers; one namespace per handle, so any constant works.
enum ObservedProperty : uint64_t { kDuration = 1, kWidth, kHeight, kPath };

void wakeUp(void* context)
{
    // libmpv calls this on its own thread; the events are drained on the UI thread.
    auto* player = static_cast<MediaPlayer*>(context);
    // The slot is looked up by this string at run time, so renaming it in the header alone still
    // compiles but leaves the events undrained.
    QMetaObject::invokeMethod(player, "drainEventsQueued", Qt::QueuedConnection);
}

} // namespace

void initMediaLibrary()
{
    // Set only after the probe below succeeds, so a failed attempt is repeated in full by the next
    // call.
    static bool ready = false;
    if (ready)
        return;
    try {
        // libmpv refuses to start under a locale whose decimal separator is not ".".
        std::setlocale(LC_NUMERIC, "C");
        const unsigned long version = mpv().clientApiVersion();
        // The major version is in the upper 16 bits and the minor in the lower: 0x20001 is 2.1.
        // Only the major must match; another minor is accepted.
        if ((version >> 16) != (MPV_CLIENT_API_VERSION >> 16))
            throw AppException(QStringLiteral("libmpv client API %1.%2 does not match the built-in %3.%4")
                                   .arg(version >> 16).arg(version & 0xffff)
                                   .arg(MPV_CLIENT_API_VERSION >> 16).arg(MPV_CLIENT_API_VERSION & 0xffff));
        mpv_handle* probe = mpv().create();
        if (!probe)
            throw AppException(QStringLiteral("libmpv could not create a player"));
        mpv().destroy(probe);
        ready = true;
    } catch (const std::exception& error) {
        std::fprintf(stdout,
                     "The media player library (libmpv) is not usable: %s\n"
                     "Install it with: apt-get install libmpv2 (Debian 12), then start the application again.\n",
                     error.what());
        std::fflush(stdout);
        throw;
    }
}

// Options are set between create and initialize, so the core already starts with them. Any failure
// throws, and no half-made player is left behind.
MediaPlayer::MediaPlayer(Options options, QObject* parent) : QObject(parent)
{
    initMediaLibrary();
    m_handle = mpv().create();
    if (!m_handle)
        throw AppException(QStringLiteral("libmpv could not create a player"));
    const auto set = [this](const char* name, const QString& value) {
        mpv().setOptionString(m_handle, name, value.toUtf8().constData());
    };
    set("vo", options.videoOutput);
    if (!options.audioOutput.isEmpty())
        set("ao", options.audioOutput);
    set("pause", options.startPaused ? QStringLiteral("yes") : QStringLiteral("no"));
    set("mute", options.muted ? QStringLiteral("yes") : QStringLiteral("no"));
    // Stay on the last frame at the end instead of unloading: the cover dialog seeks afterwards.
    set("keep-open", QStringLiteral("yes"));
    set("idle", QStringLiteral("yes"));
    set("input-default-bindings", QStringLiteral("no"));
    set("terminal", QStringLiteral("no"));
    if (mpv().initialize(m_handle) < 0) {
        // The destructor does not run when a constructor throws, so the handle has to be released
        // here.
        mpv().terminateDestroy(m_handle);
        m_handle = nullptr;
        throw AppException(QStringLiteral("libmpv could not be initialised"));
    }
    mpv().observeProperty(m_handle, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv().observeProperty(m_handle, kWidth, "width", MPV_FORMAT_INT64);
    mpv().observeProperty(m_handle, kHeight, "height", MPV_FORMAT_INT64);
    mpv().observeProperty(m_handle, kPath, "path", MPV_FORMAT_STRING);
    mpv().setWakeupCallback(m_handle, wakeUp, this);
}

MediaPlayer::~MediaPlayer()
{
    dispose();
}

// The order matters. Listeners free their render contexts while the handle is still valid, then
// the callback is removed so that libmpv no longer calls back with this pointer, and only then
// does the core end. The exchange clears m_handle before the terminating call, so a second dispose
// returns at once.
void MediaPlayer::dispose()
{
    if (!m_handle)
        return;
    Q_EMIT aboutToDispose();
    mpv().setWakeupCallback(m_handle, nullptr, nullptr);
    mpv().terminateDestroy(std::exchange(m_handle, nullptr));
}

// Starts loading and returns; the outcome arrives through drainEvents as property changes or
// openFailed.
void MediaPlayer::open(const QString& path)
{
    if (!m_handle)
        return;
    m_state = MediaPlayerState {};
    m_state.path = path;
    // Forgets the previous file's size, so that a second 1920 x 1080 video is not taken for one
    // already reported.
    m_reportedSize = {0, 0};
    const QByteArray file = path.toUtf8();
    const char* command[] = {"loadfile", file.constData(), nullptr};
    // Reply id 0 marks a command whose reply nobody waits for; seek ids start at 1.
    mpv().commandAsync(m_handle, 0, command);
}

// Waits for seekFinished, which drainEvents emits, for at most five seconds. A newer seek replaces
// m_seekReply, so the reply to the older one is then ignored. The signal carries no id: whichever
// seek emits it ends all waits in progress.
QCoro::Task<void> MediaPlayer::seek(double seconds)
{
    if (!m_handle)
        co_return;
    // Milliseconds are kept and the separator is a point in any locale: 12.3456 becomes "12.346".
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char* command[] = {"seek", target.constData(), "absolute+exact", nullptr};
    // Only the restart that follows this seek's reply counts: the one of the opening may still
    // be queued.
    m_seekReply = ++m_lastReplyId;
    // Drops a restart still owed to an earlier seek; only this seek's successful reply sets the
    // flag again.
    m_awaitingRestart = false;
    // A command that was not queued gets no reply, so waiting would only run into the timeout.
    if (mpv().commandAsync(m_handle, m_seekReply, command) < 0)
        co_return;
    (void)co_await waitForSignal(this, &MediaPlayer::seekFinished, std::chrono::seconds(5));
}

// Asks libmpv at the moment of the call, as the position is not among the observed properties.
// Gives 0 after dispose or when there is no position to read.
double MediaPlayer::positionSeconds() const
{
    double seconds = 0.0;
    if (m_handle && mpv().getProperty(m_handle, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        seconds = 0.0;
    return seconds;
}

void MediaPlayer::setPaused(bool paused)
{
    if (!m_handle)
        return;
    int flag = paused ? 1 : 0;
    mpv().setProperty(m_handle, "pause", MPV_FORMAT_FLAG, &flag);
}

void MediaPlayer::setMuted(bool muted)
{
    if (!m_handle)
        return;
    int flag = muted ? 1 : 0;
    mpv().setProperty(m_handle, "mute", MPV_FORMAT_FLAG, &flag);
}

// Reads the flag back from libmpv; a disposed player or a failed read counts as not paused.
bool MediaPlayer::isPaused() const
{
    int flag = 0;
    return m_handle && mpv().getProperty(m_handle, "pause", MPV_FORMAT_FLAG, &flag) >= 0 && flag != 0;
}

bool MediaPlayer::isMuted() const
{
    int flag = 0;
    return m_handle && mpv().getProperty(m_handle, "mute", MPV_FORMAT_FLAG, &flag) >= 0 && flag != 0;
}

void MediaPlayer::drainEventsQueued()
{
    drainEvents();
}

// Empties libmpv's event queue without blocking. The handle is tested again on each round because
// a slot run by one of the signals may have disposed the player.
void MediaPlayer::drainEvents()
{
    while (m_handle) {
        mpv_event* event = mpv().waitEvent(m_handle, 0);
        if (!event || event->event_id == MPV_EVENT_NONE) {
            // The size is judged only once the queue is empty, when the width and height changes
            // that came together have both been applied.
            reportSizeWhenSettled();
            return;
        }
        switch (event->event_id) {
        case MPV_EVENT_PROPERTY_CHANGE: {
            auto* property = static_cast<mpv_event_property*>(event->data);
            handlePropertyChange(property->name, property->format, property->data);
            break;
        }
        case MPV_EVENT_COMMAND_REPLY:
            // A failed seek ends here, as no restart will follow it; a successful one goes on to
            // wait for the restart. The id is cleared so that the reply counts once.
            if (event->reply_userdata == m_seekReply && m_seekReply != 0) {
                m_seekReply = 0;
                if (event->error < 0)
                    Q_EMIT seekFinished();
                else
                    m_awaitingRestart = true;
            }
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // Restarts also follow the opening of a file; those find the flag unset and emit
            // nothing.
            if (std::exchange(m_awaitingRestart, false))
                Q_EMIT seekFinished();
            break;
        case MPV_EVENT_END_FILE: {
            auto* end = static_cast<mpv_event_end_file*>(event->data);
            // Other reasons, such as a file replaced by the next one, are a normal end and are not
            // reported.
            if (end->reason == MPV_END_FILE_REASON_ERROR) {
                const QString reason = QString::fromUtf8(mpv().errorString(end->error));
                logWarn(QStringLiteral("[MediaPlayer] cannot play %1: %2").arg(m_state.path, reason));
                Q_EMIT openFailed(reason);
            }
            break;
        }
        case MPV_EVENT_SHUTDOWN:
            return;
        default:
            break;
        }
    }
}

// Copies one observed property into m_state. A property without a value arrives as
// MPV_FORMAT_NONE, which sets the duration or size to 0 but leaves the path that open stored.
void MediaPlayer::handlePropertyChange(const char* name, int format, void* data)
{
    const QByteArray property(name);
    const bool present = format != MPV_FORMAT_NONE && data;
    if (property == "duration") {
        const double seconds = present ? *static_cast<double*>(data) : 0.0;
        // Seconds to whole microseconds: 12.5 becomes 12,500,000.
        m_state.durationUs = qint64(std::llround(seconds * 1'000'000.0));
    } else if (property == "width" || property == "height") {
        const int value = present ? int(*static_cast<int64_t*>(data)) : 0;
        int& field = property == "width" ? m_state.width : m_state.height;
        // An unchanged dimension returns before stateChanged is emitted.
        if (field == value)
            return;
        field = value;
    } else if (property == "path") {
        if (present)
            m_state.path = QString::fromUtf8(*static_cast<char**>(data));
    }
    Q_EMIT stateChanged();
}

void MediaPlayer::reportSizeWhenSettled()
{
    // Width and height change one property at a time; a listener that reads the state on a report
    // must find both, and the duration, already there.
    const bool complete = m_state.width > 0 && m_state.height > 0;
    // From 0 x 0, a width of 1920 alone is neither complete nor cleared and sends nothing; 1920 x
    // 1080 is complete, and a later return to 0 x 0 is cleared.
    const bool cleared = m_state.width == 0 && m_state.height == 0;
    const std::pair<int, int> size {m_state.width, m_state.height};
    if (size == m_reportedSize || !(complete || cleared))
        return;
    m_reportedSize = size;
    // The duration's own change event may come later than the size, so it is fetched directly
    // before listeners are told.
    if (complete && m_state.durationUs == 0 && m_handle) {
        double seconds = 0.0;
        if (mpv().getProperty(m_handle, "duration", MPV_FORMAT_DOUBLE, &seconds) >= 0)
            m_state.durationUs = qint64(std::llround(seconds * 1'000'000.0));
    }
    // A cleared size goes out as a report without width or height.
    m_videoSizes.send(complete ? VideoSizeReport {m_state.width, m_state.height} : VideoSizeReport {});
}

} // namespace ltt::desktop

#include "moc_media_player.cpp"
