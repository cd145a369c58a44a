#pragma once

#include "core/startup_task.h"

#include <QStringList>

namespace ltt {

// Releases the hot keys that earlier launches of this process left registered. The list is taken
// when the step is made, before any step of this launch runs, so keys that this launch's window
// registers in the meantime stay.
class HotKeyResetTask : public StartupTask {
public:
    HotKeyResetTask();

    QString name() const override { return QStringLiteral("HotKeyResetTask"); }
    QCoro::Task<void> run(StartupContext& context) override;

private:
    QStringList m_leftOver;
};

} // namespace ltt
