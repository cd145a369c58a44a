#include "models/user_profile.h"

namespace ltt {

UserWorkspace UserWorkspace::fromJson(const Json& json)
{
    UserWorkspace w;
    w.id = jsonIdText(json, "id");
    w.name = jsonString(json, "name");
    w.uuid = jsonIdText(json, "uuid");
    const Json& last = jsonMember(json, "last_view_id");
    if (!last.is_null())
        w.lastViewId = jsonIdText(json, "last_view_id");
    w.views = jsonMember(json, "views");
    w.opened = jsonOptBool(json, "opened");
    return w;
}

Json UserWorkspace::toJson() const
{
    Json j = Json::object();
    j["id"] = id.toStdString();
    j["name"] = name.toStdString();
    j["uuid"] = uuid.toStdString();
    if (lastViewId)
        j["last_view_id"] = lastViewId->toStdString();
    if (!views.is_null())
        j["views"] = views;
    if (opened)
        j["opened"] = *opened;
    return j;
}

std::optional<UserProfile> UserProfile::fromJson(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    UserProfile p;
    if (!jsonMember(json, "uuid").is_null())
        p.uuid = jsonIdText(json, "uuid");
    p.username = jsonString(json, "username");
    p.email = jsonString(json, "email");
    p.iconUrl = jsonString(json, "icon_url");
    const Json& workspaces = jsonMember(json, "user_workspaces");
    if (workspaces.is_array()) {
        std::vector<UserWorkspace> list;
        for (const auto& item : workspaces)
            list.push_back(UserWorkspace::fromJson(item));
        p.userWorkspaces = std::move(list);
    }
    p.token = jsonString(json, "token");
    p.configs = jsonMember(json, "configs");
    p.totalCapacity = jsonOptInt(json, "total_capacity");
    p.usedCapacity = jsonOptInt(json, "used_capacity");
    return p;
}

Json UserProfile::toJson() const
{
    Json j = Json::object();
    if (uuid)
        j["uuid"] = uuid->toStdString();
    j["username"] = username.toStdString();
    j["email"] = email.toStdString();
    j["icon_url"] = iconUrl.toStdString();
    if (userWorkspaces) {
        Json list = Json::array();
        for (const auto& w : *userWorkspaces)
            list.push_back(w.toJson());
        j["user_workspaces"] = std::move(list);
    }
    j["token"] = token.toStdString();
    if (!configs.is_null())
        j["configs"] = configs;
    if (totalCapacity)
        j["total_capacity"] = *totalCapacity;
    if (usedCapacity)
        j["used_capacity"] = *usedCapacity;
    return j;
}

std::optional<UserWorkspace> UserProfile::currentWorkspace() const
{
    if (!userWorkspaces || userWorkspaces->empty())
        return std::nullopt;
    for (const auto& w : *userWorkspaces) {
        if (w.opened.value_or(false))
            return w;
    }
    return userWorkspaces->front();
}

} // namespace ltt
