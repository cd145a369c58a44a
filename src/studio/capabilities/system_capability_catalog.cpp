/*
 * Converts the catalogue and the enable request through the shared record functions, and reads
 * enable records from several answer shapes. The list reader first reduces the data to one array,
 * then parses it item by item, stopping at the first failure.
 */
#include "studio/capabilities/system_capability_catalog.h"

#include "models/record_io.h"

namespace ltt::studio {

Result<SystemCapabilityCatalog> SystemCapabilityCatalog::fromJson(const Json& json)
{
    // Data that is no object holds no list under "capabilities": none, as for a missing list.
    if (!json.is_object())
        return SystemCapabilityCatalog {};
    return record::read<SystemCapabilityCatalog>(json);
}

Json SystemCapabilityCatalog::toJson() const
{
    return record::write(*this);
}

Json EnableSystemCapabilityRequest::toJson() const
{
    return record::write(*this);
}

Result<std::vector<StudioSystemCapabilityEnable>> readStudioSystemCapabilityEnables(const Json& data)
{
    Json list = Json::array();
    if (data.is_array()) {
        list = data;
    } else if (data.is_object()) {
        bool found = false;
        // The first key holding an array wins, even an empty one: with arrays under both "items"
        // and "data", "items" is read.
        for (const char* key : {"enables", "items", "data", "records", "list"}) {
            if (const Json& v = jsonMember(data, key); v.is_array()) {
                list = v;
                found = true;
                break;
            }
        }
        // An object without a list but with one of these ids is taken as a single record; other
        // objects give an empty result, not an error.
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
