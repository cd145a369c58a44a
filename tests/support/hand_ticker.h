#pragma once

// A countdown ticker that a test moves by hand, so that a two-minute countdown runs out at once.

#include "kit/generation_progress_overlay.h"

namespace ltt::test {

class HandTicker : public CountdownTicker {
public:
    bool running = false;
    void start() override { running = true; }
    void stop() override { running = false; }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Q_EMIT ticked();
    }
};

} // namespace ltt::test
