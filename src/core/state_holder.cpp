/*
 * Shuts a state holder down once and tracks the timers and subscriptions that close() ends.
 */
#include "core/state_holder.h"

namespace ltt {

StateHolderBase::~StateHolderBase() = default;

void StateHolderBase::close()
{
    if (m_closed)
        return;
    // Set first, so a close() called from within this one returns at once and own() cancels a
    // subscription that arrives during it.
    m_closed = true;
    for (const auto& timer : m_timers) {
        if (timer)
            timer->stop();
    }
    m_subscriptions.clear();
    Q_EMIT closed();
}

QTimer* StateHolderBase::makeTimer(int intervalMs, bool singleShot)
{
    auto* timer = new QTimer(this);
    timer->setInterval(intervalMs);
    timer->setSingleShot(singleShot);
    m_timers.emplace_back(timer);
    return timer;
}

void StateHolderBase::own(Subscription subscription)
{
    if (m_closed) {
        subscription.cancel();
        return;
    }
    m_subscriptions.push_back(std::move(subscription));
}

} // namespace ltt

#include "moc_state_holder.cpp"
