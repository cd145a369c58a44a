#pragma once

// The waits and the poll of the AI studio home. The page and its header take them from here, so
// that a test can run the guide's waits and the 30 s unread poll by hand.

#include <QObject>

#include <functional>

namespace ltt::studio {

struct StudioHomeClock {
    using Schedule = std::function<void(int ms, QObject* context, std::function<void()> run)>;

    int segmentFadeMs = 100;
    // From the page's first frame to the guide check, and from a negative check to the guide.
    int tutorialFirstWaitMs = 500;
    int tutorialSecondWaitMs = 300;
    int unreadPollMs = 30'000;

    // Runs `run` once after `ms`, unless `context` has gone by then (a single-shot timer when unset).
    Schedule after;
    // Runs `run` every `ms` until `context` goes (a repeating timer owned by `context` when unset).
    Schedule every;

    void runAfter(int ms, QObject* context, std::function<void()> run) const;
    void runEvery(int ms, QObject* context, std::function<void()> run) const;
};

} // namespace ltt::studio
