/*
 * Keeps one relaunch handler and at most one route in function-local statics, so both survive a
 * registry reset, and a later call replaces the earlier value.
 */
#include "core/relaunch.h"

#include "core/logging.h"

#include <utility>

namespace ltt {

namespace {
std::function<void()>& handlerSlot()
{
    static std::function<void()> handler;
    return handler;
}
std::optional<QString>& keptRouteSlot()
{
    static std::optional<QString> route;
    return route;
}
} // namespace

void keepRouteAcrossRelaunch(const QString& path)
{
    // An empty path clears a route kept earlier, so takeKeptRoute() yields nullopt, not an empty
    // string.
    keptRouteSlot() = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
}

std::optional<QString> takeKeptRoute()
{
    return std::exchange(keptRouteSlot(), std::nullopt);
}

void setRelaunchHandler(std::function<void()> handler)
{
    handlerSlot() = std::move(handler);
}

void requestRelaunch()
{
    // A copy: the handler may install another handler while it runs.
    const auto handler = handlerSlot();
    if (!handler) {
        logWarn(QStringLiteral("relaunch requested without a relaunch handler"));
        return;
    }
    handler();
}

} // namespace ltt
