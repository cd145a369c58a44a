#pragma once

// Which entries of the fixed toolbar leave its row for the second row when the window narrows.

#include <vector>

namespace ltt::editor {

struct ToolbarOverflowMetrics {
    static constexpr double kFullWidth = 1092;
    static constexpr double kStep = 28;
    static constexpr int kBreakpointCount = 23;
    // Entries that always stay in the row.
    static constexpr int kKeptEntries = 10;
};

// 1092 down by 28 to 476.
[[nodiscard]] std::vector<double> toolbarBreakpoints();

// How many controls leave the row at `width`: none from the first breakpoint up; below it the
// position of the first breakpoint the width reaches (the last position when it reaches none),
// never more than the entry count less 10.
[[nodiscard]] int toolbarOverflowCount(double width, const std::vector<double>& breakpoints, int entryCount);

// Entry indexes of the row and of the second row once `controls` trailing controls moved; the
// dividers before a moved control move along, and the second row keeps no leading, trailing
// or repeated divider.
struct ToolbarRowSplit {
    std::vector<int> row;
    std::vector<int> overflow;
};
[[nodiscard]] ToolbarRowSplit splitToolbarRow(const std::vector<bool>& isDivider, int controls);

} // namespace ltt::editor
