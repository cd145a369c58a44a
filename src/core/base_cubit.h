#pragma once

// The base of the holders whose every back-end call runs guarded: the ability holders and the
// studio holders. Their states start with the loading flag and the error text (BaseState); a
// failed call becomes that error text and the caller's failure action, never an error raised to
// the caller, so a run of awaited calls goes on after a failed one.

#include "core/logging.h"
#include "core/state_holder.h"
#include "models/api_result.h"
#include "models/errors.h"

#include <QDateTime>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace ltt {

struct BaseState {
    bool isLoading = false;
    std::optional<QString> errorMessage;

    friend bool operator==(const BaseState&, const BaseState&) = default;
};

// The base of the paged states (the studio list, the global task list).
template <typename Item>
struct PagedListState : BaseState {
    std::vector<Item> items;
    qint64 page = 0;
    qint64 pageSize = 20;
    qint64 total = 0;
    bool hasMore = true;
    bool isLoadingMore = false;

    bool isEmpty() const { return items.empty(); }
    bool isNotEmpty() const { return !items.empty(); }

    friend bool operator==(const PagedListState&, const PagedListState&) = default;
};

// The text a guarded call's failure shows: a failed result carries the message of a raised
// failure ("Exception: " + message); a raised exception shows its own text.
inline QString failureDisplayText(const ApiError& error)
{
    return AppException(error.message).textForm();
}

template <typename State>
    requires std::derived_from<State, BaseState>
class BaseCubit : public StateHolder<State> {
public:
    using StateHolder<State>::StateHolder;

    // They change only their own field; a holder whose state copies drop the error text
    // (the global task list, the notifications) overrides them to clear it too.
    virtual void setLoading(bool loading)
    {
        State next = this->state();
        next.isLoading = loading;
        this->emitState(std::move(next));
    }
    virtual void setError(std::optional<QString> message)
    {
        State next = this->state();
        next.errorMessage = std::move(message);
        this->emitState(std::move(next));
    }
    void clearError() { setError(std::nullopt); }

    // Runs `operation` guarded. Completes with its value, or none after a failure (a failed
    // result or an exception), which sets the error text and reaches `onFailure` with its display
    // text. A holder closed or destroyed meanwhile skips both actions and every state change: the
    // actions capture the holder, and its page is gone. The caller still gets the value.
    template <typename T>
    [[nodiscard]] QCoro::Task<std::optional<T>> safeExecute(std::function<QCoro::Task<Result<T>>()> operation,
                                                           std::function<void(const T&)> onSuccess = {},
                                                           std::function<void(const QString&)> onFailure = {},
                                                           bool showLoading = true)
    {
        QPointer<StateHolderBase> self(this);
        const QString run = QString::number(QDateTime::currentMSecsSinceEpoch());
        const auto line = [&run](const QString& text) { writeConsoleLine(QStringLiteral("[BaseCubit] ") + text + run); };
        const auto closed = [&self] { return !self || self->isClosed(); };
        line(QStringLiteral("开始安全执行异步操作 #"));
        if (!closed()) {
            if (showLoading)
                setLoading(true);
            clearError();
        }
        std::optional<T> value;
        QString failure;
        bool failed = false;
        try {
            Result<T> result = co_await operation();
            if (result.ok()) {
                value = std::move(result).value();
            } else {
                failed = true;
                failure = failureDisplayText(result.error());
            }
        } catch (const std::exception& error) {
            failed = true;
            failure = exceptionText(error);
        }
        if (!failed) {
            if (closed())
                line(QStringLiteral("- Cubit已关闭，跳过成功回调 #"));
            else if (onSuccess)
                onSuccess(*value);
        } else {
            writeConsoleLine(QStringLiteral("[BaseCubit] - 操作 #") + run + QStringLiteral(" 失败: ") + failure);
            if (closed()) {
                line(QStringLiteral("- Cubit已关闭，跳过设置错误 #"));
            } else {
                line(QStringLiteral("- 设置错误信息 #"));
                setError(failure);
                // A listener of the error may have closed the holder.
                if (onFailure && !closed()) {
                    line(QStringLiteral("- 调用错误回调 #"));
                    onFailure(failure);
                }
            }
        }
        if (showLoading && !closed())
            setLoading(false);
        co_return failed ? std::nullopt : std::move(value);
    }

protected:
    // Every change but the two above clears the error text.
    template <typename Change>
    void change(Change&& apply)
    {
        State next = this->state();
        std::forward<Change>(apply)(next);
        next.errorMessage.reset();
        this->emitState(std::move(next));
    }
};

} // namespace ltt
