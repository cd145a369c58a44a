/*
 * Schedules delayed and repeated calls, through the scheduler set in the clock if there is one and
 * through QTimer otherwise.
 */
#include "studio/studios/ui/home/studio_home_clock.h"

#include <QTimer>

namespace ltt::studio {

void StudioHomeClock::runAfter(int ms, QObject* context, std::function<void()> run) const
{
    if (after) {
        after(ms, context, std::move(run));
        return;
    }
    QTimer::singleShot(ms, context, std::move(run));
}

void StudioHomeClock::runEvery(int ms, QObject* context, std::function<void()> run) const
{
    if (every) {
        every(ms, context, std::move(run));
        return;
    }
    // As a child of context the timer is deleted with it. The first call comes after ms, not at
    // once.
    auto* timer = new QTimer(context);
    timer->setObjectName(QStringLiteral("studioHomePoll"));
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, context, std::move(run));
    timer->start();
}

} // namespace ltt::studio
