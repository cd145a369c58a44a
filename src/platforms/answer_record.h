#pragma once

// Strict reading of a site's answer records. A record is described once as a compact field list,
// "name:kind" separated by blanks, with kinds i (integer), r (number), s (text), b (boolean),
// a (any value), l (a list) and {…} (an object with its own fields); a "?" after the kind marks a field that
// may be missing or null. A required field that is missing, null or of another kind, and an
// optional one of another kind, fail the read with SiteTransportError naming the field: an
// answer the connector cannot trust is a bad body, not a refusal.

#include "models/json.h"

#include <string_view>

namespace ltt::platforms {

// Checks `value` against `fields`.
void readAnswerRecord(const Json& value, std::string_view fields, std::string_view recordName);

// The member `key` of `object`, which must be present with the kind: text, integer, object.
QString requiredText(const Json& object, std::string_view key);
qint64 requiredInteger(const Json& object, std::string_view key);
const Json& requiredObject(const Json& object, std::string_view key);

// The decimal or textual rendering of a value, whatever its kind ("123", "abc", "true").
QString valueTextForm(const Json& value);

} // namespace ltt::platforms
