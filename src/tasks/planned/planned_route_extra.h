#pragma once

// The request other pages send with "/planned_creation": open the task editor for a date, with a
// prepared title. A new timestamp tells two otherwise equal requests apart.

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace ltt::tasks::planned {

struct PlannedRouteRequest {
    bool autoOpenTaskEditor = false;
    std::optional<QDateTime> date;
    std::optional<QString> initTitle;
    std::optional<QString> lastRouteExtraKey;
};

// Takes over the keys the extra holds (absent keys keep their values, a "date" that is no
// date-time is ignored); answers true when the request's key is new, after logging it.
bool readPlannedCreationRouteExtra(const std::optional<QVariantMap>& extra, PlannedRouteRequest& request);
// "true_1741312800000_标题": the flag, the date in milliseconds and the title, "null" for none.
QString routeExtraKey(const PlannedRouteRequest& request);
// Whether `b` asks for nothing new compared with `a`.
bool routeExtraEquals(const std::optional<QVariantMap>& a, const std::optional<QVariantMap>& b);

} // namespace ltt::tasks::planned
