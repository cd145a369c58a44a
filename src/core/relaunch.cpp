#include "core/relaunch.h"

#include "core/logging.h"

namespace ltt {

namespace {
std::function<void()>& handlerSlot()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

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
