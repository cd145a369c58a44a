/*
 * Sorts creations into labelled groups by age. The grouping asks for the label of each creation
 * and compares the finished texts, so creations belong together exactly when their labels are
 * equal. One `now` serves the whole pass, so the labels cannot shift while it runs.
 */
#include "creation/instant/creation_history.h"

#include "core/logging.h"

#include <algorithm>

namespace ltt::creation {

QString historyDayLabel(const std::optional<QString>& createdAt, const QDateTime& now)
{
    QDateTime time = now;
    if (createdAt) {
        const QDateTime parsed = QDateTime::fromString(*createdAt, Qt::ISODateWithMs);
        if (parsed.isValid())
            time = parsed.toLocalTime();
        else
            logWarn(QStringLiteral("无法解析创作时间: ") + *createdAt);
    }
    constexpr qint64 kDayMs = 86'400'000;
    // Integer division drops the started day: 47 hours are 169,200,000 ms, which gives 1.
    const qint64 days = time.msecsTo(now) / kDayMs;
    if (days == 0)
        return QString::fromUtf8("今天");
    if (days == 1)
        return QString::fromUtf8("昨天");
    if (days >= 30)
        return time.toString(QStringLiteral("yyyy-MM-dd"));
    return QString::number(days) + QString::fromUtf8("天前");
}

std::vector<CreationDayGroup> groupCreationsByDay(const std::vector<QdwIMAiRagCreation>& creations, const QDateTime& now)
{
    std::vector<CreationDayGroup> groups;
    for (const QdwIMAiRagCreation& creation : creations) {
        const QString label = historyDayLabel(creation.createdAt, now);
        // Searches all groups, not just the last, so creations of one label need not be neighbours
        // in the list.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const CreationDayGroup& g) { return g.label == label; });
        if (group == groups.end())
            group = groups.insert(groups.end(), CreationDayGroup {label, {}});
        group->creations.push_back(creation);
    }
    return groups;
}

} // namespace ltt::creation
