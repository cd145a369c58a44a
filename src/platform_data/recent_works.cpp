/*
 * Reads a work's time from a dotted path and decides whether it lies in the recent window.
 * parseWorkTime brings each form to milliseconds, which both list functions compare with
 * recentWorksWindow. A work without a readable time neither ends a paging nor is kept.
 */
#include "platform_data/recent_works.h"

#include "platform_data/collection_clock.h"
#include "platforms/answer_record.h"

namespace ltt::data {

Json valueAtPath(const Json& work, std::string_view path)
{
    const Json* current = &work;
    std::size_t at = 0;
    while (true) {
        if (!current->is_object())
            return Json();
        // For "a.b" the first turn looks up "a" and the second "b"; an inner value that is no
        // object gives null.
        const std::size_t dot = path.find('.', at);
        const std::string key(path.substr(at, dot == std::string_view::npos ? std::string_view::npos : dot - at));
        current = &jsonMember(*current, key);
        if (dot == std::string_view::npos)
            return *current;
        at = dot + 1;
    }
}

std::optional<qint64> parseWorkTime(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = platforms::valueTextForm(value);
    if (text.contains(QLatin1Char('-'))) {
        if (text.size() > 10 && text[10] == QLatin1Char(' '))
            text[10] = QLatin1Char('T');
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!moment.isValid())
            return std::nullopt;
        return moment.toMSecsSinceEpoch();
    }
    // Ten digits are taken as seconds: 1700000000 becomes 1700000000000. Other lengths are read as
    // milliseconds unchanged.
    if (text.size() == 10)
        text += QStringLiteral("000");
    bool ok = false;
    const qint64 ms = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ms;
}

QDateTime recentWorksWindow()
{
    return collectionClock().now().addSecs(-kRecentWorksWindowSeconds);
}

bool anyOlderThanWindow(const std::vector<Json>& works, std::string_view path)
{
    const qint64 window = recentWorksWindow().toMSecsSinceEpoch();
    for (const Json& work : works) {
        const std::optional<qint64> time = parseWorkTime(valueAtPath(work, path));
        if (time && *time < window)
            return true;
    }
    return false;
}

std::vector<Json> keepRecentWorks(const std::vector<Json>& works, std::string_view path)
{
    const qint64 window = recentWorksWindow().toMSecsSinceEpoch();
    std::vector<Json> kept;
    for (const Json& work : works) {
        const std::optional<qint64> time = parseWorkTime(valueAtPath(work, path));
        // Strictly later, while anyOlderThanWindow asks for strictly earlier: a time exactly on
        // the edge is dropped but does not stop the paging.
        if (time && *time > window)
            kept.push_back(work);
    }
    return kept;
}

} // namespace ltt::data
