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

// A page told when its own route is opened again while it is shown (the same path and extra): a
// menu entry pressed on its own page, a command that opens the page it is on.
class RouteReentryReceiver {
public:
    virtual ~RouteReentryReceiver() = default;
    virtual void routeReentered() = 0;
};

} // namespace ltt
