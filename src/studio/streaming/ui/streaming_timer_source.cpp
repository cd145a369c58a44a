#include "studio/streaming/ui/streaming_timer_source.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace ltt::studio {

namespace {

class SystemStreamingTimerSource : public StreamingTimerSource {
public:
    SystemStreamingTimerSource() { m_clock.start(); }

    Subscription singleShot(int ms, std::function<void()> fire) override
    {
        auto* timer = new QTimer();
        timer->setSingleShot(true);
        // A typing pause of a few milliseconds would be rounded to 5 % of it by a coarse timer.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, fire = std::move(fire)]() mutable {
            // What `fire` runs may cancel this very timer (a view released by its owner).
            std::function<void()> call = std::move(fire);
            timer->deleteLater();
            if (call)
                call();
        });
        timer->start(qMax(0, ms));
        QPointer<QTimer> guard(timer);
        return Subscription([guard] {
            if (!guard)
                return;
            guard->stop();
            guard->disconnect();
            guard->deleteLater();
        });
    }

    qint64 now() const override { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
};

} // namespace

std::shared_ptr<StreamingTimerSource> StreamingTimerSource::system()
{
    static const std::shared_ptr<StreamingTimerSource> source = std::make_shared<SystemStreamingTimerSource>();
    return source;
}

} // namespace ltt::studio
