#pragma once

// Runs a task to its end in a nested event loop. QCoro 0.8's waitFor never returns when the task
// throws, so the tests wait through this one, which hands the exception on.

#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace ltt::test {

template <typename T>
T runToEnd(QCoro::Task<T> task, int timeoutMs = 60000)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result {};
    auto runner = [](QCoro::Task<T> t, bool& done, std::exception_ptr& error, auto& result,
                     QEventLoop& loop) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>)
                co_await t;
            else
                result = co_await t;
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    }(std::move(task), done, error, result, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw std::runtime_error("task did not finish in time");
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace ltt::test
