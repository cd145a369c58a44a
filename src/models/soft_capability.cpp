#include "models/soft_capability.h"

#include <stdexcept>

namespace ltt {

namespace {

struct CapabilityReadFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void capabilityReadFails(std::string_view key, const char* expected)
{
    throw CapabilityReadFailure("\"" + std::string(key) + "\" is not " + expected);
}

const Json* capabilityMember(const Json& object, std::string_view key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString capabilityId(const Json& object, std::string_view key)
{
    const Json* v = capabilityMember(object, key);
    return v ? valueText(*v) : QString();
}

QString capabilityText(const Json& object, std::string_view key, const QString& fallback = {})
{
    const Json* v = capabilityMember(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        capabilityReadFails(key, "a string");
    return toQString(v->get<std::string>());
}

QStringList capabilityTexts(const Json& object, std::string_view key)
{
    const Json* v = capabilityMember(object, key);
    if (!v)
        return {};
    if (!v->is_array())
        capabilityReadFails(key, "a list of strings");
    QStringList out;
    for (const Json& item : *v) {
        if (!item.is_string())
            capabilityReadFails(key, "a list of strings");
        out << toQString(item.get<std::string>());
    }
    return out;
}

Json capabilityMap(const Json& object, std::string_view key)
{
    const Json* v = capabilityMember(object, key);
    if (!v)
        return Json::object();
    if (!v->is_object())
        capabilityReadFails(key, "a map");
    return *v;
}

CapabilityStatus capabilityStatusOf(const Json& object)
{
    return capabilityStatusFromWire(capabilityText(object, "status"));
}

QDateTime capabilityTime(const Json& object, std::string_view key)
{
    const Json* v = capabilityMember(object, key);
    if (!v)
        return QDateTime::currentDateTime();
    if (!v->is_string())
        capabilityReadFails(key, "an ISO 8601 time");
    QDateTime time = QDateTime::fromString(toQString(v->get<std::string>()), Qt::ISODateWithMs);
    if (!time.isValid())
        capabilityReadFails(key, "an ISO 8601 time");
    return time.timeSpec() == Qt::LocalTime ? time : time.toUTC();
}

Json capabilityTimeJson(const QDateTime& time)
{
    return toStd(time.toString(Qt::ISODateWithMs));
}

SoftCapability readCapability(const Json& j)
{
    if (!j.is_object())
        capabilityReadFails("soft_capability", "an object");
    SoftCapability c;
    c.id = capabilityId(j, "id");
    c.virtualHumanId = capabilityId(j, "virtual_human_id");
    c.name = capabilityText(j, "name");
    c.description = capabilityText(j, "description");
    c.prompt = capabilityText(j, "prompt");
    c.variables = capabilityTexts(j, "variables");
    c.category = capabilityText(j, "category", QStringLiteral("general"));
    c.tags = capabilityTexts(j, "tags");
    c.status = capabilityStatusOf(j);
    c.ioContract = capabilityMap(j, "io_contract");
    c.createdAt = capabilityTime(j, "created_at");
    c.updatedAt = capabilityTime(j, "updated_at");
    return c;
}

template <typename T, typename Read>
Result<T> readCapabilityGuarded(const char* record, Read read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        return ApiError(ErrorCode::Internal, QStringLiteral("%1: %2").arg(QLatin1String(record), QString::fromUtf8(e.what())));
    }
}

} // namespace

QString capabilityStatusLabel(CapabilityStatus status)
{
    return status == CapabilityStatus::active ? QStringLiteral("启用") : QStringLiteral("禁用");
}

CapabilityStatus capabilityStatusFromWire(const QString& text)
{
    return fromWire<CapabilityStatus>(text, CapabilityStatus::active);
}

Result<SoftCapability> SoftCapability::fromJson(const Json& json)
{
    return readCapabilityGuarded<SoftCapability>("SoftCapability", [&] { return readCapability(json); });
}

Json SoftCapability::toJson() const
{
    return {{"id", toStd(id)}, {"virtual_human_id", toStd(virtualHumanId)}, {"name", toStd(name)},
            {"description", toStd(description)}, {"prompt", toStd(prompt)}, {"variables", jsonStringArray(variables)},
            {"category", toStd(category)}, {"tags", jsonStringArray(tags)}, {"status", toStd(toWire(status))},
            {"io_contract", ioContract}, {"created_at", capabilityTimeJson(createdAt)},
            {"updated_at", capabilityTimeJson(updatedAt)}};
}

Result<SoftCapabilityEnable> SoftCapabilityEnable::fromJson(const Json& json)
{
    return readCapabilityGuarded<SoftCapabilityEnable>("SoftCapabilityEnable", [&] {
        if (!json.is_object())
            capabilityReadFails("mount", "an object");
        SoftCapabilityEnable m;
        m.id = capabilityId(json, "id");
        m.studioId = capabilityId(json, "studio_id");
        m.virtualHumanId = capabilityId(json, "virtual_human_id");
        m.softCapabilityId = capabilityId(json, "soft_capability_id");
        if (const Json* v = capabilityMember(json, "is_enabled")) {
            if (!v->is_boolean())
                capabilityReadFails("is_enabled", "a boolean");
            m.isEnabled = v->get<bool>();
        }
        if (const Json* v = capabilityMember(json, "priority")) {
            if (!v->is_number_integer())
                capabilityReadFails("priority", "an integer");
            m.priority = v->get<qint64>();
        }
        if (capabilityMember(json, "custom_prompt"))
            m.customPrompt = capabilityText(json, "custom_prompt");
        m.customConfig = capabilityMap(json, "custom_config");
        m.usageLimits = capabilityMap(json, "usage_limits");
        m.status = capabilityStatusOf(json);
        m.createdAt = capabilityTime(json, "created_at");
        m.updatedAt = capabilityTime(json, "updated_at");
        if (const Json* v = capabilityMember(json, "soft_capability"))
            m.softCapability = readCapability(*v);
        return m;
    });
}

Json SoftCapabilityEnable::toJson() const
{
    Json out = {{"id", toStd(id)}, {"studio_id", toStd(studioId)}, {"virtual_human_id", toStd(virtualHumanId)},
                {"soft_capability_id", toStd(softCapabilityId)}, {"is_enabled", isEnabled}, {"priority", priority},
                {"custom_prompt", customPrompt ? Json(toStd(*customPrompt)) : Json(nullptr)},
                {"custom_config", customConfig}, {"usage_limits", usageLimits}, {"status", toStd(toWire(status))},
                {"created_at", capabilityTimeJson(createdAt)}, {"updated_at", capabilityTimeJson(updatedAt)}};
    if (softCapability)
        out["soft_capability"] = softCapability->toJson();
    return out;
}

} // namespace ltt
