#include "studio/capabilities/system_capability_catalog.h"

namespace ltt::studio {

Result<SystemCapabilityCatalog> SystemCapabilityCatalog::fromJson(const Json& json)
{
    SystemCapabilityCatalog catalog;
    const Json& list = jsonMember(json, "capabilities");
    if (!list.is_array())
        return catalog;
    for (const Json& item : list) {
        Result<SystemCapability> read = SystemCapability::fromJson(item);
        if (!read.ok())
            return read.error();
        catalog.capabilities.push_back(std::move(read).value());
    }
    return catalog;
}

Json SystemCapabilityCatalog::toJson() const
{
    Json list = Json::array();
    for (const SystemCapability& c : capabilities)
        list.push_back(c.toJson());
    return {{"capabilities", std::move(list)}};
}

Json EnableSystemCapabilityRequest::toJson() const
{
    return {{"system_capability_id", toStd(systemCapabilityId)}, {"is_enabled", isEnabled}, {"priority", priority},
            {"config_override", configOverride.value_or(Json(nullptr))},
            {"usage_limits", usageLimits.value_or(Json(nullptr))}};
}

Result<std::vector<StudioSystemCapabilityEnable>> readStudioSystemCapabilityEnables(const Json& data)
{
    Json list = Json::array();
    if (data.is_array()) {
        list = data;
    } else if (data.is_object()) {
        bool found = false;
        for (const char* key : {"enables", "items", "data", "records", "list"}) {
            if (const Json& v = jsonMember(data, key); v.is_array()) {
                list = v;
                found = true;
                break;
            }
        }
        if (!found && (data.contains("system_capability_id") || data.contains("studio_id")))
            list.push_back(data);
    }
    std::vector<StudioSystemCapabilityEnable> enables;
    for (const Json& item : list) {
        if (!item.is_object())
            return ApiError(ErrorCode::Internal, QStringLiteral("启用记录不是对象: ") + valueText(item));
        Result<StudioSystemCapabilityEnable> read = StudioSystemCapabilityEnable::fromJson(item);
        if (!read.ok())
            return read.error();
        enables.push_back(std::move(read).value());
    }
    return enables;
}

} // namespace ltt::studio
