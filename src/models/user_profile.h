#pragma once

#include "models/json.h"
#include "models/value_record.h"

#include <vector>

namespace ltt {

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

    LTT_FIELDS(UserWorkspace, id, name, uuid, lastViewId, views, opened)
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

    static std::optional<UserProfile> fromJson(const Json& json);
    Json toJson() const;

    // The workspace the window opens on: the first whose `opened` is true, else the first.
    std::optional<UserWorkspace> currentWorkspace() const;

    LTT_FIELDS(UserProfile, uuid, username, email, iconUrl, userWorkspaces, token, configs,
               totalCapacity, usedCapacity)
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
