#pragma once

// The time rules of recent works: every runner pages back until a work is older than six days
// and reports only the works of those six days.

#include "models/json.h"

#include <QDateTime>

#include <optional>
#include <string_view>
#include <vector>

namespace ltt::data {

inline constexpr qint64 kRecentWorksWindowSeconds = 518'400;

// The value at a dotted path ("article_attr.create_time"); null when a step on the way is no
// object or the key is absent.
Json valueAtPath(const Json& work, std::string_view path);

// Milliseconds since the epoch. A text with "-" is an ISO date-time ("T" or a blank between date
// and time; without a zone, local time); otherwise a 10-digit value counts as seconds and any
// other integer as milliseconds. None for what does not read.
std::optional<qint64> parseWorkTime(const Json& value);

// Six days before the collection clock's now, taken anew on each call.
QDateTime recentWorksWindow();

// Whether a work's time at the path lies before the window (works without a time pass).
bool anyOlderThanWindow(const std::vector<Json>& works, std::string_view path);
// The works whose time at the path lies after the window, in order; those without one go.
std::vector<Json> keepRecentWorks(const std::vector<Json>& works, std::string_view path);

} // namespace ltt::data
