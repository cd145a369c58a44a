#pragma once

// Where the streaming views take their waits and their clock from. The system source uses Qt
// timers on the UI event loop; tests put in one that moves only when told, so a typing pause or
// a turn of the frame is stepped through exactly and never depends on the machine's speed.

#include "core/stream.h"

#include <QtGlobal>

#include <functional>
#include <memory>

namespace ltt::studio {

class StreamingTimerSource {
public:
    virtual ~StreamingTimerSource() = default;

    // Calls `fire` once, `ms` from now, on the UI event loop, unless the handle is cancelled or
    // destroyed first.
    [[nodiscard]] virtual Subscription singleShot(int ms, std::function<void()> fire) = 0;
    // Milliseconds on this source's clock, from a start of its own.
    [[nodiscard]] virtual qint64 now() const = 0;

    static std::shared_ptr<StreamingTimerSource> system();
};

} // namespace ltt::studio
