/*
 * Picks a member's shown name by which optional is set, never by its content.
 */
#include "virtual_humans/capability_member.h"

namespace ltt::virtual_humans {

QString CapabilityMember::displayName() const
{
    if (nickname)
        return *nickname;
    if (virtualHumanName)
        return *virtualHumanName;
    return QStringLiteral("Unknown");
}

} // namespace ltt::virtual_humans
