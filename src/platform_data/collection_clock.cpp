/*
 * Gives the collection its time through one shared, replaceable clock, by default the system's,
 * whose pause suspends the coroutine without blocking the thread.
 */
#include "platform_data/collection_clock.h"

#include <qcoro/qcorotimer.h>

namespace ltt::data {

namespace {

std::shared_ptr<CollectionClock>& installedClock()
{
    static std::shared_ptr<CollectionClock> clock = std::make_shared<CollectionClock>();
    return clock;
}

} // namespace

QDateTime CollectionClock::now() const
{
    return QDateTime::currentDateTime();
}

QCoro::Task<> CollectionClock::pause(std::chrono::milliseconds length) const
{
    co_await QCoro::sleepFor(length);
}

const CollectionClock& collectionClock()
{
    return *installedClock();
}

// Releases the previous clock, so a reference obtained earlier from collectionClock() must not be
// kept across this call.
void setCollectionClock(std::shared_ptr<CollectionClock> clock)
{
    installedClock() = clock ? std::move(clock) : std::make_shared<CollectionClock>();
}

} // namespace ltt::data
