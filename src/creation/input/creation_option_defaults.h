#pragma once

// The option maps of a creation against the fields of the creation card: the values of fields
// the card no longer has are dropped, and fields without a value get their defaults.

#include "creation/input/creation_config_field.h"
#include "creation/input/creation_fee_rule.h"

namespace ltt::creation {

// The card whose options and prices the creation screens offer.
inline constexpr const char* kCreationCardId = "1888081167047983104";
inline constexpr const char* kCreationConfigPath = "/api/v1/rag/get-config";

struct CreationCardConfig {
    CreationConfigFields fields;
    CreationFeeRules feeRules;
};

// The data of a successful configuration answer. Both lists must be there: an answer without
// its fields would count every saved choice as unknown and prune them all.
[[nodiscard]] Result<CreationCardConfig> creationCardConfigFromJson(const Json& data);

// `options` without the keys that are no field's key; the order of the rest is kept.
[[nodiscard]] Json pruneCreationOptions(const CreationConfigFields& fields, const Json& options);

// For each field in order whose key has no value (a value there, valid or not, stays):
// dropdown and tag take the default when it is one of the options, else the first option;
// a slider with a minimum takes the default read as a number, else the minimum; a switch is on
// exactly when the default is "true"; multi_tag takes the first category holding the default,
// else the first category, and that category's matching or first value, the category going
// into `categories`. Other types, and fields without entries, get nothing.
void applyCreationOptionDefaults(const CreationConfigFields& fields, Json& options, Json& categories);

} // namespace ltt::creation
