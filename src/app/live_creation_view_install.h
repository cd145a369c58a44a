#pragma once

// The live view of instant creation, as the composition root installs it: the studio's long-text
// streaming view in its turning frame (no padding), over the page's chunk feed, finishing the
// page's run once it has typed all of it.

#include <memory>

class QWidget;

namespace ltt::creation {
class InstantCreationPageState;
}
namespace ltt::studio {
class StreamingTimerSource;
}

namespace ltt {

// Without `timers` the view and its frame wait on the system's.
[[nodiscard]] QWidget* makeLiveCreationView(creation::InstantCreationPageState& page, QWidget* parent,
                                            std::shared_ptr<studio::StreamingTimerSource> timers = nullptr);

void installLiveCreationView();

} // namespace ltt
