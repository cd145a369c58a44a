#pragma once

// Record-reading tests start from a full answer and change or take out a few of its members.

#include "models/json.h"

#include <initializer_list>
#include <utility>

namespace ltt::test {

// The value that stands for "take this member out" in withMembers.
inline Json gone()
{
    return Json(Json::value_t::discarded);
}

// `json` with each named member set to its value, or taken out where the value is gone().
inline Json withMembers(Json json, std::initializer_list<std::pair<const char*, Json>> changes)
{
    for (const auto& [key, value] : changes) {
        if (value.is_discarded())
            json.erase(key);
        else
            json[key] = value;
    }
    return json;
}

} // namespace ltt::test
