#pragma once

// One option of the selection controls and of the lookups that feed them.

#include "models/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace ltt::publish {

struct DropdownItemModel {
    QString id;    // two options are the same when their ids are equal
    QString label; // shown
    Json data = Json::object(); // handed back to the owner, who stores it in its pending post
    friend bool operator==(const DropdownItemModel&, const DropdownItemModel&) = default;
};
using DropdownItems = std::vector<DropdownItemModel>;

// A lookup's answer; none when it failed (the controls show their empty or error state).
using DropdownLookup = std::optional<DropdownItems>;

// Label contains text without regard to letter case; an empty text keeps every item.
[[nodiscard]] DropdownItems filterDropdownItems(const DropdownItems& items, const QString& text);

} // namespace ltt::publish
