#pragma once

#include "core/startup_task.h"

#include <QMetaObject>

namespace ltt {

// Follows the network's reachability and logs its changes. No decision rests on it: the
// platform's answer is unreliable (it says "online" without a network on some systems). Loading
// the platform's backend takes several milliseconds, so it starts after the window's first paint.
class ConnectivityTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("ConnectivityTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
    QCoro::Task<void> dispose() override;

private:
    QMetaObject::Connection m_connection;
    bool m_disposed = false;
};

} // namespace ltt
