#pragma once

// The WeChat Channels panel's reading of its pending post and of the site's answers: the stored
// collection, location and activity as the pickers' entries (each on its own), and the
// activity and location search answers as entries that carry the site's record unchanged.

#include "publish/model/dropdown_item_model.h"
#include "publish/model/pending_post_records.h"

#include <optional>

namespace ltt::publish {

struct ShipinhaoSelections {
    DropdownItems collection; // id "id", label "name"
    DropdownItems location;   // id "uid", label "name"
    DropdownItems event;      // id "eventTopicId", label "eventCreatorNickname · eventName"
};
// One unreadable field leaves its own selection empty and not the others.
[[nodiscard]] ShipinhaoSelections restoreShipinhaoSelections(const ViewShipinhaoEntity& post);

// "eventCreatorNickname" + " · " + "eventName"; an absent part reads as "".
[[nodiscard]] QString shipinhaoEventLabel(const Json& event);

// The activities of a search answer, in the site's order; empty when the site refused. An entry
// whose "eventTopicId" is not text fails the whole answer (none).
[[nodiscard]] std::optional<DropdownItems> shipinhaoEventItems(const Json& answer);
// The places of a search answer that have both "uid" and "name"; empty when the site refused.
[[nodiscard]] std::optional<DropdownItems> shipinhaoLocationItems(const Json& answer);

} // namespace ltt::publish
