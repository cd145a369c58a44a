/*
 * Turns ability and mount records into JSON and back. The readers run inside record::guarded, so a
 * failure raised by a field helper reaches the caller as a failed Result and not as a partly
 * filled record. One reader serves an ability on its own and an ability nested in a mount, which
 * keeps keys and defaults the same in both places.
 */
#include "models/soft_capability.h"

#include "models/record_reading.h"

namespace ltt {

namespace {

// Reports failure through record::readFails and the field helpers, not through its return value,
// so call it only inside record::guarded, as both fromJson functions do.
SoftCapability readCapability(const Json& j)
{
    if (!j.is_object())
        record::readFails("soft_capability", "an object");
    SoftCapability c;
    c.id = record::idText(j, "id");
    c.virtualHumanId = record::idText(j, "virtual_human_id");
    c.name = record::text(j, "name");
    c.description = record::text(j, "description");
    c.prompt = record::text(j, "prompt");
    c.variables = record::texts(j, "variables");
    // The fallback repeats the initial value of the category member; keep the two in step, or a
    // read record and a newly built one will differ.
    c.category = record::text(j, "category", QStringLiteral("general"));
    c.tags = record::texts(j, "tags");
    c.status = record::enumeration(j, "status", CapabilityStatus::active);
    c.ioContract = record::map(j, "io_contract");
    c.createdAt = record::time(j, "created_at");
    c.updatedAt = record::time(j, "updated_at");
    return c;
}

} // namespace

QString capabilityStatusLabel(CapabilityStatus status)
{
    // Whatever is not active gets the second label, so a status added to the enum would be shown
    // as disabled until it has its own case here.
    return status == CapabilityStatus::active ? QStringLiteral("启用") : QStringLiteral("禁用");
}

CapabilityStatus capabilityStatusFromWire(const QString& text)
{
    return fromWire<CapabilityStatus>(text, CapabilityStatus::active);
}

Result<SoftCapability> SoftCapability::fromJson(const Json& json)
{
    return record::guarded<SoftCapability>("SoftCapability", [&] { return readCapability(json); });
}

Json SoftCapability::toJson() const
{
    // The keys must match those in readCapability: a key renamed on one side only would read back
    // as its default, without an error.
    return {{"id", toStd(id)}, {"virtual_human_id", toStd(virtualHumanId)}, {"name", toStd(name)},
            {"description", toStd(description)}, {"prompt", toStd(prompt)}, {"variables", jsonStringArray(variables)},
            {"category", toStd(category)}, {"tags", jsonStringArray(tags)}, {"status", toStd(toWire(status))},
            {"io_contract", ioContract}, {"created_at", record::timeJson(createdAt)},
            {"updated_at", record::timeJson(updatedAt)}};
}

Result<SoftCapabilityEnable> SoftCapabilityEnable::fromJson(const Json& json)
{
    return record::guarded<SoftCapabilityEnable>("SoftCapabilityEnable", [&] {
        // Checked inside the lambda so that the guard also handles this failure.
        if (!json.is_object())
            record::readFails("mount", "an object");
        SoftCapabilityEnable m;
        m.id = record::idText(json, "id");
        m.studioId = record::idText(json, "studio_id");
        m.virtualHumanId = record::idText(json, "virtual_human_id");
        m.softCapabilityId = record::idText(json, "soft_capability_id");
        m.isEnabled = record::boolean(json, "is_enabled", true);
        m.priority = record::integer(json, "priority", 0);
        m.customPrompt = record::optText(json, "custom_prompt");
        m.customConfig = record::map(json, "custom_config");
        m.usageLimits = record::map(json, "usage_limits");
        m.status = record::enumeration(json, "status", CapabilityStatus::active);
        m.createdAt = record::time(json, "created_at");
        m.updatedAt = record::time(json, "updated_at");
        // Reads the nested ability under the mount's own guard, so a bad ability fails the whole
        // mount. Without the member the optional stays empty and only softCapabilityId points to
        // the ability.
        if (const Json* v = record::member(json, "soft_capability"))
            m.softCapability = readCapability(*v);
        return m;
    });
}

Json SoftCapabilityEnable::toJson() const
{
    Json out = {{"id", toStd(id)}, {"studio_id", toStd(studioId)}, {"virtual_human_id", toStd(virtualHumanId)},
                {"soft_capability_id", toStd(softCapabilityId)}, {"is_enabled", isEnabled}, {"priority", priority},
                {"custom_prompt", record::optTextJson(customPrompt)},
                {"custom_config", customConfig}, {"usage_limits", usageLimits}, {"status", toStd(toWire(status))},
                {"created_at", record::timeJson(createdAt)}, {"updated_at", record::timeJson(updatedAt)}};
    // An empty optional adds no key at all, so reading the result again leaves softCapability
    // empty too.
    if (softCapability)
        out["soft_capability"] = softCapability->toJson();
    return out;
}

} // namespace ltt
