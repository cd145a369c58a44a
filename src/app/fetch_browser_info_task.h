#pragma once

#include "core/startup_task.h"

namespace ltt {

// Asks a hidden embedded browser for its navigator data and keeps it as the browser fingerprint
// that the creator-site requests send; keys the browser does not report keep their values. It
// starts after the launch's window has been painted for the first time.
class FetchBrowserInfoTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("FetchBrowserInfoTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
};

} // namespace ltt
