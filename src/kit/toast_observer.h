#pragma once

// Hears every toast asked for, shown or only logged; an end-to-end run records them with it.
// Apart from toasts.h, which nearly every page includes, since only the run that listens needs it.

#include "kit/toasts.h"

#include <functional>

namespace ltt {

using ToastObserver = std::function<void(ToastKind kind, const QString& message)>;
// An empty observer removes it.
void setToastObserver(ToastObserver observer);

} // namespace ltt
