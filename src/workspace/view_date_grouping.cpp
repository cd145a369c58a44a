/*
 * Sorts views into titled date sections and normalises dates for display, both through one parser
 * that accepts two spellings. Each view's title is computed from its date and the given time, then
 * the view joins a fixed recent section or a month or year section; input order is kept inside a
 * section.
 */
#include "workspace/view_date_grouping.h"

#include <QDate>

#include <algorithm>
#include <map>

namespace ltt::workspace {

namespace {

const QString kToday = QStringLiteral("今天");
const QString kPastSevenDays = QStringLiteral("过去7天");
const QString kPastThirtyDays = QStringLiteral("过去30天");

QDate parseViewDate(const QString& text)
{
    QDate date = QDate::fromString(text, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return date;
}

QString sectionOf(const QDate& date, const QDateTime& now)
{
    const QDate today = now.date();
    if (date == today)
        return kToday;
    const QDateTime midnight(date, QTime(0, 0));
    if (date < today) {
        // With now at 20 May 15:00 the limit is 13 May 15:00, so 14 May is inside and 13 May,
        // taken at midnight, falls to the next section.
        if (midnight > now.addDays(-7))
            return kPastSevenDays;
        if (midnight > now.addDays(-30))
            return kPastThirtyDays;
    }
    if (date.year() != today.year())
        return date.toString(QStringLiteral("yyyy"));
    return date.toString(QStringLiteral("yyyy-MM"));
}

} // namespace

ViewSections groupViewsByDate(const std::vector<ViewEntity>& views, const QDateTime& now)
{
    ViewSections fixed {{kToday, {}}, {kPastSevenDays, {}}, {kPastThirtyDays, {}}};
    // Descending text order is newest first here: "2024-03", "2024-01", "2023".
    std::map<QString, std::vector<ViewEntity>, std::greater<>> others;
    for (const ViewEntity& view : views) {
        const QDate date = parseViewDate(view.createTime);
        const QString section = date.isValid() ? sectionOf(date, now) : kToday;
        auto it = std::find_if(fixed.begin(), fixed.end(), [&](const auto& s) { return s.first == section; });
        if (it != fixed.end())
            it->second.push_back(view);
        else
            others[section].push_back(view);
    }
    ViewSections sections;
    for (auto& section : fixed) {
        if (!section.second.empty())
            sections.push_back(std::move(section));
    }
    for (auto& [title, list] : others)
        sections.emplace_back(title, std::move(list));
    return sections;
}

QString formatViewDate(const QString& text)
{
    const QDate date = parseViewDate(text);
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : text;
}

} // namespace ltt::workspace
