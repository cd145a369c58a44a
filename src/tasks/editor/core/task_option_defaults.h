#pragma once

// The task editor's use of the creation card's default rule.

#include "creation/input/creation_config_field.h"
#include "models/api_result.h"

namespace ltt::tasks {

// Fills the options (and multi_tag categories) that have no value yet, by the rule the
// instant-creation panel uses too. Fails, changing nothing, when an unchosen multi_tag field's
// first category has no values: the editor reports that as a failed configuration load.
[[nodiscard]] Status applyTaskOptionDefaults(const creation::CreationConfigFields& fields, Json& options, Json& categories);

} // namespace ltt::tasks
