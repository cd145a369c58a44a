#pragma once

// Shared ground of the publish control tests: a shown, active window to host a control (the
// floating lists live in its overlay), answers that the test releases when it wants, and clicks.

#include "support/spin.h"

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <QApplication>
#include <QFuture>
#include <QPromise>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace ltt::publish::test {

// A top-level window laid out as a column, shown and active.
class HostWindow : public QWidget {
public:
    HostWindow()
    {
        resize(720, 560);
        // The window holds the focus itself, so that no control is focused by being first.
        setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 20, 20, 20);
        column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
    template <class W>
    W* host(W* widget)
    {
        layout()->addWidget(widget);
        if (!isVisible()) {
            setFocus();
            show();
            activateWindow();
            ltt::test::spinUntil([this] { return QApplication::activeWindow() == this; });
        }
        return widget;
    }
};

// Calls of an owner's asynchronous function, each answered when the test says so.
template <class T, class... Args>
class PendingCalls {
public:
    struct Call {
        std::tuple<Args...> arguments;
        std::shared_ptr<QPromise<T>> promise;
    };

    auto function()
    {
        return [this](Args... arguments) -> QCoro::Task<T> {
            auto promise = std::make_shared<QPromise<T>>();
            promise->start();
            m_calls.push_back({std::tuple<Args...>(arguments...), promise});
            QFuture<T> future = promise->future();
            co_return co_await future;
        };
    }
    int count() const { return int(m_calls.size()); }
    const Call& call(int index) const { return m_calls.at(std::size_t(index)); }
    void answer(int index, T value)
    {
        m_calls.at(std::size_t(index)).promise->addResult(std::move(value));
        m_calls.at(std::size_t(index)).promise->finish();
    }

private:
    std::vector<Call> m_calls;
};

inline void clickAt(QWidget* widget, QPoint point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

inline void click(QWidget* widget)
{
    clickAt(widget, widget->rect().center());
}

} // namespace ltt::publish::test
