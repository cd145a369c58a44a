#pragma once

// The table the stall benchmark prints at its end: one row per flow, in a fixed order, with the
// longest stall of the event loop and the first paint of the page the flow opened, then how much
// of that stall the UI thread was on a core and the most CPU it took between two turns (a stall
// far longer than its CPU time is the machine's load, not the flow's work). A flow that did not
// finish, or was not run, says so in its row.

#include "stall_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace ltt::bench {

enum class Flow {
    openArticle,
    pastePicture,
    publishChannels,
    publishDouyin,
    exportPdf,
    compareRendered,
    instantCreation,
    taskBoard,
};

// The goal: no flow holds the event loop longer than this.
inline constexpr double kStallGoalMs = 50;

// Records the flow's figures when it goes out of scope: the probe's, or "did not finish" with the
// failure when the running case has failed (a bound that ran out, a refused step).
class FlowRecord {
public:
    FlowRecord(Flow flow, StallProbe& probe) : m_flow(flow), m_probe(probe) {}
    ~FlowRecord();
    FlowRecord(const FlowRecord&) = delete;
    FlowRecord& operator=(const FlowRecord&) = delete;

    // A remark printed after the figures (what the flow did, how much).
    void note(std::string text) { m_note = std::move(text); }

private:
    Flow m_flow;
    StallProbe& m_probe;
    std::string m_note;
};

} // namespace ltt::bench
