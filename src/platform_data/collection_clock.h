#pragma once

// The time the statistics collection sees: the current moment (the six-day window of recent
// works) and the pause after a home report. Tests put a clock of their own in.

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ltt::data {

class CollectionClock {
public:
    virtual ~CollectionClock() = default;
    virtual QDateTime now() const;
    [[nodiscard]] virtual QCoro::Task<> pause(std::chrono::milliseconds length) const;
};

const CollectionClock& collectionClock();
// Null puts the system's clock back.
void setCollectionClock(std::shared_ptr<CollectionClock> clock);

} // namespace ltt::data
