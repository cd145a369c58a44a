/*
 * Reads and writes the signed-in user and their workspaces through the column tables of the two
 * records, and picks the workspace to open. An unreadable workspace becomes a default one, while
 * an unreadable profile becomes no value.
 */
#include "models/user_profile.h"

#include "models/record_io.h"

namespace ltt {

UserWorkspace UserWorkspace::fromJson(const Json& json)
{
    Result<UserWorkspace> workspace = record::read<UserWorkspace>(json);
    return workspace.ok() ? std::move(workspace).value() : UserWorkspace();
}

Json UserWorkspace::toJson() const
{
    return record::write(*this);
}

std::optional<UserProfile> UserProfile::fromJson(const Json& json)
{
    Result<UserProfile> profile = record::read<UserProfile>(json);
    if (!profile.ok())
        return std::nullopt;
    return std::move(profile).value();
}

Json UserProfile::toJson() const
{
    return record::write(*this);
}

std::optional<UserWorkspace> UserProfile::currentWorkspace() const
{
    if (!userWorkspaces || userWorkspaces->empty())
        return std::nullopt;
    for (const auto& w : *userWorkspaces) {
        // An unset flag counts as not opened: unset, false, true gives the third workspace; unset,
        // false gives the first.
        if (w.opened.value_or(false))
            return w;
    }
    return userWorkspaces->front();
}

} // namespace ltt
