#pragma once

#include "core/startup_task.h"

namespace ltt {

// Points the updater at the back end's feed ("/api/v1/auto-updater") and starts a background
// check, which only logs; the launch does not wait for it.
class AutoUpdaterFeedTask : public StartupTask {
public:
    QString name() const override { return QStringLiteral("AutoUpdaterFeedTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
};

} // namespace ltt
