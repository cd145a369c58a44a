/*
 * Turns a width into the number of controls that must leave the toolbar row, then divides the
 * entry indexes between that row and the second one. The count relies on breakpoints in descending
 * order, as toolbarBreakpoints builds them.
 */
#include "editor/toolbar_overflow.h"

#include <algorithm>

namespace ltt::editor {

std::vector<double> toolbarBreakpoints()
{
    std::vector<double> widths;
    for (int i = 0; i < ToolbarOverflowMetrics::kBreakpointCount; ++i)
        widths.push_back(ToolbarOverflowMetrics::kFullWidth - ToolbarOverflowMetrics::kStep * i);
    return widths;
}

int toolbarOverflowCount(double width, const std::vector<double>& breakpoints, int entryCount)
{
    if (breakpoints.empty() || width >= breakpoints.front())
        return 0;
    int position = int(breakpoints.size()) - 1;
    // At width 1050 the first breakpoint reached is 1036, at index 2, so two controls leave; with
    // 11 entries the clamp below lowers that to one.
    for (int i = 0; i < int(breakpoints.size()); ++i) {
        if (width >= breakpoints[size_t(i)]) {
            position = i;
            break;
        }
    }
    // The inner max keeps the upper bound from dropping below 0 for short toolbars, which
    // std::clamp does not allow.
    return std::clamp(position, 0, std::max(0, entryCount - ToolbarOverflowMetrics::kKeptEntries));
}

ToolbarRowSplit splitToolbarRow(const std::vector<bool>& isDivider, int controls)
{
    ToolbarRowSplit split;
    int end = int(isDivider.size());
    int moved = 0;
    while (end > 0 && moved < controls) {
        --end;
        if (!isDivider[size_t(end)])
            ++moved;
    }
    // A divider left at the row's end belongs to the group that moved.
    while (moved > 0 && end > 0 && isDivider[size_t(end - 1)])
        --end;
    for (int i = 0; i < end; ++i)
        split.row.push_back(i);
    // A divider enters only after a control, which drops leading and repeated ones; the loop after
    // this trims the trailing ones.
    for (int i = end; i < int(isDivider.size()); ++i) {
        const bool divider = isDivider[size_t(i)];
        if (divider && (split.overflow.empty() || isDivider[size_t(split.overflow.back())]))
            continue;
        split.overflow.push_back(i);
    }
    while (!split.overflow.empty() && isDivider[size_t(split.overflow.back())])
        split.overflow.pop_back();
    return split;
}

} // namespace ltt::editor
