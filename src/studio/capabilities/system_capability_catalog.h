#pragma once

// The records that travel only with the studios' system-capability calls: the built-in
// catalogue and the request that switches one capability on for a studio.

#include "models/api_result.h"
#include "models/json.h"
#include "models/value_record.h"
#include "studio/studios/studio.h"

#include <vector>

namespace ltt::studio {

struct SystemCapabilityCatalog {
    std::vector<SystemCapability> capabilities;

    // "capabilities" when it is a list (absent or null: none); an entry that cannot be read
    // fails the whole catalogue.
    static Result<SystemCapabilityCatalog> fromJson(const Json& json);
    Json toJson() const;
    LTT_FIELDS(SystemCapabilityCatalog, capabilities)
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
    LTT_FIELDS(EnableSystemCapabilityRequest, systemCapabilityId, isEnabled, priority, configOverride, usageLimits)
    friend bool operator==(const EnableSystemCapabilityRequest&, const EnableSystemCapabilityRequest&) = default;
};

// The enable records of a studio from the data of its answer, whatever wrapper the back end
// used: a bare list; the first list under "enables", "items", "data", "records" or "list"; one
// record on its own (it has "system_capability_id" or "studio_id"); else none. An element that
// cannot be read fails the whole list.
Result<std::vector<StudioSystemCapabilityEnable>> readStudioSystemCapabilityEnables(const Json& data);

} // namespace ltt::studio
