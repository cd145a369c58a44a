#pragma once

// The texts and marks the member views derive from a member record: names, the role line, the
// ability count and its tone, the join time, the list search.

#include "studio/studios/studio.h"

#include <QDateTime>

#include <optional>
#include <vector>

namespace ltt::studio {

// The overview card's and the rows' title: the nickname, else "虚拟成员".
QString memberTitle(const StudioMember& member);
// The tooltip's and the dialogs' name: the nickname, else the embedded persona's name, else
// "Unknown".
QString memberDisplayName(const StudioMember& member);
// The custom role, else "未设置角色".
QString memberRoleLine(const StudioMember& member);
// The persona's animation, none when the member embeds none or its path is empty.
std::optional<QString> memberAnimation(const StudioMember& member);
// The persona's picture address, none when absent or empty.
std::optional<QString> memberAvatarImage(const StudioMember& member);

enum class AbilityTone { none, unmounted, mounted }; // grey, orange, green
AbilityTone abilityTone(const StudioMember& member);
// "3/4", or "0/0" without abilities whatever the mounted count says.
QString abilityCountText(const StudioMember& member);

// "今天 HH:mm", "昨天 HH:mm", "N天前", else "yyyy/MM/dd", by whole days elapsed.
QString formatJoinTime(const QDateTime& time, const QDateTime& now = QDateTime::currentDateTime());

// The members the list shows for a search text: all of them below two characters (blanks
// counted), else those whose nickname (the persona id without one) or role holds the trimmed,
// lower-cased text.
std::vector<StudioMember> filterMembers(const std::vector<StudioMember>& members, const QString& searchText);

} // namespace ltt::studio
