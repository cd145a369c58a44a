/*
 * Builds the settings keys that keep the last choices of one virtual human apart from those of
 * another.
 */
#include "creation/input/creation_panel_keys.h"

namespace ltt::creation {

namespace {

// The id goes in unchanged: "42" with "_lastTrack" gives "qdwtopicvh_42_lastTrack". Changing the
// prefix or a suffix would leave values stored earlier unfound.
QString lastChoiceKey(const QString& virtualHumanId, const char* level)
{
    return QStringLiteral("qdwtopicvh_") + virtualHumanId + QLatin1String(level);
}

} // namespace

QString lastDomainPrefKey(const QString& virtualHumanId)
{
    return lastChoiceKey(virtualHumanId, "_lastDomain");
}

QString lastSubDomainPrefKey(const QString& virtualHumanId)
{
    return lastChoiceKey(virtualHumanId, "_lastSubDomain");
}

QString lastTrackPrefKey(const QString& virtualHumanId)
{
    return lastChoiceKey(virtualHumanId, "_lastTrack");
}

QString lastTemplatePrefKey(const QString& virtualHumanId)
{
    return lastChoiceKey(virtualHumanId, "_lastTemplate");
}

} // namespace ltt::creation
