/*
 * Turns a member record into the strings and marks the views draw, from the arguments alone and
 * without keeping state. A missing optional value falls back to a fixed text or to nullopt.
 */
#include "studio/members/member_display.h"

namespace ltt::studio {

QString memberTitle(const StudioMember& member)
{
    // The fallback covers an absent nickname; one that is present but empty is shown as it is.
    return member.nickname.value_or(QStringLiteral("虚拟成员"));
}

QString memberDisplayName(const StudioMember& member)
{
    if (member.nickname)
        return *member.nickname;
    if (member.virtualHuman)
        return member.virtualHuman->name;
    return QStringLiteral("Unknown");
}

QString memberRoleLine(const StudioMember& member)
{
    return member.customRole.value_or(QStringLiteral("未设置角色"));
}

std::optional<QString> memberAnimation(const StudioMember& member)
{
    if (!member.virtualHuman || !member.virtualHuman->animation || member.virtualHuman->animation->isEmpty())
        return std::nullopt;
    return member.virtualHuman->animation;
}

std::optional<QString> memberAvatarImage(const StudioMember& member)
{
    if (!member.virtualHuman || !member.virtualHuman->avatar || member.virtualHuman->avatar->isEmpty())
        return std::nullopt;
    return member.virtualHuman->avatar;
}

AbilityTone abilityTone(const StudioMember& member)
{
    // The total is tested first, so a mounted count is ignored when there are no abilities.
    if (member.totalCapabilities < 1)
        return AbilityTone::none;
    return member.mountedCapabilities < 1 ? AbilityTone::unmounted : AbilityTone::mounted;
}

QString abilityCountText(const StudioMember& member)
{
    if (member.totalCapabilities < 1)
        return QStringLiteral("0/0");
    return QString::number(member.mountedCapabilities) + QLatin1Char('/') + QString::number(member.totalCapabilities);
}

QString formatJoinTime(const QDateTime& time, const QDateTime& now)
{
    // Whole 24-hour spans, not calendar dates: 47 hours give 1, 48 hours give 2.
    const qint64 days = time.msecsTo(now) / 86'400'000;
    const QString clock = time.toLocalTime().toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return QStringLiteral("今天 ") + clock;
    if (days == 1)
        return QStringLiteral("昨天 ") + clock;
    if (days < 7)
        return QString::number(days) + QStringLiteral("天前");
    return time.toLocalTime().toString(QStringLiteral("yyyy/MM/dd"));
}

std::vector<StudioMember> filterMembers(const std::vector<StudioMember>& members, const QString& searchText)
{
    // The length is taken before trimming, so two blanks get past this test; the trimmed text is
    // then empty, which every name contains, and the full list still results.
    if (searchText.size() < 2)
        return members;
    const QString q = searchText.trimmed().toLower();
    std::vector<StudioMember> out;
    for (const StudioMember& m : members) {
        // The persona id stands in for an absent nickname, so a member with a nickname is not
        // found by id.
        const QString name = m.nickname.value_or(m.virtualHumanId).toLower();
        if (name.contains(q) || m.customRole.value_or(QString()).toLower().contains(q))
            out.push_back(m);
    }
    return out;
}

} // namespace ltt::studio
