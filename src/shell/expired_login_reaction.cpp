/*
 * Turns AuthState's unauthorized signal into one error toast and one delayed relaunch. The
 * constructor replaces an empty relaunch or schedule by its default before it connects, so react()
 * calls both untested.
 */
#include "shell/expired_login_reaction.h"

#include "core/auth_state.h"
#include "core/logging.h"
#include "core/relaunch.h"
#include "kit/toasts.h"

#include <QTimer>

namespace ltt {

ExpiredLoginReaction::ExpiredLoginReaction(QWidget* context, std::function<void()> relaunch, Schedule schedule)
    : QObject(context), m_context(context), m_relaunch(std::move(relaunch)), m_schedule(std::move(schedule))
{
    if (!m_relaunch)
        m_relaunch = [] { requestRelaunch(); };
    if (!m_schedule) {
        m_schedule = [](int ms, QObject* ctx, std::function<void()> action) { QTimer::singleShot(ms, ctx, std::move(action)); };
    }
    connect(&AuthState::instance(), &AuthState::unauthorized, this, &ExpiredLoginReaction::react);
}

void ExpiredLoginReaction::react()
{
    // Every call that failed with 401 reports it; the user hears it once.
    if (m_reacted)
        return;
    // Set before the toast and never cleared, so one object reacts once in its life.
    m_reacted = true;
    logWarn(QStringLiteral("[Shell] the login has expired; relaunching"));
    showErrorToast(m_context, kMessage);
    // Passing this as context cancels the default timer if this object is destroyed first.
    m_schedule(kRelaunchDelayMs, this, [this] { m_relaunch(); });
}

} // namespace ltt

#include "moc_expired_login_reaction.cpp"
