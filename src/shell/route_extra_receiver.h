#pragma once

// A page that takes a new extra of its own route in place: going to the shown path with another
// extra hands the extra to the page instead of building a new one, so the page keeps its holders
// and what it has loaded.

#include <QVariant>

namespace ltt {

class RouteExtraReceiver {
public:
    virtual ~RouteExtraReceiver() = default;
    virtual void receiveRouteExtra(const QVariant& extra) = 0;
};

} // namespace ltt
