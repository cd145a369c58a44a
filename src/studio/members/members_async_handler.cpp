/*
 * Races a load against a time limit. The wrapper coroutine raises a flag and emits a signal when
 * the load ends, and the runner waits for that signal or the limit, then decides by the flag.
 */
#include "studio/members/members_async_handler.h"

#include "core/logging.h"

#include <qcorosignal.h>

#include <chrono>
#include <memory>

namespace ltt::studio {

namespace {

QCoro::Task<> runAndSignal(std::function<QCoro::Task<>()> operation, std::shared_ptr<detail::MembersRunSignal> signal)
{
    co_await operation();
    // Set before the signal, so that a waiter resumed by it already sees the run as done.
    signal->done = true;
    Q_EMIT signal->finished();
}

} // namespace

QCoro::Task<std::optional<MembersFailure>> MembersAsyncHandler::run(std::function<QCoro::Task<>()> operation,
                                                                    int limitMs)
{
    // Shared with the wrapper, whose late emit after a time-out still needs a live object.
    auto signal = std::make_shared<detail::MembersRunSignal>();
    // Eager: it runs up to its first wait here and finishes on its own, also after a time-out.
    QCoro::Task<> running = runAndSignal(std::move(operation), signal);
    Q_UNUSED(running);
    // A load that ended without suspending has already emitted; waiting now would last the full
    // limit.
    if (!signal->done) {
        auto waited = qCoro(signal.get(), &detail::MembersRunSignal::finished, std::chrono::milliseconds(limitMs));
        (void)co_await waited;
    }
    if (signal->done)
        co_return std::nullopt;
    const MembersFailure failure = MembersFailure::timedOut(limitMs);
    writeConsoleLine(QStringLiteral("MembersAsyncHandler: 加载工作室成员数据 失败 - ")
                     + MembersErrorInfo::fromError(failure).toString());
    co_return failure;
}

} // namespace ltt::studio

#include "moc_members_async_handler.cpp"
