#pragma once

#include "models/json.h"
#include "models/record_table.h"
#include "models/value_record.h"

#include <vector>

namespace ltt {

// The rules of the signed-in user as the back end sends it and as it is stored: nothing fails. A
// missing key or a value of another kind gives the member's initial value (an optional stays
// empty), an id may arrive as a number, and a number that should be an integer is cut toward zero.
struct UserProfileRules : record::Lenient {
    static constexpr bool kCutFloats = true;
};

// A workspace of the signed-in user as received from the back end. Its `views` stay raw JSON
// here; the workspace module reads them as ViewEntity.
struct UserWorkspace {
    QString id;
    QString name;
    QString uuid;
    std::optional<QString> lastViewId; // empty or "0" means none
    Json views;                        // list of ViewEntity JSON, or null when absent
    std::optional<bool> opened;

    static UserWorkspace fromJson(const Json& json);
    Json toJson() const;
    bool hasLastView() const { return lastViewId && !lastViewId->isEmpty() && *lastViewId != QLatin1String("0"); }

    LTT_RECORD(UserWorkspace, UserProfileRules,
               LTT_COLUMN(id, "id", record::numberAsText, record::otherKindAsDefault),
               LTT_COLUMN(name, "name", record::otherKindAsDefault),
               LTT_COLUMN(uuid, "uuid", record::numberAsText, record::otherKindAsDefault),
               // A value of any other kind still counts as an id, an empty one.
               LTT_COLUMN(lastViewId, "last_view_id", record::numberAsText, record::otherKindAsDefault, record::omitWhenAbsent),
               LTT_COLUMN(views, "views", record::anyValue, record::omitWhenAbsent),
               LTT_COLUMN(opened, "opened", record::otherKindAsAbsent, record::omitWhenAbsent))
    friend bool operator==(const UserWorkspace&, const UserWorkspace&) = default;
};

// The signed-in user as received and as stored (with its login token).
struct UserProfile {
    std::optional<QString> uuid;
    QString username;
    QString email;
    QString iconUrl;
    std::optional<std::vector<UserWorkspace>> userWorkspaces;
    QString token;
    Json configs; // object or null; holds "aliyun_bucket", "aliyun_endpoint" and the storage domain
    std::optional<qint64> totalCapacity;
    std::optional<qint64> usedCapacity;

    // None only for a value that is no object.
    static std::optional<UserProfile> fromJson(const Json& json);
    Json toJson() const;

    // The workspace the window opens on: the first whose `opened` is true, else the first.
    std::optional<UserWorkspace> currentWorkspace() const;

    LTT_RECORD(UserProfile, UserProfileRules,
               LTT_COLUMN(uuid, "uuid", record::numberAsText, record::otherKindAsDefault, record::omitWhenAbsent),
               LTT_COLUMN(username, "username", record::otherKindAsDefault),
               LTT_COLUMN(email, "email", record::otherKindAsDefault),
               LTT_COLUMN(iconUrl, "icon_url", record::otherKindAsDefault),
               LTT_COLUMN(userWorkspaces, "user_workspaces", record::otherKindAsAbsent, record::omitWhenAbsent),
               LTT_COLUMN(token, "token", record::otherKindAsDefault),
               LTT_COLUMN(configs, "configs", record::anyValue, record::omitWhenAbsent),
               LTT_COLUMN(totalCapacity, "total_capacity", record::otherKindAsAbsent, record::omitWhenAbsent),
               LTT_COLUMN(usedCapacity, "used_capacity", record::otherKindAsAbsent, record::omitWhenAbsent))
    LTT_SECRET_FIELDS(token)
    friend bool operator==(const UserProfile&, const UserProfile&) = default;
};

// The user's database folder key: {uid, workspaceId}.
struct UserFolder {
    QString uid;
    QString workspaceId;

    LTT_FIELDS(UserFolder, uid, workspaceId)
    friend bool operator==(const UserFolder&, const UserFolder&) = default;
};

struct PointsBalance {
    double power = 0.0;

    LTT_FIELDS(PointsBalance, power)
    friend bool operator==(const PointsBalance&, const PointsBalance&) = default;
};

struct VersionCheckResult {
    QString latestVersion;
    bool needUpdate = false;
    QString updateUrl;
    bool forceUpdate = false;

    LTT_FIELDS(VersionCheckResult, latestVersion, needUpdate, updateUrl, forceUpdate)
    friend bool operator==(const VersionCheckResult&, const VersionCheckResult&) = default;
};

} // namespace ltt
