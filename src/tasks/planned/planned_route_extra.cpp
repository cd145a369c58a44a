/*
 * Reads the loosely typed route map into a PlannedRouteRequest and decides whether one extra
 * repeats another. The small readers check each value's type, so a malformed entry becomes false
 * or none instead of an error. Reading merges into the existing request, while comparing looks at
 * the two raw maps alone.
 */
#include "tasks/planned/planned_route_extra.h"

#include "core/logging.h"

namespace ltt::tasks::planned {

namespace {

const QString kAutoOpen = QStringLiteral("autoOpenTaskEditor");
const QString kDate = QStringLiteral("date");
const QString kInitTitle = QStringLiteral("initTitle");
const QString kTimestamp = QStringLiteral("timestamp");

// Just a real bool counts: the text "true" or the number 1 reads as false.
bool flagOf(const QVariantMap& extra)
{
    const QVariant value = extra.value(kAutoOpen);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

std::optional<QDateTime> dateOf(const QVariantMap& extra)
{
    const QVariant value = extra.value(kDate);
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    return std::nullopt;
}

// Less strict than the other readers: whatever converts to a whole number is taken, so the text
// "17" gives 17.
std::optional<qint64> timestampOf(const QVariantMap& extra)
{
    const QVariant value = extra.value(kTimestamp);
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (!value.isValid() || value.isNull() || !ok)
        return std::nullopt;
    return number;
}

} // namespace

QString routeExtraKey(const PlannedRouteRequest& request)
{
    const QString flag = request.autoOpenTaskEditor ? QStringLiteral("true") : QStringLiteral("false");
    const QString date = request.date ? QString::number(request.date->toMSecsSinceEpoch()) : QStringLiteral("null");
    const QString title = request.initTitle ? *request.initTitle : QStringLiteral("null");
    return flag + QLatin1Char('_') + date + QLatin1Char('_') + title;
}

bool readPlannedCreationRouteExtra(const std::optional<QVariantMap>& extra, PlannedRouteRequest& request)
{
    if (!extra)
        return false;
    if (extra->contains(kAutoOpen))
        request.autoOpenTaskEditor = flagOf(*extra);
    if (const auto date = dateOf(*extra))
        request.date = date;
    // A title key holding something other than text clears the title, whereas a malformed date
    // leaves the earlier one in place.
    if (extra->contains(kInitTitle)) {
        const QVariant title = extra->value(kInitTitle);
        request.initTitle = title.typeId() == QMetaType::QString ? std::optional<QString>(title.toString()) : std::nullopt;
    }
    // On the first call no key is stored yet, so the request counts as new.
    const QString key = routeExtraKey(request);
    if (key == request.lastRouteExtraKey)
        return false;
    request.lastRouteExtraKey = key;
    writeConsoleLine(QStringLiteral("处理新的路由参数: autoOpenTaskEditor=%1, date=%2, initTitle=%3")
                 .arg(request.autoOpenTaskEditor ? QStringLiteral("true") : QStringLiteral("false"),
                      request.date ? request.date->toString(Qt::ISODateWithMs) : QStringLiteral("null"),
                      request.initTitle.value_or(QStringLiteral("null"))));
    return true;
}

bool routeExtraEquals(const std::optional<QVariantMap>& a, const std::optional<QVariantMap>& b)
{
    if (!a && !b)
        return true;
    if (!a || !b)
        return false;
    // A timestamp in `b` that `a` lacks or has with another value makes the request new, even for
    // the same day.
    if (b->contains(kTimestamp)) {
        const auto tb = timestampOf(*b);
        if (tb && tb != timestampOf(*a))
            return false;
    }
    // Two extras are equal only if both ask for the editor, so a pair without the flag counts as
    // new each time.
    if (!flagOf(*a) || !flagOf(*b))
        return false;
    const auto da = dateOf(*a);
    const auto db = dateOf(*b);
    if (!da && !db)
        return true;
    if (!da || !db)
        return false;
    // Compares calendar days: 09:00 and 18:00 on one day are the same request.
    return da->date() == db->date();
}

} // namespace ltt::tasks::planned
