#pragma once

#include <QString>

#include <coroutine>

namespace ltt::editor {

// The outcome of applying a transaction. Applying is synchronous; the result can still be
// awaited (co_await state.apply(std::move(t))) where a coroutine wants to read in order with
// other awaited steps: it is ready at once.
class ApplyResult {
public:
    ApplyResult() = default;
    [[nodiscard]] static ApplyResult success() { return ApplyResult(true, {}); }
    [[nodiscard]] static ApplyResult failure(const QString& error) { return ApplyResult(false, error); }

    [[nodiscard]] bool isApplied() const { return m_applied; }
    [[nodiscard]] const QString& error() const { return m_error; }
    explicit operator bool() const { return m_applied; }

    [[nodiscard]] bool await_ready() const noexcept { return true; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    ApplyResult await_resume() const noexcept { return *this; }

private:
    ApplyResult(bool applied, QString error) : m_applied(applied), m_error(std::move(error)) {}

    bool m_applied = false;
    QString m_error;
};

} // namespace ltt::editor
