/*
 * Keeps its own copy of the identifiers rather than asking the service again in run(), so
 * unregistering cannot disturb the list being walked.
 */
#include "app/hot_key_reset_task.h"

#include "desktop/hot_key_service.h"

namespace ltt {

HotKeyResetTask::HotKeyResetTask()
{
    for (const auto& key : desktop::HotKeyService::instance().registeredHotKeys())
        m_leftOver << key.identifier;
}

QCoro::Task<void> HotKeyResetTask::run(StartupContext&)
{
    for (const QString& identifier : std::as_const(m_leftOver))
        desktop::HotKeyService::instance().unregisterHotKey(identifier);
    co_return;
}

} // namespace ltt
