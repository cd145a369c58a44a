#pragma once

// How the video panels read a picker's choice back from their pending post, where it is stored
// as JSON text.

#include "models/json.h"

#include <QString>

#include <optional>

namespace ltt::publish {

// The stored object; none for a missing or empty text, an unreadable one or one that is no object.
[[nodiscard]] std::optional<Json> storedJsonObject(const std::optional<QString>& text);

} // namespace ltt::publish
