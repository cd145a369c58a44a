/*
 * Gathers one row of figures per flow while the tests run and prints them as a Markdown table at
 * the end. The destructor of FlowRecord builds the row, from the probe or from the running test's
 * first failure, and stores it in the map behind rows(). Google Test calls the printer's TearDown
 * after the last test, and it walks the Flow values in order, looking each one up in that map.
 * Both environments register themselves during static initialisation, so no main has to mention
 * them.
 */
#include "stall_table.h"

#include "shell/root_app.h"

#include <cstdio>
#include <map>
#include <optional>

namespace ltt::bench {

namespace {

struct Row {
    // Empty when the flow failed. The printer dereferences it only once `failure` has proved
    // empty, so a row must carry one or the other.
    std::optional<double> stallMs;
    double stallCpuMs = 0;
    double busiestCpuMs = 0;
    std::optional<double> firstPaintMs;
    std::string failure;
    std::string note;
};

std::map<Flow, Row>& rows()
{
    static std::map<Flow, Row> all;
    return all;
}

const char* nameOf(Flow flow)
{
    switch (flow) {
    case Flow::openArticle: return "open a 10 000-block article";
    case Flow::pastePicture: return "paste a 5 MB picture";
    case Flow::publishChannels: return "publish a 1 GB video to WeChat Channels";
    case Flow::publishDouyin: return "publish a 1 GB video to Douyin";
    case Flow::exportPdf: return "export a 200-page PDF";
    case Flow::compareRendered: return "compare two 10 000-line files, rendered";
    case Flow::instantCreation: return "instant creation streaming 20 000 characters";
    case Flow::taskBoard: return "task board polling 50 tasks";
    }
    return "?";
}

// The failure's own words: the last line of its message, where the flow says what did not happen.
std::string lastLineOf(const std::string& text)
{
    std::string rest = text;
    while (!rest.empty() && rest.back() == '\n')
        rest.pop_back();
    // "a\nb\n" loses its final newline, the remaining one is found at index 1, and "b" is
    // returned.
    const auto start = rest.rfind('\n');
    return start == std::string::npos ? rest : rest.substr(start + 1);
}

// Printed once every flow has run, while the application still exists.
class TablePrinter : public ::testing::Environment {
public:
    void TearDown() override
    {
        std::printf("\n| flow | longest stall ms | first paint ms | goal 50 ms |\n|---|---|---|---|\n");
        // The bound names the last enumerator: a flow added after taskBoard stays out of the table
        // until this changes, and nameOf() needs a case for it.
        for (int i = 0; i <= int(Flow::taskBoard); ++i) {
            const Flow flow = Flow(i);
            const auto found = rows().find(flow);
            if (found == rows().end()) {
                std::printf("| %s | not run | | missing |\n", nameOf(flow));
                continue;
            }
            const Row& row = found->second;
            // Adding 0.5 before the cut to int rounds to the nearest millisecond: 12.6 becomes 13.
            const std::string paint = row.firstPaintMs ? std::to_string(int(*row.firstPaintMs + 0.5)) : std::string("-");
            if (!row.failure.empty()) {
                std::printf("| %s | did not finish: %s | %s | not met |\n", nameOf(flow), row.failure.c_str(), paint.c_str());
                continue;
            }
            // The goal is judged on the unrounded figure: 50.04 prints as 50.0 and still reads
            // "not met".
            std::printf("| %s | %.1f | %s | %s; %.1f ms of it on the CPU, at most %.1f ms between two turns%s%s |\n", nameOf(flow),
                        *row.stallMs, paint.c_str(), *row.stallMs <= kStallGoalMs ? "met" : "not met", row.stallCpuMs,
                        row.busiestCpuMs, row.note.empty() ? "" : "; ", row.note.c_str());
        }
        std::fflush(stdout);
    }
};

// Google Test takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* const kPrinter = ::testing::AddGlobalTestEnvironment(new TablePrinter);

// The flows run in the application's own style, as its windows do: what the style costs at each
// new widget and each paint is part of every flow.
class ApplicationStyle : public ::testing::Environment {
public:
    void SetUp() override { applyApplicationStyle(); }
};

[[maybe_unused]] const auto* const kStyle = ::testing::AddGlobalTestEnvironment(new ApplicationStyle);

} // namespace

FlowRecord::~FlowRecord()
{
    m_probe.stop();
    Row row;
    row.note = m_note;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // A failed ASSERT returns from the test body, which runs this destructor with the failure
    // already recorded.
    if (test && test->result()->Failed()) {
        for (int i = 0; i < test->result()->total_part_count(); ++i) {
            const ::testing::TestPartResult& part = test->result()->GetTestPartResult(i);
            if (part.failed()) {
                row.failure = lastLineOf(part.message());
                break;
            }
        }
        // Keeps `failure` non-empty for a failed test whose message is blank, since the printer
        // tells the two kinds of row apart by it.
        if (row.failure.empty())
            row.failure = "failed";
    } else {
        row.stallMs = m_probe.longestStallMs();
        row.stallCpuMs = m_probe.longestStallCpuMs();
        row.busiestCpuMs = m_probe.busiestGapCpuMs();
    }
    row.firstPaintMs = m_probe.firstPaintMs();
    rows()[m_flow] = row;
}

} // namespace ltt::bench
