#pragma once

// The Kuaishou panel's reading of its pending post and the domain path it writes: the stored
// collection and location as the pickers' entries, and the "domain" map the two-level picker
// edits, where a reset removes keys and a new first level writes the second as null.

#include "publish/controls/select_field.h"
#include "publish/model/dropdown_item_model.h"
#include "publish/model/pending_post_records.h"

#include <optional>

namespace ltt::publish {

struct KuaishouInitialEntries {
    DropdownItems collection; // id "collectionId" as text, label the bare "title"
    DropdownItems location;   // id "id" as text, label "title", data the stored map
};
// What the pending post holds; a field that is absent, "{}" or unreadable gives no entry.
[[nodiscard]] KuaishouInitialEntries readKuaishouInitialEntries(const ViewKuaishouEntity& post);

// The stored path as the picker's levels (0 first, 1 second); empty when none is stored.
[[nodiscard]] SelectChoices kuaishouDomainSelection(const std::optional<QString>& domain);
// What choosing `value` at `level` sends; none when the stored path already says so.
[[nodiscard]] std::optional<Json> kuaishouDomainChoice(const std::optional<QString>& domain, const QString& value, int level);
// What clearing `level` sends; none when there was nothing to clear.
[[nodiscard]] std::optional<Json> kuaishouDomainReset(const std::optional<QString>& domain, int level);

} // namespace ltt::publish
