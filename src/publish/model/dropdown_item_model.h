#pragma once

// One option of the selection controls and of the creator-site lookups that feed them, and the
// option tree of the multi-level selections (categories, domains).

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

// A node of an option tree; a leaf has no children.
struct SelectOption {
    Json value;
    QString label;
    std::optional<std::vector<SelectOption>> children; // none or empty: a leaf
    friend bool operator==(const SelectOption&, const SelectOption&) = default;
};
using SelectOptions = std::vector<SelectOption>;

// Label contains text without regard to letter case; an empty text keeps every item.
[[nodiscard]] DropdownItems filterDropdownItems(const DropdownItems& items, const QString& text);

} // namespace ltt::publish
