#pragma once

#include "core/startup_task.h"

namespace ltt {

// Sets the interface language from the stored "locale" (zh-CN, the default and fallback, zh-TW
// or en).
class LocalisationTask : public StartupTask {
public:
    static constexpr const char* kLocaleKey = "locale";

    QString name() const override { return QStringLiteral("LocalisationTask"); }
    QCoro::Task<void> run(StartupContext& context) override;
};

} // namespace ltt
