#pragma once

// The studio records that the whole studio area exchanges with the back end: a studio with its
// settings and members, the virtual human embedded in a member, the built-in system
// capabilities and their switches per studio, and one page of the studio list. Reading is
// lenient about missing keys (each has a default) and strict about kinds: a present value of
// another JSON kind, or a date text that is no date, fails the whole record.

#include "models/api_result.h"
#include "models/json.h"
#include "models/record_table.h"
#include "models/soft_capability.h"
#include "models/value_record.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace ltt::studio {

LTT_ENUM(StudioStatus, active, paused, archived)
LTT_ENUM(CollaborationMode, intelligent)
// `all` is the any-status choice of member filters; a member read from the back end is online
// or offline unless the reply literally says "all".
LTT_ENUM(AIStudioMemberStatus, all, online, offline)
LTT_ENUM(SystemCapabilityType, webSearch, webCrawl)

QString studioStatusLabel(StudioStatus status);
QString collaborationModeLabel(CollaborationMode mode);
QString collaborationModeDescription(CollaborationMode mode);
QString memberStatusLabel(AIStudioMemberStatus status);
// "#RRGGBB": blue for all, green for online, grey for offline.
QString memberStatusColor(AIStudioMemberStatus status);
QString systemCapabilityTypeLabel(SystemCapabilityType type);
QString systemCapabilityTypeDescription(SystemCapabilityType type);

// A record nested in a record of its own kind's family (a member's studio inside a studio's
// members): held by pointer, compared, printed and hashed by value.
template <typename T>
class Nested {
public:
    Nested() = default;
    explicit Nested(T value) : m_value(std::make_shared<const T>(std::move(value))) {}

    bool has_value() const { return bool(m_value); }
    explicit operator bool() const { return has_value(); }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return m_value.get(); }

    // Zero or one element, so that the hash of a record walks into the nested one.
    const T* begin() const { return m_value.get(); }
    const T* end() const { return m_value ? m_value.get() + 1 : m_value.get(); }
    QString toString() const { return m_value ? valueText(*m_value) : QStringLiteral("null"); }

    friend bool operator==(const Nested& a, const Nested& b)
    {
        return a.m_value == b.m_value || (a.m_value && b.m_value && *a.m_value == *b.m_value);
    }

private:
    std::shared_ptr<const T> m_value;
};

struct StudioSettings {
    bool autoTaskAssignment = true;
    bool enableNotifications = true;
    bool allowMemberInvites = false;
    qint64 maxMembers = 10;
    Json customSettings = Json::object();

    static Result<StudioSettings> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(StudioSettings, record::Lenient,
               LTT_COLUMN(autoTaskAssignment, "auto_task_assignment"),
               LTT_COLUMN(enableNotifications, "enable_notifications"),
               LTT_COLUMN(allowMemberInvites, "allow_member_invites"),
               LTT_COLUMN(maxMembers, "max_members"),
               LTT_COLUMN(customSettings, "custom_settings"))
    friend bool operator==(const StudioSettings&, const StudioSettings&) = default;
};

struct MemberPermissions {
    bool canCreateTasks = false;
    bool canAssignTasks = false;
    bool canModifyTasks = false;
    bool canDeleteTasks = false;
    bool canInviteMembers = false;
    bool canManageMembers = false;
    bool canAccessSettings = false;
    QStringList customPermissions;

    static Result<MemberPermissions> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(MemberPermissions, record::Lenient,
               LTT_COLUMN(canCreateTasks, "can_create_tasks"),
               LTT_COLUMN(canAssignTasks, "can_assign_tasks"),
               LTT_COLUMN(canModifyTasks, "can_modify_tasks"),
               LTT_COLUMN(canDeleteTasks, "can_delete_tasks"),
               LTT_COLUMN(canInviteMembers, "can_invite_members"),
               LTT_COLUMN(canManageMembers, "can_manage_members"),
               LTT_COLUMN(canAccessSettings, "can_access_settings"),
               LTT_COLUMN(customPermissions, "custom_permissions"))
    friend bool operator==(const MemberPermissions&, const MemberPermissions&) = default;
};

