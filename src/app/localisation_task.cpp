/*
 * Reads the stored locale and hands it to the process-wide translator. When no store is registered
 * it makes a KeyValueStorage just for this read.
 */
#include "app/localisation_task.h"

#include "core/key_value_storage.h"
#include "core/translator.h"

namespace ltt {

QCoro::Task<void> LocalisationTask::run(StartupContext& context)
{
    const auto storage = context.registry.isRegistered<KeyValueStorage>() ? context.registry.get<KeyValueStorage>()
                                                                          : std::make_shared<KeyValueStorage>();
    Translator::instance().setLocale(storage->value(QString::fromLatin1(kLocaleKey), QStringLiteral("zh-CN")));
    co_return;
}

} // namespace ltt
