/*
 * Runs the one starter kept in a process-wide slot, and finishes at once, doing nothing, while
 * that slot is empty.
 */
#include "app/application_view_task.h"

namespace ltt {

namespace {
ApplicationViewTask::Starter& starterSlot()
{
    static ApplicationViewTask::Starter starter;
    return starter;
}
} // namespace

void ApplicationViewTask::setStarter(Starter starter)
{
    starterSlot() = std::move(starter);
}

QCoro::Task<void> ApplicationViewTask::run(StartupContext& context)
{
    // A copy held for the whole wait, so a setStarter call meanwhile cannot destroy the callable
    // being run.
    if (const auto starter = starterSlot())
        co_await starter(context);
}

} // namespace ltt
