/*
 * Looks for a multi_tag field that cannot be given a default before the shared rule writes
 * anything, so a failure leaves both outputs untouched.
 */
#include "tasks/editor/core/task_option_defaults.h"

#include "creation/input/creation_option_defaults.h"
#include "models/value_record.h"

namespace ltt::tasks {

Status applyTaskOptionDefaults(const creation::CreationConfigFields& fields, Json& options, Json& categories)
{
    for (const creation::CreationConfigField& field : fields) {
        // A key already present counts as chosen whatever its value; options that are not an
        // object count as holding no choice.
        if (field.type != QLatin1String("multi_tag") || (options.is_object() && options.contains(toStd(field.key))))
            continue;
        const QStringList names = field.categories();
        if (!names.isEmpty() && field.categoryItems(names.first()).empty())
            return ApiError(ErrorCode::Internal,
                            QStringLiteral("option \"%1\": category \"%2\" has no values").arg(field.key, names.first()));
    }
    creation::applyCreationOptionDefaults(fields, options, categories);
    return okStatus();
}

} // namespace ltt::tasks
