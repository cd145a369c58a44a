#pragma once

// The records that travel only with the studios' system-capability calls: the built-in
// catalogue and the request that switches one capability on for a studio.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"
#include "studio/studios/studio.h"

#include <vector>

namespace ltt::studio {

// The catalogue passes on the failure of an entry as the entry words it.
struct SystemCapabilityCatalogRules : record::Lenient {
    static constexpr bool kNestedNamed = true;
    static constexpr bool kNestedFailurePassesOn = true;
};

struct SystemCapabilityCatalog {
    std::vector<SystemCapability> capabilities;

    // "capabilities" when it is a list (absent, null, another kind, or an answer that is no
    // object: none); an entry that cannot be read fails the whole catalogue.
    static Result<SystemCapabilityCatalog> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(SystemCapabilityCatalog, SystemCapabilityCatalogRules,
               LTT_COLUMN(capabilities, "capabilities", record::otherKindAsDefault))
    friend bool operator==(const SystemCapabilityCatalog&, const SystemCapabilityCatalog&) = default;
};

struct EnableSystemCapabilityRequest {
    QString systemCapabilityId;
    bool isEnabled = true;
    qint64 priority = 0;
    std::optional<Json> configOverride;
    std::optional<Json> usageLimits;

    // The back end reads a missing key as a change it must not make, so all five keys are sent,
    // nulls included.
    Json toJson() const;
    LTT_RECORD(EnableSystemCapabilityRequest, record::Lenient,
               LTT_COLUMN(systemCapabilityId, "system_capability_id"),
               LTT_COLUMN(isEnabled, "is_enabled"),
               LTT_COLUMN(priority, "priority"),
               LTT_COLUMN(configOverride, "config_override"),
               LTT_COLUMN(usageLimits, "usage_limits"))
    friend bool operator==(const EnableSystemCapabilityRequest&, const EnableSystemCapabilityRequest&) = default;
};

// The enable records of a studio from the data of its answer, whatever wrapper the back end
// used: a bare list; the first list under "enables", "items", "data", "records" or "list"; one
// record on its own (it has "system_capability_id" or "studio_id"); else none. An element that
// cannot be read fails the whole list.
Result<std::vector<StudioSystemCapabilityEnable>> readStudioSystemCapabilityEnables(const Json& data);

} // namespace ltt::studio
