/*
 * Holds one value and pushes each real change to its listeners synchronously, inside the call that
 * made it. show() and dismiss() are fixed values sent through setValue(), so its equality check
 * applies to them as well.
 */
#include "studio/studios/quick_create_task.h"

#include <QtGlobal>

namespace ltt::studio {

void QuickCreateTaskController::setValue(const QuickCreateTaskData& value)
{
    if (value == m_value)
        return;
    // Stored before the calls, so a listener that asks value() already gets the new one.
    m_value = value;
    // A listener that adds or removes listeners while they are called would leave the walk
    // below on a moved vector.
    m_notifying = true;
    const auto listeners = m_listeners;
    for (const auto& [id, listener] : listeners)
        listener(m_value);
    m_notifying = false;
}

void QuickCreateTaskController::show()
{
    // A second show() without a dismiss() or another value in between equals the stored value and
    // reaches no listener.
    setValue(QuickCreateTaskData {true, std::nullopt, std::nullopt});
}

void QuickCreateTaskController::dismiss()
{
    setValue(QuickCreateTaskData {});
}

int QuickCreateTaskController::addListener(Listener listener)
{
    // Checked only where Qt assertions are compiled in. A new listener is not called with the
    // current value, just with later changes.
    Q_ASSERT_X(!m_notifying, "QuickCreateTaskController", "listeners changed while they are called");
    m_listeners.emplace_back(m_nextId, std::move(listener));
    return m_nextId++;
}

void QuickCreateTaskController::removeListener(int id)
{
    // An unknown number removes nothing; numbers count up and are not given out twice.
    Q_ASSERT_X(!m_notifying, "QuickCreateTaskController", "listeners changed while they are called");
    std::erase_if(m_listeners, [id](const auto& entry) { return entry.first == id; });
}

void QuickCreateTaskController::removeAllListeners()
{
    m_listeners.clear();
}

QString QuickCreateTaskController::toText() const
{
    return QStringLiteral("QuickCreateTaskController(") + textForm(m_value) + QLatin1Char(')');
}

} // namespace ltt::studio