// The virtual human embedded in a member (not the full persona record).
struct VirtualHumanSummary {
    QString id;
    QString name;
    QString title;
    QString description;
    std::optional<QString> avatar;
    std::optional<QString> animation;
    QString ownerId;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Result<VirtualHumanSummary> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(VirtualHumanSummary, record::Lenient,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(title, "title"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(avatar, "avatar"),
               LTT_COLUMN(animation, "animation"),
               LTT_COLUMN(ownerId, "owner_id", record::anyValueAsText),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent))
    friend bool operator==(const VirtualHumanSummary&, const VirtualHumanSummary&) = default;
};

struct SystemCapability {
    QString id;
    QString name;
    QString displayName;
    QString description;
    SystemCapabilityType type = SystemCapabilityType::webSearch;
    QString version = QStringLiteral("1.0.0");
    CapabilityStatus status = CapabilityStatus::active;
    Json config = Json::object();
    Json inputSchema = Json::object();
    Json outputSchema = Json::object();
    std::optional<QString> icon;
    QString category = QStringLiteral("general");
    QStringList tags;
    bool isBuiltIn = false;
    QDateTime createdAt;
    QDateTime updatedAt;

    static Result<SystemCapability> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(SystemCapability, record::Lenient,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(displayName, "display_name"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(type, "type"),
               LTT_COLUMN(version, "version"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(config, "config"),
               LTT_COLUMN(inputSchema, "input_schema"),
               LTT_COLUMN(outputSchema, "output_schema"),
               LTT_COLUMN(icon, "icon"),
               LTT_COLUMN(category, "category"),
               LTT_COLUMN(tags, "tags"),
               LTT_COLUMN(isBuiltIn, "is_built_in"),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent))
    friend bool operator==(const SystemCapability&, const SystemCapability&) = default;
};

struct StudioSystemCapabilityEnable {
    QString id;
    QString studioId;
    QString systemCapabilityId;
    bool isEnabled = true;
    qint64 priority = 0;
    Json configOverride = Json::object();
    Json usageLimits = Json::object();
    CapabilityStatus status = CapabilityStatus::active;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<SystemCapability> systemCapability;

    static Result<StudioSystemCapabilityEnable> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(StudioSystemCapabilityEnable, record::Lenient,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(studioId, "studio_id", record::anyValueAsText),
               LTT_COLUMN(systemCapabilityId, "system_capability_id", record::anyValueAsText),
               LTT_COLUMN(isEnabled, "is_enabled"),
               LTT_COLUMN(priority, "priority"),
               LTT_COLUMN(configOverride, "config_override"),
               LTT_COLUMN(usageLimits, "usage_limits"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent),
               LTT_COLUMN(systemCapability, "system_capability", record::omitWhenAbsent))
    friend bool operator==(const StudioSystemCapabilityEnable&, const StudioSystemCapabilityEnable&) = default;
};

struct Studio;
struct AddStudioMemberRequest;

struct StudioMember {
    QString id; // "temp_…" while the member's addition is pending on the client
    QString virtualHumanId;
    QString studioId;
    std::optional<QString> nickname;
    std::optional<QString> customRole;
    AIStudioMemberStatus status = AIStudioMemberStatus::offline;
    MemberPermissions permissions;
    Json studioConfig = Json::object();
    QDateTime joinedAt;
    QDateTime lastActiveAt;
    qint64 totalCapabilities = 0;
    qint64 mountedCapabilities = 0;
    std::optional<VirtualHumanSummary> virtualHuman;
    Nested<Studio> studio;

