#pragma once

// The Douyin panel's reading of its pending post and the creator-site records it stores there:
// a collection (`DouyinMix`) and a point of interest, each in the JSON form and key order the
// publisher reads back.

#include "publish/model/dropdown_item_model.h"
#include "publish/model/pending_post_records.h"

#include <optional>

namespace ltt::publish {

// A collection entry in its JSON form; none when a key is missing or of another type.
[[nodiscard]] std::optional<Json> douyinMixJson(const Json& mix);
// A point of interest in its JSON form, keys in the site's record order; absent keys stay absent.
[[nodiscard]] Json douyinPoiJson(const Json& poi);

struct DouyinInitialEntries {
    DropdownItems collection; // id "mix_id", label "mix_name"
    DropdownItems location;   // id "poi_id", label "poi_name", data the stored map
};
// What the pending post holds; a field that is absent, "{}" or unreadable gives no entry.
[[nodiscard]] DouyinInitialEntries readDouyinInitialEntries(const ViewDouyinEntity& post);

} // namespace ltt::publish
