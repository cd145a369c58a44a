#include "studio/studios/studio.h"

#include "models/record_reading.h"

#include <algorithm>

namespace ltt::studio {

namespace {

// A nested record: read only when the key holds a non-null value, which must be an object.
template <typename T, typename Read>
std::optional<T> nestedRecord(const Json& object, std::string_view key, Read read)
{
    const Json* v = record::member(object, key);
    if (!v)
        return std::nullopt;
    if (!v->is_object())
        record::readFails(key, "an object");
    return read(*v);
}

template <typename T, typename Read>
std::vector<T> recordList(const Json& object, std::string_view key, Read read)
{
    std::vector<T> out;
    const Json* v = record::member(object, key);
    if (!v)
        return out;
    if (!v->is_array())
        record::readFails(key, "a list");
    for (const Json& item : *v) {
        if (!item.is_object())
            record::readFails(key, "a list of objects");
        out.push_back(read(item));
    }
    return out;
}

StudioSettings readSettings(const Json& j)
{
    StudioSettings s;
    s.autoTaskAssignment = record::boolean(j, "auto_task_assignment", true);
    s.enableNotifications = record::boolean(j, "enable_notifications", true);
    s.allowMemberInvites = record::boolean(j, "allow_member_invites", false);
    s.maxMembers = record::integer(j, "max_members", 10);
    s.customSettings = record::map(j, "custom_settings");
    return s;
}

MemberPermissions readPermissions(const Json& j)
{
    MemberPermissions p;
    p.canCreateTasks = record::boolean(j, "can_create_tasks", false);
    p.canAssignTasks = record::boolean(j, "can_assign_tasks", false);
    p.canModifyTasks = record::boolean(j, "can_modify_tasks", false);
    p.canDeleteTasks = record::boolean(j, "can_delete_tasks", false);
    p.canInviteMembers = record::boolean(j, "can_invite_members", false);
    p.canManageMembers = record::boolean(j, "can_manage_members", false);
    p.canAccessSettings = record::boolean(j, "can_access_settings", false);
    p.customPermissions = record::texts(j, "custom_permissions");
    return p;
}

VirtualHumanSummary readSummary(const Json& j)
{
    VirtualHumanSummary v;
    v.id = record::idText(j, "id");
    v.name = record::text(j, "name");
    v.title = record::text(j, "title");
    v.description = record::text(j, "description");
    v.avatar = record::optText(j, "avatar");
    v.animation = record::optText(j, "animation");
    v.ownerId = record::idText(j, "owner_id");
    v.createdAt = record::time(j, "created_at");
    v.updatedAt = record::time(j, "updated_at");
    return v;
}

SystemCapability readSystemCapability(const Json& j)
{
    SystemCapability c;
    c.id = record::idText(j, "id");
    c.name = record::text(j, "name");
    c.displayName = record::text(j, "display_name");
    c.description = record::text(j, "description");
    c.type = record::enumeration(j, "type", SystemCapabilityType::webSearch);
    c.version = record::text(j, "version", QStringLiteral("1.0.0"));
    c.status = record::enumeration(j, "status", CapabilityStatus::active);
    c.config = record::map(j, "config");
    c.inputSchema = record::map(j, "input_schema");
    c.outputSchema = record::map(j, "output_schema");
    c.icon = record::optText(j, "icon");
    c.category = record::text(j, "category", QStringLiteral("general"));
    c.tags = record::texts(j, "tags");
    c.isBuiltIn = record::boolean(j, "is_built_in", false);
    c.createdAt = record::time(j, "created_at");
    c.updatedAt = record::time(j, "updated_at");
    return c;
}

StudioSystemCapabilityEnable readEnable(const Json& j)
{
    StudioSystemCapabilityEnable e;
    e.id = record::idText(j, "id");
    e.studioId = record::idText(j, "studio_id");
    e.systemCapabilityId = record::idText(j, "system_capability_id");
    e.isEnabled = record::boolean(j, "is_enabled", true);
    e.priority = record::integer(j, "priority", 0);
    e.configOverride = record::map(j, "config_override");
    e.usageLimits = record::map(j, "usage_limits");
    e.status = record::enumeration(j, "status", CapabilityStatus::active);
    e.createdAt = record::time(j, "created_at");
    e.updatedAt = record::time(j, "updated_at");
    e.systemCapability = nestedRecord<SystemCapability>(j, "system_capability", readSystemCapability);
    return e;
}

Studio readStudio(const Json& j);

StudioMember readMember(const Json& j)
{
    StudioMember m;
    m.id = record::idText(j, "id");
    m.virtualHumanId = record::idText(j, "virtual_human_id");
    m.studioId = record::idText(j, "studio_id");
    m.nickname = record::optText(j, "nickname");
    m.customRole = record::optText(j, "custom_role");
    m.status = record::enumeration(j, "status", AIStudioMemberStatus::offline);
    if (auto permissions = nestedRecord<MemberPermissions>(j, "permissions", readPermissions))
        m.permissions = std::move(*permissions);
    m.studioConfig = record::map(j, "studio_config");
    m.joinedAt = record::time(j, "joined_at");
    m.lastActiveAt = record::time(j, "last_active_at");
    if (const Json* stats = record::member(j, "capability_stats")) {
        if (!stats->is_object())
            record::readFails("capability_stats", "an object");
        m.totalCapabilities = record::integer(*stats, "total_capabilities", 0);
        m.mountedCapabilities = record::integer(*stats, "mounted_capabilities", 0);
    }
    m.virtualHuman = nestedRecord<VirtualHumanSummary>(j, "virtual_human", readSummary);
    if (auto studio = nestedRecord<Studio>(j, "studio", readStudio))
        m.studio = Nested<Studio>(std::move(*studio));
    return m;
}

Studio readStudio(const Json& j)
{
    Studio s;
    s.id = record::idText(j, "id");
    s.name = record::text(j, "name");
    s.description = record::text(j, "description");
    s.creatorId = record::idText(j, "creator_id");
    s.status = record::enumeration(j, "status", StudioStatus::active);
    s.coverImageUrl = record::optText(j, "cover_image_url");
    s.collaborationMode = record::enumeration(j, "collaboration_mode", CollaborationMode::intelligent);
    if (auto settings = nestedRecord<StudioSettings>(j, "settings", readSettings))
        s.settings = std::move(*settings);
    s.createdAt = record::time(j, "created_at");
    s.updatedAt = record::time(j, "updated_at");
    s.lastActiveAt = record::optTime(j, "last_active_at");
    s.members = recordList<StudioMember>(j, "members", readMember);
    s.completedTasksCount = record::integer(j, "completed_tasks_count", 0);
    s.systemCapabilityEnables = recordList<StudioSystemCapabilityEnable>(j, "system_capability_enables", readEnable);
    return s;
}

template <typename T, typename Read>
Result<T> readObject(const char* recordName, const Json& json, Read read)
{
    return record::guarded<T>(recordName, [&] {
        if (!json.is_object())
            record::readFails(recordName, "an object");
        return read(json);
    });
}

} // namespace

QString studioStatusLabel(StudioStatus status)
{
    switch (status) {
    case StudioStatus::active:
        return QStringLiteral("活跃");
    case StudioStatus::paused:
        return QStringLiteral("暂停");
    case StudioStatus::archived:
        break;
    }
    return QStringLiteral("已归档");
}

QString collaborationModeLabel(CollaborationMode)
{
    return QStringLiteral("智能协作");
}

QString collaborationModeDescription(CollaborationMode)
{
    return QStringLiteral("AI自动分析和分配任务给最适合的成员");
}

namespace {

struct MemberStatusLook {
    const char* label;
    const char* colour; // Material blue, green and grey
};

MemberStatusLook memberStatusLook(AIStudioMemberStatus status)
{
    switch (status) {
    case AIStudioMemberStatus::all:
        return {"全部状态", "#2196F3"};
    case AIStudioMemberStatus::online:
        return {"在线", "#4CAF50"};
    case AIStudioMemberStatus::offline:
        break;
    }
    return {"离线", "#9E9E9E"};
}

} // namespace

QString memberStatusLabel(AIStudioMemberStatus status)
{
    return QString::fromUtf8(memberStatusLook(status).label);
}

QString memberStatusColor(AIStudioMemberStatus status)
{
    return QString::fromLatin1(memberStatusLook(status).colour);
}

QString systemCapabilityTypeLabel(SystemCapabilityType type)
{
    return type == SystemCapabilityType::webSearch ? QStringLiteral("联网搜索") : QStringLiteral("网页抓取");
}

QString systemCapabilityTypeDescription(SystemCapabilityType type)
{
    return type == SystemCapabilityType::webSearch ? QStringLiteral("智能联网搜索功能")
                                                   : QStringLiteral("网页内容抓取功能");
}

Result<StudioSettings> StudioSettings::fromJson(const Json& json)
{
    return readObject<StudioSettings>("StudioSettings", json, readSettings);
}

Json StudioSettings::toJson() const
{
    return {{"auto_task_assignment", autoTaskAssignment}, {"enable_notifications", enableNotifications},
            {"allow_member_invites", allowMemberInvites}, {"max_members", maxMembers},
            {"custom_settings", customSettings}};
}

Result<MemberPermissions> MemberPermissions::fromJson(const Json& json)
{
    return readObject<MemberPermissions>("MemberPermissions", json, readPermissions);
}

Json MemberPermissions::toJson() const
{
    return {{"can_create_tasks", canCreateTasks},     {"can_assign_tasks", canAssignTasks},
            {"can_modify_tasks", canModifyTasks},     {"can_delete_tasks", canDeleteTasks},
            {"can_invite_members", canInviteMembers}, {"can_manage_members", canManageMembers},
            {"can_access_settings", canAccessSettings}, {"custom_permissions", jsonStringArray(customPermissions)}};
}

Result<VirtualHumanSummary> VirtualHumanSummary::fromJson(const Json& json)
{
    return readObject<VirtualHumanSummary>("VirtualHumanSummary", json, readSummary);
}

Json VirtualHumanSummary::toJson() const
{
    return {{"id", toStd(id)},
            {"name", toStd(name)},
            {"title", toStd(title)},
            {"description", toStd(description)},
            {"avatar", record::optTextJson(avatar)},
            {"animation", record::optTextJson(animation)},
            {"owner_id", toStd(ownerId)},
            {"created_at", record::timeJson(createdAt)},
            {"updated_at", record::timeJson(updatedAt)}};
}

Result<SystemCapability> SystemCapability::fromJson(const Json& json)
{
    return readObject<SystemCapability>("SystemCapability", json, readSystemCapability);
}

Json SystemCapability::toJson() const
{
    return {{"id", toStd(id)},
            {"name", toStd(name)},
            {"display_name", toStd(displayName)},
            {"description", toStd(description)},
            {"type", toStd(toWire(type))},
            {"version", toStd(version)},
            {"status", toStd(toWire(status))},
            {"config", config},
            {"input_schema", inputSchema},
            {"output_schema", outputSchema},
            {"icon", record::optTextJson(icon)},
            {"category", toStd(category)},
            {"tags", jsonStringArray(tags)},
            {"is_built_in", isBuiltIn},
            {"created_at", record::timeJson(createdAt)},
            {"updated_at", record::timeJson(updatedAt)}};
}

Result<StudioSystemCapabilityEnable> StudioSystemCapabilityEnable::fromJson(const Json& json)
{
    return readObject<StudioSystemCapabilityEnable>("StudioSystemCapabilityEnable", json, readEnable);
}

Json StudioSystemCapabilityEnable::toJson() const
{
    Json out = {{"id", toStd(id)},
                {"studio_id", toStd(studioId)},
                {"system_capability_id", toStd(systemCapabilityId)},
                {"is_enabled", isEnabled},
                {"priority", priority},
                {"config_override", configOverride},
                {"usage_limits", usageLimits},
                {"status", toStd(toWire(status))},
                {"created_at", record::timeJson(createdAt)},
                {"updated_at", record::timeJson(updatedAt)}};
    if (systemCapability)
        out["system_capability"] = systemCapability->toJson();
    return out;
}

Result<StudioMember> StudioMember::fromJson(const Json& json)
{
    return readObject<StudioMember>("StudioMember", json, readMember);
}

Json StudioMember::toJson() const
{
    return {{"id", toStd(id)},
            {"virtual_human_id", toStd(virtualHumanId)},
            {"studio_id", toStd(studioId)},
            {"nickname", record::optTextJson(nickname)},
            {"custom_role", record::optTextJson(customRole)},
            {"status", toStd(toWire(status))},
            {"permissions", permissions.toJson()},
            {"studio_config", studioConfig},
            {"joined_at", record::timeJson(joinedAt)},
            {"last_active_at", record::timeJson(lastActiveAt)},
            {"capability_stats",
             {{"total_capabilities", totalCapabilities}, {"mounted_capabilities", mountedCapabilities}}},
            {"virtual_human", virtualHuman ? virtualHuman->toJson() : Json(nullptr)},
            {"studio", studio ? studio->toJson() : Json(nullptr)}};
}

StudioMember StudioMember::copyWithStatus(AIStudioMemberStatus next) const
{
    StudioMember copy = *this;
    copy.status = next;
    return copy;
}

Result<Studio> Studio::fromJson(const Json& json)
{
    return readObject<Studio>("Studio", json, readStudio);
}

Json Studio::toJson() const
{
    Json memberList = Json::array();
    for (const StudioMember& m : members)
        memberList.push_back(m.toJson());
    return {{"id", toStd(id)},
            {"name", toStd(name)},
            {"description", toStd(description)},
            {"creator_id", toStd(creatorId)},
            {"status", toStd(toWire(status))},
            {"cover_image_url", record::optTextJson(coverImageUrl)},
            {"collaboration_mode", toStd(toWire(collaborationMode))},
            {"settings", settings.toJson()},
            {"created_at", record::timeJson(createdAt)},
            {"updated_at", record::timeJson(updatedAt)},
            {"last_active_at", record::optTimeJson(lastActiveAt)},
            {"members", std::move(memberList)},
            {"completed_tasks_count", completedTasksCount}};
}

std::vector<StudioSystemCapabilityEnable> Studio::enabledSystemCapabilities() const
{
    std::vector<StudioSystemCapabilityEnable> out;
    for (const auto& e : systemCapabilityEnables)
        if (e.isEnabled)
            out.push_back(e);
    return out;
}

int Studio::onlineMemberCount() const
{
    return int(std::count_if(members.begin(), members.end(),
                             [](const StudioMember& m) { return m.status != AIStudioMemberStatus::offline; }));
}

Result<StudioPage> StudioPage::fromJson(const Json& json)
{
    return readObject<StudioPage>("StudioPage", json, [](const Json& j) {
        const Json* list = record::member(j, "studios");
        if (!list || !list->is_array())
            record::readFails("studios", "a list");
        StudioPage page;
        page.studios = recordList<Studio>(j, "studios", readStudio);
        page.totalCount = record::integer(j, "total_count", 0);
        page.currentPage = record::integer(j, "current_page", 0);
        (void)record::integer(j, "page_size", 20);
        page.hasMore = record::boolean(j, "has_more", false);
        return page;
    });
}

int studioGridColumns(int windowWidth)
{
    struct Step {
        int above;
        int columns;
    };
    static constexpr Step kSteps[] = {{2700, 7}, {2400, 6}, {2100, 5}, {1800, 4}, {1360, 3}, {600, 2}};
    for (const Step& step : kSteps)
        if (windowWidth > step.above)
            return step.columns;
    return 1;
}

} // namespace ltt::studio
