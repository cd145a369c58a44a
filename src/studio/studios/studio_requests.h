#pragma once

// The bodies the studio service sends (creating and changing a studio, adding a member) and the
// page of virtual humans that may join a studio.

#include "studio/studios/studio.h"
#include "virtual_humans/virtual_human.h"

namespace ltt::studio {

struct CreateStudioRequest {
    QString name;
    QString description;
    std::optional<QString> coverImageUrl;
    CollaborationMode collaborationMode = CollaborationMode::intelligent;
    StudioSettings settings;

    // The five keys in this order, a missing cover as null.
    Json toJson() const;
    LTT_FIELDS(CreateStudioRequest, name, description, coverImageUrl, collaborationMode, settings)
    friend bool operator==(const CreateStudioRequest&, const CreateStudioRequest&) = default;
};

// A change; the back end keeps what the body leaves out.
struct UpdateStudioRequest {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> coverImageUrl;
    std::optional<CollaborationMode> collaborationMode;
    StudioSettings settings;

    // The given keys in the order above, "settings" always.
    Json toJson() const;
    LTT_FIELDS(UpdateStudioRequest, name, description, coverImageUrl, collaborationMode, settings)
    friend bool operator==(const UpdateStudioRequest&, const UpdateStudioRequest&) = default;
};

struct AddStudioMemberRequest {
    QString virtualHumanId;
    std::optional<QString> nickname;
    std::optional<QString> customRole;
    std::optional<Json> studioConfig;

    // "permissions" is always null: a new member starts without any.
    Json toJson() const;
    LTT_FIELDS(AddStudioMemberRequest, virtualHumanId, nickname, customRole, studioConfig)
    friend bool operator==(const AddStudioMemberRequest&, const AddStudioMemberRequest&) = default;
};

struct AvailableVirtualHumansPage {
    virtual_humans::VirtualHumanList virtualHumans; // compared by identity
    qint64 total = 0;
    qint64 page = 0;
    qint64 pageSize = 20;
    bool hasMore = false;

    // "virtual_humans" is required; the total as "total_count" or "total", the page as
    // "current_page" or "page".
    static Result<AvailableVirtualHumansPage> fromJson(const Json& json);
    Json toJson() const;
    LTT_FIELDS(AvailableVirtualHumansPage, virtualHumans, total, page, pageSize, hasMore)
    friend bool operator==(const AvailableVirtualHumansPage&, const AvailableVirtualHumansPage&) = default;
};

} // namespace ltt::studio
