/*
 * Sends a hot topic's title to one of three creation pages. The menu supplies the type,
 * handOffTarget turns type and title into a route with its extra values, and handOffTopic
 * navigates there.
 */
#include "creation/hot_lists/topic_hand_off.h"

#include "shell/navigation_history.h"

namespace ltt::hotlists {

// Every type listed here needs its case in handOffTarget, or choosing it would yield a default
// target.
const std::vector<TopicHandOffEntry>& topicHandOffMenu()
{
    static const std::vector<TopicHandOffEntry> entries = {
        {AICreationType::studio, QStringLiteral("assets/icons/24x/sidebar-workspaces1.svg"), QStringLiteral("交给工作室创作该话题")},
        {AICreationType::agent, QStringLiteral("assets/icons/24x/sidebar-ai-creation.svg"), QStringLiteral("交给即时创作该话题")},
        {AICreationType::planned, QStringLiteral("assets/icons/24x/calendar.svg"), QStringLiteral("交给计划创作该话题")},
    };
    return entries;
}

// One clock for the whole program, returned by reference, so a change made through it affects
// later hand-offs everywhere.
HandOffClock& handOffClock()
{
    static HandOffClock clock;
    return clock;
}

HandOffTarget handOffTarget(AICreationType type, const QString& title)
{
    switch (type) {
    case AICreationType::studio:
        // For the title "春节" the description becomes "春节的话题".
        return {QStringLiteral("/ai_studio_v2"),
                {{QStringLiteral("activeSegment"), QStringLiteral("tasks")},
                 {QStringLiteral("quickTaskTitle"), title},
                 {QStringLiteral("quickTaskDescription"), title + QStringLiteral("的话题")}}};
    case AICreationType::agent:
        return {QStringLiteral("/ai_agent"), {{QStringLiteral("title"), title}}};
    case AICreationType::planned: {
        // The timestamp makes every hand-off a new request for the page, even of the same title.
        const QDateTime date = handOffClock().now();
        // A second reading of the clock, so it need not be the same instant as `date`.
        const qint64 timestamp = handOffClock().epochMs();
        return {QStringLiteral("/planned_creation"),
                {{QStringLiteral("autoOpenTaskEditor"), true},
                 {QStringLiteral("date"), date},
                 {QStringLiteral("initTitle"), title},
                 {QStringLiteral("timestamp"), timestamp}}};
    }
    }
    // Reached only by a value outside the three cases.
    return {};
}

void handOffTopic(const QWidget* context, AICreationType type, const QString& title)
{
    const HandOffTarget target = handOffTarget(type, title);
    navigateWithHistory(context, target.path, target.extra);
}

} // namespace ltt::hotlists
