/*
 * Value types that carry requests to the holder of the cloud-space screen, joined in one
 * std::variant so that a handler can choose its branch by alternative. Each struct pairs a name
 * string with its fields and has a defaulted equality, so two events are equal when they are of
 * the same kind and their fields match.
 */
#pragma once

// The events of UserResourceBloc, a closed union ("UserResourceEvent.initial()").

#include "models/value_record.h"
#include "workspace/user_resource.h"

#include <variant>

namespace ltt::workspace {

namespace user_resource_event {

// As the variant's first alternative, this is what a default-constructed UserResourceEvent holds.
struct Initial {
    LTT_FIELDS_NAMED("UserResourceEvent.initial")
    friend bool operator==(const Initial&, const Initial&) = default;
};

struct UpdateUserInfo {
    LTT_FIELDS_NAMED("UserResourceEvent.updateUserInfo")
    friend bool operator==(const UpdateUserInfo&, const UpdateUserInfo&) = default;
};

struct SelectResource {
    UserResourcePtr resource;
    // The flag has a default, so an event that leaves it out is not a multi-selection.
    bool isMultiSelection = false;
    LTT_FIELDS_NAMED("UserResourceEvent.selectResource", resource, isMultiSelection)
    friend bool operator==(const SelectResource&, const SelectResource&) = default;
};

struct SelectAllResource {
    LTT_FIELDS_NAMED("UserResourceEvent.selectAllResource")
    friend bool operator==(const SelectAllResource&, const SelectAllResource&) = default;
};

struct SwitchCategory {
    // Plain text: nothing here limits it to the names in resource_category.
    QString category;
    LTT_FIELDS_NAMED("UserResourceEvent.switchCategory", category)
    friend bool operator==(const SwitchCategory&, const SwitchCategory&) = default;
};

struct Delete {
    // The event owns its list, so the records to delete do not depend on the selection at the time
    // of handling.
    UserResourceList resources;
    LTT_FIELDS_NAMED("UserResourceEvent.delete", resources)
    friend bool operator==(const Delete&, const Delete&) = default;
};

struct LoadMore {
    LTT_FIELDS_NAMED("UserResourceEvent.loadMore")
    friend bool operator==(const LoadMore&, const LoadMore&) = default;
};

struct Search {
    QString query;
    LTT_FIELDS_NAMED("UserResourceEvent.search", query)
    friend bool operator==(const Search&, const Search&) = default;
};

} // namespace user_resource_event

using UserResourceEvent = std::variant<user_resource_event::Initial, user_resource_event::UpdateUserInfo,
                                       user_resource_event::SelectResource, user_resource_event::SelectAllResource,
                                       user_resource_event::SwitchCategory, user_resource_event::Delete,
                                       user_resource_event::LoadMore, user_resource_event::Search>;

} // namespace ltt::workspace
