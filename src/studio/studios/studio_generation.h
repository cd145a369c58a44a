#pragma once

// One-click studio generation: the request that describes the wanted studio, the back end's
// answer (the created studio, the ability mounts and capability switches it made, the plan it
// followed) and how the generation dialog ended.

#include "studio/studios/studio.h"

namespace ltt::studio {

struct AutoGenerateStudioRequest {
    QString description;
    QString preferredCollaborationMode = QStringLiteral("intelligent");
    std::optional<QString> targetAudience;
    std::optional<QString> primaryGoal;
    qint64 memberCount = 5;
    bool useExistingVirtualHumans = false;
    std::optional<QStringList> systemCapabilityHints; // wire texts of SystemCapabilityType

    // "description", "use_existing_virtual_humans", "preferred_collaboration_mode", the audience
    // and goal when not empty, "member_count", the hints when not empty.
    Json toJson() const;
    LTT_FIELDS(AutoGenerateStudioRequest, description, preferredCollaborationMode, targetAudience, primaryGoal,
               memberCount, useExistingVirtualHumans, systemCapabilityHints)
    friend bool operator==(const AutoGenerateStudioRequest&, const AutoGenerateStudioRequest&) = default;
};

// The names of a list that holds either objects with a "name" (those without one dropped) or
// texts; anything else, a mixed list among it, gives nothing or fails (see the .cpp).
QStringList readCapabilityNames(const Json& value);

// The plan's records and the answer are written by their tables and read by hand: their lists of
// capability names come in two shapes, a part they require fails with its own fixed message, and
// a list or profile of another kind reads as none.

struct PlannedStudio {
    QString name;
    QString description;
    QString collaborationMode = QStringLiteral("intelligent");
    QStringList systemCapabilities;

    static Result<PlannedStudio> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(PlannedStudio, record::Lenient,
               LTT_COLUMN(name, "name"),
               LTT_COLUMN(description, "description"),
               LTT_COLUMN(collaborationMode, "collaboration_mode"),
               LTT_COLUMN(systemCapabilities, "system_capabilities"))
    friend bool operator==(const PlannedStudio&, const PlannedStudio&) = default;
};

struct PlannedVirtualHuman {
    QString strategy = QStringLiteral("create");
    std::optional<Json> profile; // only a map is kept

    static Result<PlannedVirtualHuman> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(PlannedVirtualHuman, record::Lenient,
               LTT_COLUMN(strategy, "strategy"),
               LTT_COLUMN(profile, "profile", record::omitWhenAbsent))
    friend bool operator==(const PlannedVirtualHuman&, const PlannedVirtualHuman&) = default;
};

struct PlannedMember {
    QString memberName;
    PlannedVirtualHuman virtualHuman;
    QStringList softCapabilities;

    static Result<PlannedMember> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(PlannedMember, record::Lenient,
               LTT_COLUMN(memberName, "member_name"),
               LTT_COLUMN(virtualHuman, "virtual_human"),
               LTT_COLUMN(softCapabilities, "soft_capabilities"))
    friend bool operator==(const PlannedMember&, const PlannedMember&) = default;
};

struct StudioGenerationPlan {
    PlannedStudio studio;
    std::vector<PlannedMember> members;

    static Result<StudioGenerationPlan> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(StudioGenerationPlan, record::Lenient,
               LTT_COLUMN(studio, "studio"),
               LTT_COLUMN(members, "members"))
    friend bool operator==(const StudioGenerationPlan&, const StudioGenerationPlan&) = default;
};

struct AutoGenerateStudioResponse {
    QString jobId;
    Studio studio;
    std::vector<SoftCapabilityEnable> softCapabilities;
    std::vector<StudioSystemCapabilityEnable> systemCapabilities;
    StudioGenerationPlan plan;

    // Checks that "studio" and then "plan" are maps before reading any part. A missing part
    // fails with its fixed message ("studio is required and must be a map").
    static Result<AutoGenerateStudioResponse> fromJson(const Json& json);
    Json toJson() const;
    LTT_RECORD(AutoGenerateStudioResponse, record::Lenient,
               LTT_COLUMN(jobId, "job_id"),
               LTT_COLUMN(studio, "studio"),
               LTT_COLUMN(softCapabilities, "soft_capabilities"),
               LTT_COLUMN(systemCapabilities, "system_capabilities"),
               LTT_COLUMN(plan, "plan"))
    friend bool operator==(const AutoGenerateStudioResponse&, const AutoGenerateStudioResponse&) = default;
};

LTT_ENUM(AutoGenerateStudioDialogStatus, success, timeout, cancelled)

struct AutoGenerateStudioDialogResult {
    AutoGenerateStudioDialogStatus status = AutoGenerateStudioDialogStatus::cancelled;
    std::optional<AutoGenerateStudioResponse> response; // only with success

    static AutoGenerateStudioDialogResult success(AutoGenerateStudioResponse response);
    static const AutoGenerateStudioDialogResult kTimeout;
    static const AutoGenerateStudioDialogResult kCancelled;

    LTT_FIELDS(AutoGenerateStudioDialogResult, status, response)
    friend bool operator==(const AutoGenerateStudioDialogResult&, const AutoGenerateStudioDialogResult&) = default;
};

} // namespace ltt::studio