    static Result<StudioMember> fromJson(const Json& json);
    Json toJson() const;
    StudioMember copyWithStatus(AIStudioMemberStatus next) const;
    // The member that stands for a pending addition: "temp_" + the persona id + "_" + `nowMs`,
    // online, without permissions or abilities, joined and active at `nowMs`.
    static StudioMember temporary(const QString& studioId, const AddStudioMemberRequest& request, qint64 nowMs);
    static StudioMember temporary(const QString& studioId, const AddStudioMemberRequest& request);
    bool isTemporary() const { return id.startsWith(QLatin1String("temp_")); }
    LTT_RECORD(StudioMember, record::Lenient,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(virtualHumanId, "virtual_human_id", record::anyValueAsText),
               LTT_COLUMN(studioId, "studio_id", record::anyValueAsText),
               LTT_COLUMN(nickname, "nickname"),
               LTT_COLUMN(customRole, "custom_role"),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(permissions, "permissions"),
               LTT_COLUMN(studioConfig, "studio_config"),
               LTT_COLUMN(joinedAt, "joined_at", record::nowWhenAbsent),
               LTT_COLUMN(lastActiveAt, "last_active_at", record::nowWhenAbsent),
               LTT_COLUMN(totalCapabilities, "total_capabilities", record::inside("capability_stats")),
               LTT_COLUMN(mountedCapabilities, "mounted_capabilities", record::inside("capability_stats")),
               LTT_COLUMN(virtualHuman, "virtual_human"),
               LTT_COLUMN(studio, "studio"))
    friend bool operator==(const StudioMember&, const StudioMember&) = default;
};

struct Studio {
    QString id;
    QString name;
    QString description;
    QString creatorId;
    StudioStatus status = StudioStatus::active;
    std::optional<QString> coverImageUrl;
    CollaborationMode collaborationMode = CollaborationMode::intelligent;
    StudioSettings settings;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> lastActiveAt;
    std::vector<StudioMember> members;
    qint64 completedTasksCount = 0;
    std::vector<StudioSystemCapabilityEnable> systemCapabilityEnables; // read only

    static Result<Studio> fromJson(const Json& json);
    Json toJson() const;

    // The switches that are on, in their order.
    std::vector<StudioSystemCapabilityEnable> enabledSystemCapabilities() const;
    // Members whose status is not offline.
    int onlineMemberCount() const;

    LTT_RECORD(Studio, record::Lenient,
               LTT_COLUMN(id, "id", record::anyValueAsText),
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(creatorId, "creator_id", record::anyValueAsText),
               LTT_COLUMN(status, "status"),
               LTT_COLUMN(coverImageUrl, "cover_image_url"),
               LTT_COLUMN(collaborationMode, "collaboration_mode"),
               LTT_COLUMN(settings, "settings"),
               LTT_COLUMN(createdAt, "created_at", record::nowWhenAbsent),
               LTT_COLUMN(updatedAt, "updated_at", record::nowWhenAbsent),
               LTT_COLUMN(lastActiveAt, "last_active_at"),
               LTT_COLUMN(members, "members"),
               LTT_COLUMN(completedTasksCount, "completed_tasks_count"),
               LTT_COLUMN(systemCapabilityEnables, "system_capability_enables", record::notWritten))
    friend bool operator==(const Studio&, const Studio&) = default;
};

// One page of the studio list; only read. "page_size" must be an integer when present but is
// not kept.
struct StudioPage {
    std::vector<Studio> studios;
    qint64 totalCount = 0;
    qint64 currentPage = 0;
    bool hasMore = false;

    static Result<StudioPage> fromJson(const Json& json);
    LTT_RECORD(StudioPage, record::Lenient,
               LTT_COLUMN(studios, "studios", record::required),
               LTT_COLUMN(totalCount, "total_count"),
               LTT_COLUMN(currentPage, "current_page"),
               LTT_COLUMN(hasMore, "has_more"))
    friend bool operator==(const StudioPage&, const StudioPage&) = default;
};

// Columns of the studio grids (the studio list, the task wizard's studio step) by window width.
int studioGridColumns(int windowWidth);

} // namespace ltt::studio
