/*
 * Gathers the task editor's fixed layout numbers as compile-time constants, so that the cards,
 * rows and animations reading them stay in step; nothing here is computed or can change at run
 * time.
 */
#pragma once

// The sizes the task editor fixes.

namespace ltt::tasks {

struct TaskEditorMetrics {
    static constexpr int kMaxWidth = 960;
    static constexpr int kMaxHeight = 1024;
    static constexpr int kWindowMargin = 24;
    static constexpr int kRadius = 16;
    static constexpr int kHeaderHeight = 60;
    static constexpr int kFooterHeight = 70;
    static constexpr int kFooterInset = 16;
    static constexpr int kSectionPadding = 16;
    static constexpr int kSectionGap = 16;
    static constexpr int kCardRadius = 12;
    static constexpr int kFieldHeight = 44;
    static constexpr int kChipGap = 8;
    static constexpr int kTileRowGap = 8;
    static constexpr int kAccountDisc = 40;
    static constexpr int kHumanDisc = 48;
    static constexpr int kSummaryDisc = 40;
    // This value and the next are animation times in milliseconds, not pixels.
    static constexpr int kRevealMs = 200;
    static constexpr int kScrollToTopMs = 300;
    static constexpr int kSwitchGap = 12;
};

} // namespace ltt::tasks
